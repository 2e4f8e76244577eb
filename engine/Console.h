// engine/Console.h
//
// The developers' console: the one channel through which every part of the
// program reports progress and errors, and the game's text command line.
//
// Reporting: Printf formats one line, keeps it in the 250-line buffer (line 0
// is the newest, the oldest falls off), passes it to the engine's HTML log
// as "<b>CConsole::[%s]</b>" while logging is on, and echoes it to standard
// error for headless runs. Outside text (names, chat, file names) is passed
// as an argument, never as the format.
//
// The command line: opened with the grave-accent key, the console takes typed
// characters (OnChar) and keys (OnKeyDown) from the window procedure, keeps
// the last 15 executed lines as a history and offers completions of variable
// and command names while it is drawn. ExecuteCommand interprets one line as
// one of the 71 commands of g_ConsoleCommandNames or as an access to a
// console variable ("name value" sets, "name show" prints); ExecuteConfigFile
// runs a script ("Config.cfg" at start-up, or a file named by `exec`) through
// the same interpreter without echo.
//
// One instance, a member of the engine object, alive for the whole run.
// Threads: main thread only; no lock. Printf is called during start-up before
// the window exists and from loading screens as well.
#pragma once

#include "platform/system/Win32Types.h"

#include <cstdint>
#include <string>
#include <vector>

const int kNumConsoleCommands       = 71;
const int kConsoleCommandNameLength = 64;
const int kRemoteConsolePasswordLength = 16;   // 15 characters and the terminating zero

extern const char g_ConsoleCommandNames[kNumConsoleCommands][kConsoleCommandNameLength];
extern char       g_RemoteConsolePassword[kRemoteConsolePasswordLength];

class CConsole
{
public:
    CConsole();

    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The interpreter. `size` is the capacity of the line's buffer; the typed
    // line runs with echo and history, script lines without either. False for
    // an empty line or one that starts with a blank.
    bool ExecuteCommand(char* line, int size, bool echo, bool addToHistory);
    void ExecuteConfigFile(const char* fileName);
    int  FindCommand(const char* name);          // 0 to 70, or -1
    void AddHistory(const char* line);

    // Input from the window procedure while the console is open.
    void OnKeyDown(WPARAM virtualKey);
    void OnChar(WPARAM character);

    // Drawing: last in the GUI pass of the frame, only while visible.
    void Render();
    void RenderOculusOverlay(bool textPass, int eye);

    void Clear();
    void ListVariables();
    void ListCommands();

    static const int kMaxLines       = 250;
    static const int kLineLength     = 512;
    static const int kHistoryLines   = 15;
    static const int kMaxInputLength = 128;

    bool                     m_Visible;
    double                   m_ToggleTime;       // engine ms of the last open or close
    double                   m_BlinkTime;        // engine ms of the last cursor blink change
    double                   m_HistoryKeyTime;   // engine ms of the last Up or Down
    double                   m_ScrollKeyTime;    // engine ms of the last Page Up or Page Down
    int32_t                  m_InputLength;      // 0 to kMaxInputLength
    int8_t                   m_HistoryIndex;     // the slot that Up recalls next, 0 to 14
    int32_t                  m_ScrollOffset;     // lines scrolled back, 0 to 249
    bool                     m_CursorOn;         // blink phase of the input cursor
    char                     m_Input[kLineLength];
    char                     m_Lines[kMaxLines][kLineLength];       // line 0 is the newest
    char                     m_History[kHistoryLines][kLineLength]; // slot 0 is the newest
    std::vector<std::string> m_Suggestions;      // completions, rebuilt on every drawing
};
