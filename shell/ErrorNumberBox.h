// The error number box: how internal errors of the engine and the queries reach
// the user, as a bare decimal number under the current file's path.
#pragma once

#include "platform/win/PmTypes.h"

// Shows the box on the UI thread; on any other thread hands the code to the main
// client and returns MBID_OK at once, or shows the box itself when there is no
// main client to take it.
ULONG ShowErrorNumber(USHORT code);
