// engine/Console.h
//
// The developers' console: the one channel through which every part of the
// program reports progress and errors. It keeps the last lines reported and
// passes each to the engine's log.
#pragma once

class CConsole
{
public:
    CConsole();

    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    static const int kMaxLines = 250;
    static const int kLineLength = 512;

    bool m_Visible;
    char m_Lines[kMaxLines][kLineLength];   // line 0 is the newest
};
