// platform/system/MessageBox.h
//
// A modal message box. With a display it is a real box; headless (no display,
// or SKARNHOLD_HEADLESS=1) the text goes to the log and the call returns IDOK
// at once, so nothing ever waits for a person who is not there.
#pragma once

#include "platform/system/Win32Types.h"

int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

namespace sys
{
    bool IsHeadless();
}
