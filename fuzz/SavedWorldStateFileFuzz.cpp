// A saved world is outside input (a map from a server or a download): any
// bytes must be read or refused with a message. Whatever is read must be
// sound for the world start and the apply step: every entity slot -1 or
// inside the table and named once, every type in the description list, the
// controlled entity -1 or inside the table, the weather type a known one,
// finite numbers, bounded spawn zones, terminated digest texts and file
// names that stay in the data tree.
//
// The reader takes the current world's map, so each input is written to
// "data\maps\Fuzz.xml" in a data root of the target's own.
#include "engine/Console.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "platform/system/Paths.h"
#include "world/DataTreePaths.h"
#include "world/SavedWorldState.h"
#include "world/WorldTriggers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    const int kTypes = 12;

    bool WriteMap(const uint8_t* data, size_t size)
    {
        static const bool rooted = [] {
            char folder[] = "/tmp/savedworldfuzzXXXXXX";
            const char* made = mkdtemp(folder);
            sys::SetDataRoot(made ? made : "/tmp");
            for (int type = 0; type < kTypes; ++type)
            {
                EntityDescription description;
                description.Identifier = "Type" + std::to_string(type);
                description.Index = type;
                g_EntityDescriptions.push_back(description);
            }
            SetCurrentWorldName("Fuzz");
            return sys::CreateDirectories("data\\maps");
        }();
        if (!rooted)
            return false;
        FILE* file = sys::OpenFile("data\\maps\\Fuzz.xml", "wb");
        if (file == nullptr)
            return false;
        const bool written = fwrite(data, 1, size, file) == size;
        fclose(file);
        return written;
    }

    void CheckBlock(const SavedWorldFileBlock& block)
    {
        if (memchr(block.FileMD5, 0, sizeof(block.FileMD5)) == nullptr)
            abort();
        if (!block.FileName.empty() && !IsDataTreeFileName(block.FileName.c_str(), "CFuzz"))
            abort();
    }

    void CheckState(const SavedWorldState& s)
    {
        CheckBlock(s.EntityDescriptionFile);
        CheckBlock(s.BinaryWorldFile);
        CheckBlock(s.GameplayDefinitionFile);
        if (s.EnvironmentSetting < 0 || s.EnvironmentSetting >= kWorldStateEnvironments)
            abort();
        if (s.ControlledEntityIndex < -1 || s.ControlledEntityIndex >= kMaxEntities)
            abort();
        for (float size : { s.BlueTeamSpawnSize, s.RedTeamSpawnSize })
            if (!(size >= 0.0f && size <= kMaxSpawnZoneSize))
                abort();
        for (float value : { s.WaterHeight, s.FogDistance, s.Timestamp, s.CameraPosition.x, s.BlueTeamSpawn.y })
            if (!std::isfinite(value))
                abort();
        if (s.Entities.size() > static_cast<size_t>(kMaxEntities))
            abort();
        bool taken[kMaxEntities] = {};
        for (const WorldStateEntity& entry : s.Entities)
        {
            if (entry.Type >= kTypes || entry.Slot < -1 || entry.Slot >= kMaxEntities)
                abort();
            if (!std::isfinite(entry.Position.x) || !std::isfinite(entry.Rotation.w))
                abort();
            if (entry.Slot >= 0 && taken[entry.Slot])
                abort();
            if (entry.Slot >= 0)
                taken[entry.Slot] = true;
        }
        for (int32_t i = 0; i < GetWorldTriggerCount(); ++i)
            if (!std::isfinite(GetWorldTrigger(i)->m_Extents.x) || !std::isfinite(GetWorldTrigger(i)->m_Transform.m[3][1]))
                abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteMap(data, size))
        return 0;
    SavedWorldState state;
    LoadWorldState(nullptr, &state);
    CheckState(state);
    ClearWorldTriggers();
    return 0;
}
