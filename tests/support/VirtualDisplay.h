// tests/support/VirtualDisplay.h
//
// An Xvfb of the test's own, on a display number the server picks itself
// (so that tests starting displays side by side never share one), for the
// tests that run the whole program with a window. The display counts as up
// only once an X client's connection set-up to it has been accepted: under
// load a server can report its number and still refuse the program that
// follows. Name() is empty when the machine has no Xvfb or no server came
// up; the server stops with the object.
#pragma once

#include "tests/support/RunProgram.h"

#include <string>
#include <sys/types.h>
#include <vector>

class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return m_Display; }
    // Stops this server and starts a fresh one; false when none came up.
    bool Restart();

private:
    bool StartServer();
    void StopServer();

    pid_t       m_Pid = -1;
    std::string m_Display;
};

// The text the program prints when the display refuses its window.
bool DisplayRefusedTheWindow(const ProgramResult& result);

// Runs the program with DISPLAY set to the display; when the display
// refuses the window, runs it once more on a fresh display in the same
// folder. The caller still checks DisplayRefusedTheWindow on the result.
ProgramResult RunProgramOnDisplay(VirtualDisplay& display, const std::vector<std::string>& args,
                                  const std::string& folder, std::vector<std::string> environment,
                                  int timeoutSeconds);
