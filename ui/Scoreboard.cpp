#include "ui/Scoreboard.h"

uint8_t g_bShowScoreboard = 0;
