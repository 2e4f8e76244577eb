// world/TestRoundHook.h
//
// A test hook for the whole program: when the environment variable
// SKARNHOLD_TEST_ROUND holds "<game mode> <seconds>", the first world update
// starts an offline round of that mode without the menus (the world spawn,
// the round's units - one vigilante of team 0 for the player and two bikers
// of team 1 - and direct control of the vigilante, who is given a pistol),
// plays the given seconds through synthetic SDL input - the forward key,
// then crouching on the move, a jump, and last aiming and firing with the
// mouse - logs the controlled soldier's place, crouch flag, animations,
// clip and last shot at the start, at the end of each phase and at the end,
// and then exits the program the way the console's `exit` does. Without
// the variable it does nothing.
//
// The round's units stand in for the city's population, which the world
// start places once it is built.
//
// Threads: main thread only, from the world update.
#pragma once

const char kTestRoundVariable[] = "SKARNHOLD_TEST_ROUND";

// From the start of every world update.
void RunTestRoundHook();
