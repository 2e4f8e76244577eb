// engine/ConsoleVariables.h
//
// The console variables: named 32-bit floats with compiled-in defaults, read
// in place by all code.
#pragma once

extern float gv_allow_win_and_sticky_keys;
extern float gv_allow_alt_tab;
