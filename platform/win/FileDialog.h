// The standard file dialog. WinFileDlg runs it modally in the layer's own loop;
// its procedure (the record's hook, or WinDefFileDlgProc) receives
// WM_INITDLG, WM_HELP when the user presses F1, and WM_COMMAND DID_OK or
// DID_CANCEL when the user decides. The name pattern in szFullFile ("*.GED",
// or a folder followed by it) matches file names regardless of case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Windows.h"

struct FILEDLG {
    ULONG cbSize = 0;
    ULONG fl = 0;
    ULONG ulUser = 0;
    LONG lReturn = 0; // DID_OK, DID_CANCEL, or DID_ERROR for a chosen path that does not fit
    LONG lSRC = 0;
    const char* pszTitle = nullptr;
    const char* pszOKButton = nullptr;
    PFNWP pfnDlgProc = nullptr;
    const char* pszIType = nullptr;
    const char** papszITypeList = nullptr;
    const char* pszIDrive = nullptr;
    const char** papszIDriveList = nullptr;
    HMODULE hMod = 0;
    char szFullFile[CCHMAXPATH] = {}; // the pattern on the way in, the chosen file's full path on the way out
    const char** papszFQFilename = nullptr;
    ULONG ulFQFCount = 0;
    USHORT usDlgId = 0;
    SHORT x = 0;
    SHORT y = 0;
    SHORT sEAType = 0;
};

// The dialog's window handle (not 0) when it ran; 0 when it could not (no
// record, or not the UI thread). Without a desktop it ends as cancelled.
HWND WinFileDlg(HWND parent, HWND owner, FILEDLG* fileDialog);
MRESULT WinDefFileDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// The folder and pattern of a szFullFile text: "/data/*.GED" gives "/data" and
// "*.GED"; a bare pattern starts in the current folder.
void SplitFilePattern(std::string_view fullFile, std::string& folder, std::string& pattern);
// * and ? match as in a shell, letters regardless of case.
bool FileNameMatches(std::string_view name, std::string_view pattern);
// The files (not folders) of `folder` that match, sorted by name.
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern);
