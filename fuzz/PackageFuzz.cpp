// An archive is outside input: any bytes must be taken as a header and
// directory, or refused, without reading past the data; every entry kept
// must lie inside the file and be found again by its name.
#include "engine/Package.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<CPackage> package(new CPackage());
    if (package->ParseDirectory(data, size, static_cast<int64_t>(size)))
    {
        for (int i = 0; i < package->m_FileCount; ++i)
        {
            const PackageEntry* entry = package->m_Entries[i];
            if (!entry || entry->size < 0 || entry->offset < 0 ||
                static_cast<int64_t>(entry->offset) + entry->size > static_cast<int64_t>(size) ||
                package->FindEntry(entry->name) < 0)
                __builtin_trap();
        }
    }
    package->Reset();
    return 0;
}
