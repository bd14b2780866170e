// The standard file dialog's window, its default procedure, and the file name
// pattern it offers.
#include "platform/win/FileDialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Dialogs.h"
#include "platform/win/WindowTable.h"

// Runs the standard file dialog and supplies the name matching that goes with it. WinFileDlg
// splits the caller's szFullFile into folder and pattern, hands both to the backend and waits in
// RunModalLoop. The user's decision reaches WinDefFileDlgProc as WM_COMMAND, which copies the
// chosen path into the caller's FILEDLG, sets lReturn and dismisses the dialog. The window record
// points at that FILEDLG throughout, so it must outlive the dialog. ListMatchingFiles uses
// FileNameMatches to read a folder and needs no dialog.
void SplitFilePattern(std::string_view fullFile, std::string& folder, std::string& pattern)
{
    size_t slash = fullFile.rfind('/');
    if (slash == std::string_view::npos) {
        char here[4096];
        folder = getcwd(here, sizeof here) ? here : ".";
        pattern = std::string(fullFile);
    } else {
        // A slash at position 0 is the root folder itself: "/a.ged" gives "/" and "a.ged", where
        // cutting before the slash would leave an empty folder.
        folder = slash == 0 ? "/" : std::string(fullFile.substr(0, slash));
        pattern = std::string(fullFile.substr(slash + 1));
    }
    // A text that ends in a slash, or an empty one, names no pattern and so lists everything.
    if (pattern.empty())
        pattern = "*";
}

// Remembering just the last * is enough, since an earlier one has already matched as little as it
// could. For "abcb" and "*b", the first b matches but c is left over, so the * takes in one more
// character at a time until the final b ends both texts.
bool FileNameMatches(std::string_view name, std::string_view pattern)
{
    // Walks both texts once, going back to the last * on a mismatch.
    size_t n = 0, p = 0, starAt = std::string_view::npos, resumeAt = 0;
    auto same = [](char a, char b) {
        // tolower is undefined for negative values, which a plain char can hold for bytes above
        // 127; hence the casts.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        // The test for * comes before the comparison so that a * in the pattern stays a wildcard
        // even when the file name has a * at that place.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing more, so "a*" accepts "a"; any other leftover means the
    // name was too short.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// A folder that cannot be opened gives an empty list, the same as one without matches.
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern)
{
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return names;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !FileNameMatches(name, pattern))
            continue;
        struct stat info;
        std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        // stat follows symbolic links, so a link to a regular file is listed and a broken link is
        // left out.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    closedir(directory);
    // Sorts by byte value, so "B" comes before "a" although matching ignores case.
    std::sort(names.begin(), names.end());
    return names;
}

HWND WinFileDlg(HWND parent, HWND owner, FILEDLG* fileDialog)
{
    WinBackend* backend = WinCurrentBackend();
    if (fileDialog == nullptr || !WinOnUiThread())
        return 0;
    if (parent != HWND_DESKTOP && FindWindowRecord(parent) == nullptr)
        parent = HWND_DESKTOP;
    if (FindWindowRecord(owner) == nullptr)
        owner = 0;
    Window& window = NewWindowRecord(WinKind::FileDialog, parent, owner, 0);
    HWND dialog = window.view.hwnd;
    // The caller's hook replaces the default procedure entirely; it has to pass on what it does
    // not handle to WinDefFileDlgProc for lReturn to be filled in.
    window.proc = fileDialog->pfnDlgProc ? fileDialog->pfnDlgProc : WinDefFileDlgProc;
    window.fileDialog = fileDialog;
    window.view.className = "FileDialog";
    window.view.text = fileDialog->pszTitle ? fileDialog->pszTitle : "Open";
    // Cleared so that a result from an earlier use of the same record is not taken for this one.
    fileDialog->lReturn = 0;
    fileDialog->lSRC = 0;

    FileDialogRequest request;
    request.title = window.view.text;
    request.centre = (fileDialog->fl & FDS_CENTER) != 0;
    // strnlen stops at the end of the array, so a szFullFile without a terminator is not read past
    // its bounds.
    SplitFilePattern(std::string_view(fileDialog->szFullFile, strnlen(fileDialog->szFullFile, CCHMAXPATH)),
        request.folder, request.pattern);
    WinSendMsg(dialog, WM_INITDLG, 0, MPFROMP(fileDialog));
    Window* record = FindWindowRecord(dialog);
    if (record == nullptr)
        return 0;
    record->view.modal = true;
    record->view.visible = true;
    // Without a desktop nobody can choose: the dialog is cancelled, as a box
    // is answered OK.
    if (backend == nullptr) {
        WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(USHORT(DID_CANCEL)), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        WinDestroyWindow(dialog);
        // The window is already destroyed here; the handle only tells the caller that the dialog
        // ran, and the decision is in lReturn.
        return dialog;
    }
    HWND focusBefore = WinQueryFocus(HWND_DESKTOP);
    WinSetFocus(HWND_DESKTOP, dialog);
    FlushDesktop();
    LockForModal(owner, +1);
    backend->OpenFileDialog(dialog, request);
    RunModalLoop([dialog] {
        Window* current = FindWindowRecord(dialog);
        return current == nullptr || current->dismissed;
    });
    LockForModal(owner, -1);
    WinDestroyWindow(dialog);
    if (FindWindowRecord(focusBefore))
        WinSetFocus(HWND_DESKTOP, focusBefore);
    return dialog;
}

MRESULT WinDefFileDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* window = FindWindowRecord(dialog);
    if (window == nullptr || window->fileDialog == nullptr)
        return 0;
    FILEDLG& record = *window->fileDialog;
    switch (msg) {
    case WM_COMMAND: {
        USHORT command = SHORT1FROMMP(mp1);
        // DID_OK counts only with a chosen file on the window record; without one it ends as a
        // cancel, and szFullFile keeps its pattern.
        if (command == DID_OK && window->chosenFileOk) {
            // A path that does not fit is refused rather than cut to another name.
            if (window->chosenFile.size() < CCHMAXPATH) {
                // The size was checked to be below CCHMAXPATH, so the extra byte for the
                // terminator still fits.
                std::memcpy(record.szFullFile, window->chosenFile.c_str(), window->chosenFile.size() + 1);
                record.lReturn = DID_OK;
            } else {
                record.lReturn = LONG(DID_ERROR);
            }
        } else {
            record.lReturn = DID_CANCEL;
        }
        WinDismissDlg(dialog, ULONG(record.lReturn));
        return 0;
    }
    case WM_CLOSE:
        window->chosenFileOk = false;
        return WinDefFileDlgProc(dialog, WM_COMMAND, MPFROMSHORT(USHORT(DID_CANCEL)), 0);
    case WM_CHAR:
        if (!(SHORT1FROMMP(mp1) & KC_KEYUP) && SHORT2FROMMP(mp2) == VK_ESC) {
            window->chosenFileOk = false;
            return WinDefFileDlgProc(dialog, WM_COMMAND, MPFROMSHORT(USHORT(DID_CANCEL)), 0);
        }
        return FALSE;
    case WM_INITDLG:
    case WM_HELP:
        return FALSE;
    default:
        return WinDefWindowProc(dialog, msg, mp1, mp2);
    }
}
