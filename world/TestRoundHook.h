// world/TestRoundHook.h
//
// A test hook for the whole program: when the environment variable
// SKARNHOLD_TEST_ROUND holds "<game mode> <seconds>", the first world update
// starts an offline round of that mode without the menus (the world spawn,
// the round's units - one vigilante of team 0 for the player and two bikers
// of team 1 - and direct control of the vigilante), holds the forward key
// as synthetic input for the given seconds of play, logs where the
// controlled soldier started and ended, and then exits the program the way
// the console's `exit` does. Without the variable it does nothing.
//
// The round's units stand in for the city's population, which the world
// start places once it is built.
//
// Threads: main thread only, from the world update.
#pragma once

const char kTestRoundVariable[] = "SKARNHOLD_TEST_ROUND";

// From the start of every world update.
void RunTestRoundHook();
