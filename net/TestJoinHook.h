// net/TestJoinHook.h
//
// A test hook for the whole program, for tests that join a server without
// the menus (players join through the server finder and the setup screen).
// When the environment variable SKARNHOLD_TEST_JOIN
// holds "<host>:<port> <seconds> [<chat text>]", the hook waits for the world
// start after loading, then joins that server as the lobby does
// (CClient::Connect). When the server starts its map, menu action 33 runs
// through the client's seam: the hook answers it by clearing an offline
// round's end (the round-over and game-over flags) and spawning the world, and
// then sends the enter-world request as the start screen does (a vigilante)
// and sets the pending-control flag. Once the player's soldier is the
// controlled entity it logs "Test join: in the world as entity %d" and says
// the chat text. After the seconds (or as soon as the connection ends) it
// disconnects, logs "Test join: %d shared entities, %d moved, %d chat lines"
// (the shared slots in use, the shared entities seen to move at least 5
// units across the ground, and the chat lines in the client's chat log, its own echoed line
// among them) and exits the
// program the way the console's `exit` does, with 0, once the disconnection
// has gone out (at most a second later).
//
// With SKARNHOLD_TEST_WALK set as well (any value), the hook walks its
// soldier forward for 2 s once in the world, through the forward key, and
// logs "Test join: walked from (x, z) to (x, z)". Every
// frame it watches the other players' soldiers (by entity index) from the
// moment it first sees each; one that moves at least 5 units across the
// ground from there (settling onto the ground is no move) is logged once: "Test join: entity %d moved %.1f".
//
// With SKARNHOLD_TEST_REQUESTS holding a script of steps separated by ';'
// ("buy <entity type>", "drop", "pickup", "enter", "drive", "leave",
// "walk", "speak <text>"), the hook runs one step every 1.5 s once in the
// world (after the walk; the step "walk" walks as above, and the next step
// waits for it): it logs "Test join: step '%s', cash %d, weapon %d" with
// the controlled entity's cash and the weapon row of its first slot, and
// sends the request (pickup: the nearest shared weapon pick-up within 30
// units, "Test join: picking up entity %d", -1 for none; enter: the nearest
// shared vehicle within 60 units, "Test join: entering vehicle %d"; leave:
// the request to get out). "drive" holds the forward key for 4 s (the next
// step waits for it) and then logs "Test join: drove vehicle %d from (x, z) to (x, z)"
// ("Test join: not in a vehicle; nothing to drive" when it sits in none).
// After the last step it logs "Test join: requests done, cash %d, weapon
// %d". Every frame it also logs a new speech line of another player's
// soldier: "Test join: entity %d says '%s'", that soldier's seat changes from
// the server's seat table: "Test join: entity %d sits in vehicle %d" and
// "Test join: entity %d left vehicle %d", and a vehicle it sat in that then
// moves at least 5 units across the ground: "Test join: vehicle %d moved
// %.1f".
//
// With SKARNHOLD_TEST_WATCH set instead of SKARNHOLD_TEST_JOIN (any value),
// the hook joins nothing: a player who joins through the menus keeps
// playing, and while connected the hook logs "Test join: in the world as
// entity %d" once the player controls his soldier, and, as above, the other
// players' soldiers that move and what they say, from the moment each is
// first seen in that connection.
//
// A value that does not read as the format is logged and the hook stays off.
// Without the variable the hook does nothing.
//
// Threads: main thread only, from the client's frame update.
#pragma once

const char kTestJoinVariable[] = "SKARNHOLD_TEST_JOIN";
const char kTestWalkVariable[] = "SKARNHOLD_TEST_WALK";
const char kTestRequestsVariable[] = "SKARNHOLD_TEST_REQUESTS";
const char kTestWatchVariable[] = "SKARNHOLD_TEST_WATCH";

// Once per client update.
void RunTestJoinHook();
