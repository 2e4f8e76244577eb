// An entity description file is outside input (the shipped file, and a
// modder's "data\ModEntityDescriptions.xml"): any bytes must be read or
// refused with a message. Whatever is read must leave a list the rest of the
// game can index: each record at its own number, a physics type the factory
// knows, and every identifier found again by its lookup at or before its
// own number. A refused file adds nothing.
//
// The reader takes a path, so each input is written to the description
// file's place in a data root of the target's own.
#include "engine/Console.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "platform/system/Paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
    // The data root, made once; the description file is written there for
    // every input.
    bool WriteDescriptionFile(const uint8_t* data, size_t size)
    {
        static const bool rooted = [] {
            char folder[] = "/tmp/entitydescriptionfuzzXXXXXX";
            const char* made = mkdtemp(folder);
            sys::SetDataRoot(made ? made : "/tmp");
            return sys::CreateDirectories("data");
        }();
        if (!rooted)
            return false;
        FILE* file = sys::OpenFile(kEntityDescriptionsPath, "wb");
        if (file == nullptr)
            return false;
        const bool written = fwrite(data, 1, size, file) == size;
        fclose(file);
        return written;
    }

    void CheckList(size_t before)
    {
        const size_t count = g_EntityDescriptions.size();
        if (count < before || count > static_cast<size_t>(kMaxEntityDescriptions))
            abort();
        for (size_t i = 0; i < count; ++i)
        {
            const EntityDescription& description = g_EntityDescriptions[i];
            if (description.Index != static_cast<int32_t>(i))
                abort();
            if (description.PhysicsType < kPhysicsBuilding || description.PhysicsType > kPhysicsMonster)
                abort();
            const int32_t found = FindEntityDescriptionIndex(description.Identifier.c_str());
            if (found < 0 || found > static_cast<int32_t>(i) ||
                g_EntityDescriptions[found].Identifier != description.Identifier)
                abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteDescriptionFile(data, size))
        return 0;
    g_EntityDescriptions.clear();
    // A type already in the list: the file's types are numbered on after it.
    EntityDescription first;
    first.Identifier = "Existing";
    first.Index = 0;
    g_EntityDescriptions.push_back(first);

    LoadEntityDescriptions(nullptr, kEntityDescriptionsPath);
    CheckList(1);
    g_EntityDescriptions.clear();
    return 0;
}
