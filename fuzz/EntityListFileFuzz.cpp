// An entity list comes from the file browser and may hold anything: any
// bytes must be refused as a whole or give records a spawn can take (a type
// in the description list, a finite position), at most 1024 of them, in
// the file's order, and only from a file long enough for its count.
#include "entities/EntityDescription.h"
#include "entities/EntityListFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    const int kTypes = 40;

    void MakeDescriptions()
    {
        static const bool made = [] {
            for (int type = 0; type < kTypes; ++type)
            {
                EntityDescription description;
                description.Identifier = "Type" + std::to_string(type);
                description.Index = type;
                g_EntityDescriptions.push_back(description);
            }
            return true;
        }();
        (void)made;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeDescriptions();
    int32_t count = -1;
    std::vector<EntityListRecord> records;
    if (!DecodeEntityList(data, size, &count, &records))
    {
        if (!records.empty())
            abort();   // a refused file gives nothing
        return 0;
    }
    if (count < 0 || count > kMaxEntityListRecords || static_cast<int32_t>(records.size()) > count)
        abort();
    if (size < 2 + kEntityListRecordBytes * static_cast<size_t>(count))
        abort();   // the records must all have been in the file
    int32_t last = -1;
    for (const EntityListRecord& r : records)
    {
        if (r.m_Type < 0 || r.m_Type >= kTypes || r.m_Index <= last || r.m_Index >= count)
            abort();
        if (!std::isfinite(r.m_vPosition.x) || !std::isfinite(r.m_vPosition.y) || !std::isfinite(r.m_vPosition.z))
            abort();
        last = r.m_Index;
    }
    return 0;
}
