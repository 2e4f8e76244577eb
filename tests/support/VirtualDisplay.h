// tests/support/VirtualDisplay.h
//
// An Xvfb of the test's own, on a display number the server picks itself
// (so that tests starting displays side by side never share one), for the
// tests that run the whole program with a window. Name() is empty when the
// machine has no Xvfb or the server did not come up; the server stops with
// the object.
#pragma once

#include <string>
#include <sys/types.h>

class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return m_Display; }

private:
    pid_t       m_Pid = -1;
    std::string m_Display;
};
