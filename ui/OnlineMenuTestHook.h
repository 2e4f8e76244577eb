// ui/OnlineMenuTestHook.h
//
// A test hook for the whole program that walks the online menus as a player
// does, until the main menu can be driven by the mouse in a test. When the
// environment variable SKARNHOLD_TEST_MENU holds "<lan|internet> <port>",
// the hook waits three seconds after the GUI's first frame, then runs menu
// action 65 (the server browser), ticks "Search Only For LAN Games" for
// "lan", and asks for a new list (action 30) every two seconds until the
// finder lists a server on that port. It logs "Menu test: the finder lists
// %s:%d as a %s row", chooses that row as a click does and, three seconds
// later (the chosen row on screen meanwhile), runs action 31 ("Join
// Selected Server"). Once the setup screen shows it logs "Menu test:
// the setup screen shows" and presses Play; once the player controls an
// entity it logs "Menu test: in the world". A value that does not read as
// the format is logged and the hook stays off; without the variable the
// hook does nothing.
//
// Threads: main thread only, from the GUI's frame update.
#pragma once

class CGUI;

const char kTestMenuVariable[] = "SKARNHOLD_TEST_MENU";

// Once per GUI frame update.
void RunOnlineMenuTestHook(CGUI& gui);
