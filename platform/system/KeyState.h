// platform/system/KeyState.h
//
// The live state of the modifier keys, in the shape the keyboard code asks
// for it: GetAsyncKeyState answers with the top bit set (a negative value)
// while the key is held.
#pragma once

#include "platform/system/Win32Types.h"

int16_t GetAsyncKeyState(int virtualKey);
