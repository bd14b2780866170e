// The four scrolling text windows: the header, a person's record, a family's
// record and any other record, each a list of rows drawn from a chosen top row.
#pragma once

#include "platform/win/PmTypes.h"

// Scroll bar commands, as WM_VSCROLL carries them in the high word of mp2.
constexpr USHORT SB_LINEUP = 1;
constexpr USHORT SB_LINEDOWN = 2;
constexpr USHORT SB_PAGEUP = 3;
constexpr USHORT SB_PAGEDOWN = 4;
constexpr USHORT SB_SLIDERTRACK = 5;
constexpr USHORT SB_SLIDERPOSITION = 6;
constexpr USHORT SB_ENDSCROLL = 7;

// The top row after a scroll command. topLine may reach rowCount, which shows
// an empty window, since the scroll bar's range ends there too.
USHORT ScrolledTopLine(
    USHORT topLine, USHORT lastVisibleLine, USHORT rowCount, USHORT command, USHORT sliderPosition);
