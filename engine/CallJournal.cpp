#include "engine/CallJournal.h"

namespace
{
    // Calls made every frame would grow the journal for as long as the game
    // runs; it keeps the most recent ones, which is all an order test reads.
    const size_t kMaxEntries = 4096;

    std::vector<std::string>& Journal()
    {
        static std::vector<std::string> journal;
        return journal;
    }

    CallJournalObserver g_Observer = nullptr;
}

void RecordCall(const char* name)
{
    if (g_Observer)
        g_Observer(name);
    std::vector<std::string>& journal = Journal();
    if (journal.size() >= kMaxEntries)
        journal.erase(journal.begin(), journal.begin() + kMaxEntries / 2);
    journal.push_back(name);
}

const std::vector<std::string>& GetCallJournal()
{
    return Journal();
}

void ClearCallJournal()
{
    Journal().clear();
}

void SetCallJournalObserver(CallJournalObserver observer)
{
    g_Observer = observer;
}
