/*
 * Records an ordered list of entries from call-journal callbacks and from probes that are checked
 * on each look. The journal calls a static function, which reaches the one live timeline through a
 * file-level pointer. Look checks the log, the console and the graphics journal, then the value
 * probes, before any entry is added or read. Each probe keeps its own position (a byte offset, a
 * line count, a journal size or the last value), so each look adds only what is new since the last
 * one.
 */
#include "tests/support/CallTimeline.h"
#include "engine/CallJournal.h"
#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "platform/system/Paths.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    // Set by the constructor and cleared by the destructor; Observe depends on it being non-null.
    CCallTimeline* s_pActive = nullptr;

    // A pattern starting with one of these matches by containment, not equality.
    const char* const kContainsPrefixes[] = { "log:", "console:" };

    // Everything of the file from `offset` on; empty when it cannot be read.
    std::string ReadFrom(const char* path, long offset)
    {
        std::string text;
        // An empty path opens nothing, so the result is empty.
        FILE* file = path[0] ? sys::OpenFile(path, "rb") : nullptr;
        if (!file)
            return text;
        if (fseek(file, offset, SEEK_SET) == 0)
        {
            char chunk[4096];
            for (size_t got; (got = fread(chunk, 1, sizeof(chunk), file)) > 0;)
                text.append(chunk, got);
        }
        fclose(file);
        return text;
    }
}

CCallTimeline::CCallTimeline()
{
    // A second live timeline would take over the single observer, so it aborts instead.
    if (s_pActive)
    {
        fprintf(stderr, "CCallTimeline: one timeline at a time\n");
        abort();
    }
    s_pActive = this;
    SetCallJournalObserver(&CCallTimeline::Observe);
}

CCallTimeline::~CCallTimeline()
{
    SetCallJournalObserver(nullptr);
    s_pActive = nullptr;
}

void CCallTimeline::Observe(const char* name)
{
    // Looking first puts effects that happened before this call ahead of its name.
    s_pActive->Look();
    s_pActive->m_Entries.push_back(name);
}

void CCallTimeline::WatchLog()
{
    m_WatchLog = true;
    m_LogName = g_pEngineCore->m_LogFileName;
    // Starting at the current size skips every line written before the watch.
    m_LogOffset = static_cast<long>(ReadFrom(m_LogName.c_str(), 0).size());
}

void CCallTimeline::WatchConsole(CConsole& console)
{
    console.Clear();
    m_pConsole = &console;
    // The console was just cleared, so counting starts from zero.
    m_ConsoleLines = 0;
}

void CCallTimeline::WatchGraphics(std::function<CGraphicsJournal*()> journal)
{
    m_Graphics = std::move(journal);
    m_pLastGraphics = m_Graphics();
    // Calls already in the journal count as seen.
    m_GraphicsSeen = m_pLastGraphics ? m_pLastGraphics->Size() : 0;
}

void CCallTimeline::WatchValue(const std::string& entry, std::function<std::string()> value)
{
    // The first reading is the baseline, so nothing is added until the value differs from it.
    std::string now = value();
    m_Values.push_back({ entry, std::move(value), now });
}

void CCallTimeline::Mark(const std::string& entry)
{
    Look();
    m_Entries.push_back(entry);
}

void CCallTimeline::Clear()
{
    Look();
    m_Entries.clear();
}

const std::vector<std::string>& CCallTimeline::Entries()
{
    Look();
    return m_Entries;
}

std::string CCallTimeline::Dump()
{
    std::string text;
    for (const std::string& entry : Entries())
        text += entry + "\n";
    return text;
}

void CCallTimeline::Look()
{
    LookAtLog();
    LookAtConsole();
    LookAtGraphics();
    for (ValueProbe& probe : m_Values)
    {
        std::string now = probe.read();
        // One entry for each look that sees a difference: a value that changes and changes back
        // between looks adds nothing.
        if (now != probe.last)
            m_Entries.push_back(probe.entry);
        probe.last = now;
    }
}

