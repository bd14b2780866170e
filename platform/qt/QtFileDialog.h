// The standard file dialog on the desktop: a Qt file dialog that starts in a
// folder with a name pattern such as "*.GED".
#pragma once

#include <functional>
#include <string>

class QFileDialog;

// "*.GED" becomes "*.[Gg][Ee][Dd]", so that trees.ged and TREES.GED both match.
std::string CaseFreePattern(const std::string& pattern);

// A dialog ready to open (not yet shown); help is called when the user presses
// F1 anywhere in it. A pattern without wildcards names a file to preselect.
QFileDialog* MakeQtFileDialog(const std::string& title, const std::string& folder, const std::string& pattern,
    std::function<void()> help);

// The full path of the file chosen in a dialog that ended with OK.
bool ChosenFile(const QFileDialog& dialog, std::string& chosen);
