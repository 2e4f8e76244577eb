#include "engine/CallJournal.h"

namespace
{
    std::vector<std::string>& Journal()
    {
        static std::vector<std::string> journal;
        return journal;
    }
}

void RecordCall(const char* name)
{
    Journal().push_back(name);
}

const std::vector<std::string>& GetCallJournal()
{
    return Journal();
}

void ClearCallJournal()
{
    Journal().clear();
}
