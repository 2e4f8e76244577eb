// engine/Console.h
//
// The developers' console: the one channel through which every part of the
// program reports progress and errors, and the game's text command line.
//
// Reporting: Printf formats one line, keeps it in the 250-line buffer (line 0
// is the newest, the oldest falls off; a ring, so a new line costs one line's
// copy, not a shift of the whole buffer), passes it to the engine's HTML log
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
// the same interpreter without echo. Scripts may run scripts (`exec`) up to
// kMaxScriptNesting deep; a script that runs itself stops there with a line.
//
// Secrets: the line that sets the remote-console password, directly or as a
// remote command, is neither echoed, logged nor kept in the history (found by
// its words, IsSecretConsoleLine); the console reports only that it was set.
//
// One instance (g_Console, engine/EngineCore.cpp), alive for the whole run.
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
const int kMaxScriptNesting = 8;               // scripts running scripts through `exec`

extern const char g_ConsoleCommandNames[kNumConsoleCommands][kConsoleCommandNameLength];
extern char       g_RemoteConsolePassword[kRemoteConsolePasswordLength];

// True for a line that carries the remote-console password.
bool IsSecretConsoleLine(const char* line);

// Engine ms of the last Escape handled; the game's input step ignores Escape
// for 1000 ms after it, so the key that closes the console does not also
// reach the game.
extern double g_LastEscapeTime;

// The engine's console (a member of the engine object), for the units that
// only print to it.
class CConsole;
extern CConsole& g_Console;

// The build text that `version` prints.
extern const char* const kConsoleVersionText;

// The report buffer: a ring of kMaxLines lines read newest first, so
// lines[0] is the newest wherever the ring's head stands. Zeroing the whole
// object (memset) empties it. Range-for visits the lines newest first.
template <int kCount, int kLength>
struct CConsoleLines
{
    typedef char Line[kLength];

    Line    m_Text[kCount];
    int32_t m_Newest;      // slot of line 0, 0 to kCount - 1

    Line&       operator[](int index)       { return m_Text[Slot(index)]; }

    // For memset(lines, 0, sizeof(lines)), the way callers empty the buffer.
    operator void*() { return this; }
    const Line& operator[](int index) const { return m_Text[Slot(index)]; }

    // Makes room for a new line 0 and returns it; the oldest line falls off.
    Line& Push()
    {
        m_Newest = (m_Newest + kCount - 1) % kCount;
        return m_Text[m_Newest];
    }

    template <typename Owner, typename Ref>
    struct Iterator
    {
        Owner* owner;
        int    index;
        Ref  operator*() const { return (*owner)[index]; }
        Iterator& operator++() { ++index; return *this; }
        bool operator!=(const Iterator& other) const { return index != other.index; }
    };
    Iterator<CConsoleLines, Line&> begin() { return { this, 0 }; }
    Iterator<CConsoleLines, Line&> end()   { return { this, kCount }; }
    Iterator<const CConsoleLines, const Line&> begin() const { return { this, 0 }; }
    Iterator<const CConsoleLines, const Line&> end() const   { return { this, kCount }; }

private:
    int Slot(int index) const
    {
        unsigned offset = static_cast<unsigned>(index) % static_cast<unsigned>(kCount);
        return static_cast<int>((static_cast<unsigned>(m_Newest) + offset) % static_cast<unsigned>(kCount));
    }
};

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
    // The engine object hands the interpreter the game's commands
    // (program/); without them a command's name is answered with a line.
    static void UseGameCommands();
    void ListCommands();

    static constexpr int kMaxLines       = 250;
    static constexpr int kLineLength     = 512;
    static constexpr int kHistoryLines   = 15;
    static constexpr int kMaxInputLength = 128;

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
    CConsoleLines<kMaxLines, kLineLength> m_Lines;   // line 0 is the newest
    char                     m_History[kHistoryLines][kLineLength]; // slot 0 is the newest
    std::vector<std::string> m_Suggestions;      // completions, rebuilt on every drawing

    // Rebuilds m_Suggestions from the typed text (Render does it every frame).
    void BuildSuggestions();

private:
    // One line's parts: the first word, the second word and its numbers, and
    // the verbatim text after the first word and one character.
    struct ParsedLine
    {
        const char* line;                          // the whole line
        char        name[kConsoleCommandNameLength];   // word 1, cut to the buffer
        char        argument[kLineLength];          // word 2, "" when missing
        float       value;                          // word 2 as a float, 0 when not a number
        int32_t     number;                         // word 2 as an integer, 0 when not a number
        const char* rest;                           // after word 1 and one character, verbatim
    };

    void RunCommand(int index, const ParsedLine& parsed, bool echo);
    static void (CConsole::*s_RunCommand)(int index, const ParsedLine& parsed, bool echo);
    void AccessVariable(const ParsedLine& parsed, bool echo);
    void RunCommandOnline(int index, const ParsedLine& parsed, bool echo);
    void RunCommandOffline(int index, const ParsedLine& parsed);
    void RunCommandWorld(int index, const ParsedLine& parsed);
    void PrintHelp();
    void PrintEntityList();
    void SetRemoteConsolePassword(const char* text);
    void SetWeatherFactors(int index);
    void DrawBackground(int width, int height);
    void DrawSuggestionBox(int width, int height);
    void DrawLines(int height);
    double Now() const;

    int32_t                  m_ScriptDepth = 0;  // scripts running at the moment
};
