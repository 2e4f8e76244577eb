#include "engine/ConsoleVariables.h"

float gv_allow_win_and_sticky_keys = 0.0f;
float gv_allow_alt_tab = 1.0f;
