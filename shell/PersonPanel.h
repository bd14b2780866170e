// The person panel: the main window's four lines about the current person,
// the Indexing box its paint runs, and the double-click on a parent.
#pragma once

#include "platform/win/PmTypes.h"

extern LONG LineHeight;
extern POINTL PersonLabelBox[TXTBOX_COUNT];
extern POINTL BirthLabelBox[TXTBOX_COUNT];
extern POINTL DeathLabelBox[TXTBOX_COUNT];
extern POINTL FatherLabelBox[TXTBOX_COUNT];
extern POINTL MotherLabelBox[TXTBOX_COUNT];
extern POINTL ValueBox[TXTBOX_COUNT];
extern RECTL LineRect;
// Where the father's and the mother's values were last drawn: the targets of
// the double-click.
extern RECTL FatherRect;
extern RECTL MotherRect;
// The family and header windows open by themselves once, after the first paint.
extern bool AutoOpenFamilyWindow;
extern bool AutoOpenHeaderWindow;

// Measures the labels once, when the main window is made.
void MeasurePanelLabels(HWND hwnd);
MRESULT PaintPersonPanel(HWND hwnd);
// A double-click at the point mp1 gives: a parent's value makes that parent current.
MRESULT HitPersonPanel(MPARAM mp1);
