// Start-up and shutdown: the program's outermost frame, and the handles and
// records it makes for the whole shell.
#pragma once

#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"
#include "platform/win/Win.h"

extern HAB AnchorBlock;
extern HMQ MessageQueue;
extern HWND MainMenu;
// The full path of the file to open at start-up; empty unless one was named.
extern FixedText<CCHMAXPATH> StartupFile;
// The standard file dialog's record, set up once.
extern FILEDLG FileDialog;

// The whole run: settings, window system, the main window, the message loop
// and the orderly shutdown. Returns the program's exit status.
int KinscrollMain(int argc, char** argv);

// The steps of the run, in their order, for the tests to take one at a time.
void SetUpFileDialog();
// Puts the stored pattern into the file dialog's name field.
void CopyPattern();
void TakeStartupFile(int argc, char** argv);
void RegisterWindowClasses();
void CreateMainWindow();
void ShutDown();

// The executable's own path, not argv[0]: the settings file lies beside it.
std::string ProgramPath(const char* argv0);
