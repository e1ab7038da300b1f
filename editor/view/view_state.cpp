/*
 * Defines the view's global settings, all starting at zero or false, plus a read-and-clear of the
 * paint flag and a coordinate clamp.
 */
#include "editor/view/view_state.h"

#include "editor/shell/textnum.h"

#include <algorithm>
#include <utility>

int32_t g_GridOn = 0;
int32_t g_PrintModeBits = 0;
int32_t g_ShowBitmaps = 0;
int32_t g_ItemPicked = 0;
int32_t g_LineWidth = 0;
int32_t g_DrawMode = 0;
bool g_PaintedInCommand = false;

bool TakePaintedInCommand()
{
    // Returns the old value and leaves false, so each paint during a command is reported once.
    return std::exchange(g_PaintedInCommand, false);
}

int32_t ClampCoord(double value)
{
    return ToLong(std::clamp(value, -static_cast<double>(kCoordLimit), static_cast<double>(kCoordLimit)));
}
