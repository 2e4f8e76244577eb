// tests/support/CallTimeline.h
//
// One ordered list of what a piece of the program did, for the tests that
// check the order of start-up, the frame, a device reset or shutdown. Built
// code does not record itself in the call journal (engine/CallJournal.h);
// only the stubs that wait for their owners do. So the timeline puts the
// observable effects of the built steps between the stubs' calls: while it
// lives it watches the journal, and at each recorded call (and whenever its
// entries are read, or a fake marks something) it first asks its probes what
// happened since they last looked, then adds the call's name.
//
// The probes, each switched on by its Watch function:
//   - the engine's HTML log          "log:<each new line>"
//   - a console                      "console:<each new line>"
//   - a recording device's journal   "gfx:<each new call's name>"
//   - any value                      the given entry, whenever the value changed
// A fake adds an entry of its own with Mark.
//
// Patterns (Find, FirstOutOfOrder, Matching): "log:" and "console:" patterns
// match an entry of that kind that contains the rest of the pattern; every
// other pattern (a stub's name, "gfx:Reset", a mark) must equal the entry.
//
// Limits: WatchConsole clears that console, and finds new lines by counting
// them (an empty line, or more than 250 new lines between two looks, are
// missed). An effect shows up at the first look after it happened, so two
// built steps with no stub, mark or look between them fall together in
// their own order of discovery (probes in the order they were watched).
// One timeline at a time; main thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class CConsole;
class CGraphicsJournal;

class CCallTimeline
{
public:
    CCallTimeline();
    ~CCallTimeline();
    CCallTimeline(const CCallTimeline&) = delete;
    CCallTimeline& operator=(const CCallTimeline&) = delete;

    void WatchLog();                                     // the engine core's log, from what it holds now
    void WatchConsole(CConsole& console);                // clears it
    void WatchGraphics(std::function<CGraphicsJournal*()> journal);   // null while there is no device
    void WatchValue(const std::string& entry, std::function<std::string()> value);

    void Mark(const std::string& entry);
    void Clear();                                        // looks once more, then forgets every entry

    const std::vector<std::string>& Entries();           // looks once more first
    std::string                     Dump();              // one entry a line, for failure messages

    // Index of the first entry at or after `from` that the pattern matches; -1 when none.
    long Find(const std::string& pattern, long from = 0);
    // Each pattern matched after the one before it: "" when all are, else the first that is not.
    std::string FirstOutOfOrder(std::initializer_list<std::string> patterns);
    // For each entry that one of the patterns matches, in order, that pattern.
    std::vector<std::string> Matching(const std::vector<std::string>& patterns);

private:
    struct ValueProbe
    {
        std::string                  entry;
        std::function<std::string()> read;
        std::string                  last;
    };

    static void Observe(const char* name);
    static bool Matches(const std::string& pattern, const std::string& entry);
    void        Look();
    void        LookAtLog();
    void        LookAtConsole();
    void        LookAtGraphics();

    std::vector<std::string> m_Entries;

    bool        m_WatchLog = false;
    std::string m_LogName;
    long        m_LogOffset = 0;

    CConsole* m_pConsole = nullptr;
    int       m_ConsoleLines = 0;

    std::function<CGraphicsJournal*()> m_Graphics;
    CGraphicsJournal*                  m_pLastGraphics = nullptr;
    size_t                             m_GraphicsSeen = 0;

    std::vector<ValueProbe> m_Values;
};
