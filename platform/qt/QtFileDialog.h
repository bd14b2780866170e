// The standard file dialog on the desktop: a Qt file dialog that starts from a
// pattern such as "*.GED" or "/home/ann/trees/*.GED".
#pragma once

#include <functional>
#include <string>

// The directory part and the name pattern of a dialog's starting text.
struct FilePatternParts {
    std::string directory;
    std::string pattern;
};
FilePatternParts SplitFilePattern(const std::string& fullFile);

// "*.GED" becomes "*.[Gg][Ee][Dd]", so that trees.ged and TREES.GED both match.
std::string CaseFreePattern(const std::string& pattern);

// Runs the dialog modal; pump runs one round of the window system's loop while
// it waits, help is called when the user presses F1. True and the chosen file's
// full path on OK, false on Cancel.
bool RunQtFileDialog(const std::string& title, const std::string& fullFile, std::string& chosen,
    const std::function<void()>& help, const std::function<void()>& pump);
