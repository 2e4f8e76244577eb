// program/DedicatedServer.h
//
// `skarnhold dedicated [port] [configuration file] [rotation file]`: the
// game server without a window, a device or a display. It reads "Online.xml"
// (the bind addresses and the query port), loads the entity descriptions,
// starts the server for 64 players on the port (5420 and a random offset
// when none is given), runs the configuration file on the server console,
// loads the map rotation, starts the first game (the world forced: the
// physics world, the vehicles, the saved world "City" with the terrain's
// tables, the city, its entities and the navigation mesh; no GPU resource)
// and its query responder, and runs the server frame until SIGTERM or
// SIGINT. Every frame it drains the network, steps the world (at most 30 times
// a second) while a round is played, answers queries, and sends the shared entities every 100 ms and
// the scoreboard, the game state and the seats twice a second; 20 s after a
// round ends the next one starts. Operator lines come from standard input,
// one command a line, as the server console reads them; when standard input
// ends the server keeps running. On a signal it tells the players, shuts the
// server down and ends with 0. It takes no single-instance lock, so a server
// and the game run side by side on one machine.
#pragma once

// True when the command line asks for the dedicated server: the word is
// the first argument (never part of a path) and no earlier switch applies.
bool IsDedicatedServerCommand(int argc, char** argv);

// `dedicated [port] [configuration file] [rotation file]`: the port is 0
// when the word is no port, -1 when none is given (a random one of
// 5420..5429); the files are null when not given.
struct DedicatedArguments
{
    int         port = -1;
    const char* configFile = nullptr;
    const char* rotationFile = nullptr;
};
DedicatedArguments ParseDedicatedArguments(int argc, char** argv);

// Runs the server; the process's exit code.
int RunDedicatedServer(int argc, char** argv);

// One step of the headless world, as the game's frame runs it: physics,
// the world's rules, traffic and its lights, the objective timer and every
// entity but the soldiers the players control (their games report where
// they are), with the frame step measured from the previous call.
void StepServerWorld(double now);
