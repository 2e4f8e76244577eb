// platform/system/Termination.h
//
// A termination request from outside (SIGTERM, or SIGINT from a terminal)
// ends the game in order: the handler only sets a flag, and the program
// looks at it where it can stop cleanly - every pass of the main loop and
// between the steps of the start-up - and then runs its usual shutdown. A
// sleep of the window layer (Sleep) wakes early once the flag is set, so no
// sleep holds the request back.
//
// SDL would otherwise turn the signals into a quit event that only the event
// pump sees, which a long loading step or a long sleep never reaches; the
// handlers are installed before SDL starts and SDL is told to leave them.
//
// Threads: the flag is an atomic; any thread may read it.
#pragma once

namespace sys
{
    void InstallTerminationHandlers();   // once, at the start of the program
    bool TerminationRequested();
    void RequestTermination();           // what the handler does; tests call it directly
    void ClearTerminationRequest();      // for tests
}
