// The Qt desktop's file watch: Qt's file system watcher on a file and on its
// folder, so that a file written in place, removed, or replaced by another of
// its name is noticed while the program waits, and told to the window layer.
#pragma once

// The backend starts the watch service when it starts and ends it when it ends.
void StartQtFileWatch();
void EndQtFileWatch();
