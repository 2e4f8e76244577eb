// platform/d3d9/GraphicsJournal.h
//
// The journal of the recording backend: every call the game makes on the
// device and its objects, in order, with its arguments as numbers (states and
// counts as they are, floats by their bit patterns through JournalFloat,
// objects by their addresses through JournalObject). Tests ask it which
// calls happened, with which leading arguments, and in what order.
//
// The journal holds at most kMaxJournalCalls entries; later calls are counted
// as dropped, so a long run on the recording backend cannot grow without end.
//
// Threads: written and read on the device's own (main) thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

struct GraphicsCall
{
    std::string          name;
    std::vector<int64_t> args;
};

inline int64_t JournalFloat(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline int64_t JournalObject(const void* object) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(object)); }

class CGraphicsJournal
{
public:
    static const size_t kMaxJournalCalls = 1000000;

    void Record(const char* name, std::initializer_list<int64_t> args);
    void Clear();

    size_t              Size() const { return m_Calls.size(); }
    const GraphicsCall& At(size_t index) const { return m_Calls[index]; }
    size_t              Dropped() const { return m_Dropped; }

    // Calls named `name` whose first arguments equal `leadingArgs`.
    int  Count(const char* name, std::initializer_list<int64_t> leadingArgs = {}) const;
    // Index of the first such call at or after `from`; -1 when none.
    int  Find(const char* name, std::initializer_list<int64_t> leadingArgs = {}, int from = 0) const;
    // Index of the last such call; -1 when none.
    int  FindLast(const char* name, std::initializer_list<int64_t> leadingArgs = {}) const;
    // One line per call, "SetRenderState(13, 1)", for failure messages.
    std::string Describe(size_t index) const;
    std::string Dump(size_t first = 0, size_t count = SIZE_MAX) const;

private:
    bool Matches(const GraphicsCall& call, const char* name, std::initializer_list<int64_t> leadingArgs) const;

    std::vector<GraphicsCall> m_Calls;
    size_t                    m_Dropped = 0;
};