void CCallTimeline::LookAtLog()
{
    if (!m_WatchLog)
        return;
    if (m_LogName != g_pEngineCore->m_LogFileName)
    {
        m_LogName = g_pEngineCore->m_LogFileName;   // a new log: from its start
        m_LogOffset = 0;
    }
    std::string text = ReadFrom(m_LogName.c_str(), m_LogOffset);
    size_t start = 0;
    // For "a\nb\nc" this adds log:a and log:b; start ends at 4, so "c" is read again next time.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        m_Entries.push_back("log:" + text.substr(start, end - start));
    m_LogOffset += static_cast<long>(start);   // an unfinished line waits for the next look
}

void CCallTimeline::LookAtConsole()
{
    if (!m_pConsole)
        return;
    int lines = 0;
    // Counts the filled lines up to the first empty one.
    while (lines < CConsole::kMaxLines && m_pConsole->m_Lines[lines][0])
        ++lines;
    if (lines < m_ConsoleLines)
        m_ConsoleLines = 0;   // cleared since: every line is new
    // New lines are taken to be at the lowest indices and pushed oldest first: with 2 lines before
    // and 5 now, indices 2, 1 and 0 are added.
    for (int i = lines - m_ConsoleLines - 1; i >= 0; --i)
        m_Entries.push_back(std::string("console:") + m_pConsole->m_Lines[i]);
    m_ConsoleLines = lines;
}

void CCallTimeline::LookAtGraphics()
{
    if (!m_Graphics)
        return;
    CGraphicsJournal* journal = m_Graphics();
    // A changed pointer or a journal shorter than before means reading from index 0.
    if (journal != m_pLastGraphics || (journal && journal->Size() < m_GraphicsSeen))
        m_GraphicsSeen = 0;   // another device, or a cleared journal: from its start
    m_pLastGraphics = journal;
    if (!journal)
        return;
    for (size_t i = m_GraphicsSeen; i < journal->Size(); ++i)
        m_Entries.push_back("gfx:" + journal->At(i).name);
    m_GraphicsSeen = journal->Size();
}

bool CCallTimeline::Matches(const std::string& pattern, const std::string& entry)
{
    for (const char* prefix : kContainsPrefixes)
    {
        std::string p(prefix);
        // Only the first prefix the pattern starts with decides: "log:Init" matches "log:Engine
        // Init done", but not "console:Init".
        if (pattern.compare(0, p.size(), p) == 0)
            return entry.compare(0, p.size(), p) == 0 &&
                   entry.find(pattern.substr(p.size()), p.size()) != std::string::npos;
    }
    return pattern == entry;
}

long CCallTimeline::Find(const std::string& pattern, long from)
{
    const std::vector<std::string>& entries = Entries();
    // A negative start is treated as 0.
    for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < entries.size(); ++i)
        if (Matches(pattern, entries[i]))
            return static_cast<long>(i);
    return -1;
}

std::string CCallTimeline::FirstOutOfOrder(std::initializer_list<std::string> patterns)
{
    long previous = -1;
    for (const std::string& pattern : patterns)
    {
        // Each search starts after the previous match, so one entry cannot satisfy two patterns:
        // {"A","B"} over [B, A] returns "B".
        long at = Find(pattern, previous + 1);
        if (at < 0)
            return pattern;
        previous = at;
    }
    // An empty pattern list also returns "".
    return "";
}

std::vector<std::string> CCallTimeline::Matching(const std::vector<std::string>& patterns)
{
    std::vector<std::string> matched;
    for (const std::string& entry : Entries())
        for (const std::string& pattern : patterns)
            if (Matches(pattern, entry))
            {
                // An entry adds only the first pattern, in list order, that matches it.
                matched.push_back(pattern);
                break;
            }
    return matched;
}
