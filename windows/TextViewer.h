// The four scrolling text windows: the header, a person's record, a family's
// record and any other record, each a list of rows drawn from a chosen top row.
#pragma once

#include "platform/win/PmTypes.h"

// The state of one window class; it outlives its windows, so a window made
// again starts from what the last one left (apart from what creation sets).
struct TextViewer {
    HWND scrollBar = NULLHANDLE;
    HDC windowDc = NULLHANDLE;
    HPS presentationSpace = NULLHANDLE;
    FONTMETRICS fontMetrics;
    LONG lineHeight = 0; // twips
    USHORT topLine = 0;
    USHORT lastVisibleLine = 0;
    USHORT linesFit = 0;
    POINTL paintPoint; // twips
};

extern TextViewer HeaderViewer;
extern TextViewer PersonRecordViewer;
extern TextViewer FamilyDetailsViewer;
extern TextViewer RecordDetailsViewer;

// The frame position a detail window measured last, before deciding to keep it.
extern SWP PositionSnapshot;

MRESULT HeaderWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PersonRecordWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT FamilyDetailsWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT RecordDetailsWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The top row after a scroll command. topLine may reach rowCount, which shows
// an empty window, since the scroll bar's range ends there too.
USHORT ScrolledTopLine(
    USHORT topLine, USHORT lastVisibleLine, USHORT rowCount, USHORT command, USHORT sliderPosition);
