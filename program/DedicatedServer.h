// program/DedicatedServer.h
//
// `skarnhold dedicated [port]`: the game server without a window, a device
// or a display. It reads "Online.xml" (the bind address), loads the entity
// descriptions, starts the world forced (the physics world, the vehicles,
// the saved world "City" with the terrain's tables, the city, its entities
// and the navigation mesh; no GPU resource), starts the server for 64
// players on the port (5420 and a
// random offset when none is given) and runs the server frame until SIGTERM
// or SIGINT: every frame it drains the network, and sends the shared
// entities every 100 ms and the scoreboard, the game state and the seats
// twice a second. Operator lines come from standard input, one command a
// line, as the server console reads them; when standard input ends the
// server keeps running. On a signal it tells the players, shuts the server
// down and ends with 0. It takes no single-instance lock, so a server and
// the game run side by side on one machine.
#pragma once

// True when the command line asks for the dedicated server: the word is
// the first argument (never part of a path) and no earlier switch applies.
bool IsDedicatedServerCommand(int argc, char** argv);

// Runs the server; the process's exit code.
int RunDedicatedServer(int argc, char** argv);
