// world/GameplayTexts.h
//
// The gameplay texts: tool-tip texts read at start-up from
// "GameplayTextStrings.dat" and shown one at a time at the top of the screen
// when a tool-tip gameplay event fires. The engine's initialisation loads
// them and its shutdown frees them.
//
// Threads: main thread only.
#pragma once

void LoadGameplayTextStrings();
void FreeGameplayTextStrings();
