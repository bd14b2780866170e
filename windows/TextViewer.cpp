// The text viewer windows. One design serves all four classes; they differ only
// in the rows they show, how they fill them and the size they remember.
#include "windows/TextViewer.h"

USHORT ScrolledTopLine(
    USHORT topLine, USHORT lastVisibleLine, USHORT rowCount, USHORT command, USHORT sliderPosition)
{
    // A page is the rows the last paint showed below the top one; at least one.
    USHORT pageStep = topLine < lastVisibleLine ? USHORT(lastVisibleLine - topLine) : USHORT(1);
    USHORT lastRow = rowCount > 0 ? USHORT(rowCount - 1) : USHORT(0);
    switch (command) {
    case SB_LINEUP:
        return topLine > 0 ? USHORT(topLine - 1) : topLine;
    case SB_LINEDOWN:
        return topLine < rowCount ? USHORT(topLine + 1) : topLine;
    case SB_PAGEUP:
        return topLine > pageStep ? USHORT(topLine - pageStep) : USHORT(0);
    case SB_PAGEDOWN:
        return lastVisibleLine < rowCount ? USHORT(lastVisibleLine + 1) : lastRow;
    case SB_SLIDERTRACK:
        return sliderPosition;
    case SB_SLIDERPOSITION:
        return sliderPosition == rowCount ? lastRow : sliderPosition;
    default:
        return topLine;
    }
}
