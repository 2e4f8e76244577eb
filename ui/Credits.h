// ui/Credits.h
//
// The credits text: the lines of "Credits.dat" (a plain text file, at most 511
// lines), which the Credits window shows. Read once by the engine's
// initialisation, freed by the engine's destructor. A missing file leaves the
// list empty and the game goes on.
//
// Threads: main thread only.
#pragma once

void LoadCredits();
void DeleteCredits();
