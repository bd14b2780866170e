// The types, message parameters and constants of our window system, named as
// the Presentation Manager names them so that window code reads like its design.
#pragma once

#include <cstdint>

using ULONG = std::uint32_t;
using LONG = std::int32_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using BOOL = ULONG;
using UCHAR = std::uint8_t;

// Handles are 32-bit, so that an SWP record keeps its 36-byte layout.
using HWND = ULONG;
using HAB = ULONG;
using HMQ = ULONG;
using HPS = ULONG;
using HPOINTER = ULONG;

// Message parameters are wide enough to carry a pointer.
using MPARAM = std::uintptr_t;
using MRESULT = std::uintptr_t;

using PFNWP = MRESULT (*)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr HWND NULLHANDLE = 0;
constexpr HWND HWND_DESKTOP = 1;
constexpr MPARAM MPVOID = 0;

constexpr MPARAM MPFROMSHORT(USHORT s) { return s; }
constexpr MPARAM MPFROM2SHORT(USHORT s1, USHORT s2) { return MPARAM(s1) | (MPARAM(s2) << 16); }
constexpr MPARAM MPFROMLONG(ULONG l) { return l; }
constexpr USHORT SHORT1FROMMP(MPARAM mp) { return USHORT(mp & 0xFFFF); }
constexpr USHORT SHORT2FROMMP(MPARAM mp) { return USHORT((mp >> 16) & 0xFFFF); }
constexpr ULONG LONGFROMMP(MPARAM mp) { return ULONG(mp); }
inline MPARAM MPFROMP(const void* p) { return reinterpret_cast<MPARAM>(p); }
inline void* PVOIDFROMMP(MPARAM mp) { return reinterpret_cast<void*>(mp); }
constexpr MRESULT MRFROMLONG(ULONG l) { return l; }
constexpr MRESULT MRFROMSHORT(USHORT s) { return s; }
constexpr USHORT SHORT1FROMMR(MRESULT mr) { return USHORT(mr & 0xFFFF); }

// Messages.
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_QUIT = 0x002A;
constexpr ULONG WM_USER = 0x1000;

// The program's private messages to the main client; both parameters are 0
// unless a message says otherwise.
constexpr ULONG UM_FINDPERSON = WM_USER;
constexpr ULONG UM_FAMILYDETAILS = WM_USER + 1;
constexpr ULONG UM_REFRESH = WM_USER + 2;
constexpr ULONG UM_RECORDDETAILS = WM_USER + 3;
// An error number found on the indexing thread, handed to the UI thread to show
// (mp1 is the code).
constexpr ULONG UM_ERRORNUMBER = WM_USER + 4;

// Message box styles and results.
constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_OKCANCEL = 0x0001;
constexpr ULONG MB_YESNO = 0x0004;
constexpr ULONG MB_INFORMATION = 0x0030;
constexpr ULONG MB_ERROR = 0x0040;
constexpr ULONG MB_MOVEABLE = 0x4000;
constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_YES = 6;
constexpr ULONG MBID_NO = 7;
constexpr ULONG MBID_ERROR = 0xFFFF;

// Alarms.
constexpr ULONG WA_WARNING = 0;
constexpr ULONG WA_NOTE = 1;
constexpr ULONG WA_ERROR = 2;

// System pointers.
constexpr LONG SPTR_ARROW = 1;
constexpr LONG SPTR_WAIT = 3;

// A window's position as WinQueryWindowPos reports it: nine 32-bit fields,
// pixels, origin at the bottom left of the parent.
struct SWP {
    ULONG fl = 0;
    LONG cy = 0;
    LONG cx = 0;
    LONG y = 0;
    LONG x = 0;
    HWND hwndInsertBehind = 0;
    HWND hwnd = 0;
    ULONG ulReserved1 = 0;
    ULONG ulReserved2 = 0;
};
static_assert(sizeof(SWP) == 36, "an SWP record is stored byte for byte");
