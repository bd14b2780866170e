// The four scrolling text windows: the header, a person's record, a family's
// record and any other record, each a list of rows drawn from a chosen top row.
#pragma once

#include "platform/win/PmTypes.h"

// The top row after a scroll command. topLine may reach rowCount, which shows
// an empty window, since the scroll bar's range ends there too.
USHORT ScrolledTopLine(
    USHORT topLine, USHORT lastVisibleLine, USHORT rowCount, USHORT command, USHORT sliderPosition);
