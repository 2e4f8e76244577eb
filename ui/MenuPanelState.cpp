#include "ui/MenuPanelState.h"

int32_t mainMenuHighlight = 0;
double  mainMenuKeyTime = 0.0;
double  mainMenuCueTime = 0.0;
int32_t hoveredScenario = -1;
int32_t practiceGameMode = 0;
double  practiceWindowTime = 0.0;
double  creditsStartTime = 0.0;
