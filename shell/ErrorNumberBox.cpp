// The error number box. The indexing thread has no message queue of its own, so
// its errors travel to the UI thread as a posted message and are shown there.
#include "shell/ErrorNumberBox.h"

#include <cstdio>

#include "engine/FileOpening.h"
#include "platform/win/WinCore.h"

ULONG ShowErrorNumber(USHORT code)
{
    if (!WinOnUiThread() && WinPostMsg(MainClient.load(), UM_ERRORNUMBER, MPFROMSHORT(code), 0))
        return MBID_OK;
    char digits[6];
    std::snprintf(digits, sizeof digits, "%u", unsigned(code));
    return WinMessageBox(HWND_DESKTOP, MainFrame.load(), digits, CurrentFilePath.c_str(), 0, MB_INFORMATION);
}
