/*
 * Records named calls with integer arguments up to kMaxJournalCalls, counting the calls turned
 * away, and lets tests query what was recorded. Count, Find and FindLast all match through
 * Matches, which needs the same name and a matching prefix of arguments. Describe and Dump turn
 * entries into readable text.
 */
#include "platform/d3d9/GraphicsJournal.h"

void CGraphicsJournal::Record(const char* name, std::initializer_list<int64_t> args)
{
    // Past the cap, calls are counted in m_Dropped instead of stored, so memory stays bounded.
    if (m_Calls.size() >= kMaxJournalCalls)
    {
        ++m_Dropped;
        return;
    }
    m_Calls.push_back(GraphicsCall{ name, std::vector<int64_t>(args) });
}

void CGraphicsJournal::Clear()
{
    m_Calls.clear();
    m_Dropped = 0;
}

// An empty leadingArgs list matches every call of that name, whatever its arguments.
bool CGraphicsJournal::Matches(const GraphicsCall& call, const char* name,
                               std::initializer_list<int64_t> leadingArgs) const
{
    if (call.name != name || call.args.size() < leadingArgs.size())
        return false;
    size_t i = 0;
    for (int64_t arg : leadingArgs)
        if (call.args[i++] != arg)
            return false;
    return true;
}

int CGraphicsJournal::Count(const char* name, std::initializer_list<int64_t> leadingArgs) const
{
    int count = 0;
    for (const GraphicsCall& call : m_Calls)
        count += Matches(call, name, leadingArgs) ? 1 : 0;
    return count;
}

int CGraphicsJournal::Find(const char* name, std::initializer_list<int64_t> leadingArgs, int from) const
{
    // A negative start is treated as 0.
    for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < m_Calls.size(); ++i)
        if (Matches(m_Calls[i], name, leadingArgs))
            return static_cast<int>(i);
    return -1;
}

int CGraphicsJournal::FindLast(const char* name, std::initializer_list<int64_t> leadingArgs) const
{
    // Counting down from size avoids the size_t wrap that an index of -1 would cause.
    for (size_t i = m_Calls.size(); i > 0; --i)
        if (Matches(m_Calls[i - 1], name, leadingArgs))
            return static_cast<int>(i - 1);
    return -1;
}

std::string CGraphicsJournal::Describe(size_t index) const
{
    if (index >= m_Calls.size())
        return "(none)";
    const GraphicsCall& call = m_Calls[index];
    std::string text = call.name + "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        text += (i ? ", " : "") + std::to_string(call.args[i]);
    return text + ")";
}

std::string CGraphicsJournal::Dump(size_t first, size_t count) const
{
    std::string text;
    // Writing i - first < count instead of i < first + count avoids overflow when count is very
    // large.
    for (size_t i = first; i < m_Calls.size() && i - first < count; ++i)
        text += std::to_string(i) + ": " + Describe(i) + "\n";
    return text;
}
