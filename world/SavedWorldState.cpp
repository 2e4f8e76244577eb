/*
 * Keeps the current world's name, fills a SavedWorldState record from the running world, and
 * rebuilds the world from a record. CaptureWorldState names the three data files and zeroes their
 * digest texts. It then asks the capture service for the world's settings and copies each occupied
 * entity slot whose type is not negative. ApplyWorldState goes the other way: it empties the
 * entity table, passes the settings to the services, places each listed entity in its saved slot
 * and restores control. It then calls the remaining services in a fixed order, logging and
 * skipping any that are null. The world name starts as "City" and only ever takes a non-empty
 * sanitised name.
 */
#include "world/SavedWorldState.h"

#include "engine/Console.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/ControlModes.h"
#include "world/DataTreePaths.h"

#include <cstring>


namespace
{
    // Only SetCurrentWorldName changes this, and GetWorldStatePath builds the map path from it.
    std::string g_CurrentWorldName = "City";

    // A file block with an empty name, a value-initialised digest context and an all-zero digest
    // text.
    SavedWorldFileBlock EmptyFileBlock()
    {
        SavedWorldFileBlock block;
        block.Md5 = Md5Context{};
        for (char& c : block.FileMD5)
            c = 0;
        return block;
    }
}

SavedWorldState::SavedWorldState()
    : EntityDescriptionFile(EmptyFileBlock()),
      BinaryWorldFile(EmptyFileBlock()),
      GameplayDefinitionFile(EmptyFileBlock()),
      BlueTeamSpawnSize(0.0f),
      RedTeamSpawnSize(0.0f),
      TerrainMaxElevation(0.0f),
      TerrainSkirtYOffset(0.0f),
      SVGRoadScale(0.0f),
      SVGRoadTranslateX(0.0f),
      SVGRoadTranslateY(0.0f),
      CoverageDensity(0),
      CoverageBaseType(0),
      CoverageMinYAngle(0.0f),
      CoverageMaxYAngle(0.0f),
      CoverageImposterTextureType(0),
      EnvironmentSetting(0),
      IsIndoorLevel(false),
      IsArenaLevel(false),
      HasWaterPlane(false),
      ClipCenterTerrainCircle(false),
      DynamicTimeOfDay(false),
      WaterHeight(0.0f),
      FogDistance(0.0f),
      ControlledEntityIndex(0),
      Timestamp(0.0f)
{
    // InitSavedWorldState has an empty body, so the initialiser list alone gives the empty record.
    InitSavedWorldState();
}

// Texts and the list free themselves.
SavedWorldState::~SavedWorldState()
{
}

// The members' initialisers give the empty record.
void InitSavedWorldState()
{
}

void SetCurrentWorldName(const char* name)
{
    // SanitiseWorldName decides what is kept.
    const std::string safe = SanitiseWorldName(name);
    // An empty result leaves the previous name in place, so the map path never loses its world
    // name.
    if (safe.empty())
    {
        g_Console.Printf("CSavedWorldState::[Refusing an empty world name, keeping '%s']", g_CurrentWorldName.c_str());
        return;
    }
    // The null check comes first so that no string is ever compared with a null pointer; a changed
    // name is logged but still taken.
    if (name == nullptr || safe != name)
        g_Console.Printf("CSavedWorldState::[World name made safe as '%s']", safe.c_str());
    g_CurrentWorldName = safe;
}

const std::string& GetCurrentWorldName()
{
    return g_CurrentWorldName;
}

std::string GetWorldStatePath()
{
    // For example, the starting name "City" gives data\maps\City.xml.
    return "data\\maps\\" + g_CurrentWorldName + ".xml";
}

void ClearWorldStateEntities(SavedWorldState* state)
{
    state->Entities.clear();
    // The timestamp is reset together with the list, so an emptied record never carries the time
    // of entities it no longer holds.
    state->Timestamp = 0.0f;
}

namespace
{
    void SetFileName(SavedWorldFileBlock* block, const std::string& name)
    {
        block->FileName = name;
        // A new name always zeroes the digest text, so a digest never stays attached to a
        // different file; SaveWorldState computes it again before writing.
        std::memset(block->FileMD5, 0, sizeof(block->FileMD5));
    }

    WorldStateEntity CaptureEntity(int32_t slot, const CBaseEntity* entity)
    {
        WorldStateEntity entry;
        // Slot and type are narrowed to 16 bits, and the orientation matrix is stored as a
        // quaternion that PlaceEntity turns back into a matrix.
        entry.Slot = static_cast<int16_t>(slot);
        entry.Type = static_cast<uint16_t>(entity->m_Type);
        entry.Position = entity->m_vPosition;
        D3DXQuaternionRotationMatrix(&entry.Rotation, &entity->m_matOrientation);
        entry.Team = entity->m_Team;
        return entry;
    }
}

void CaptureWorldState(const char* name, const char* gameplayFile, SavedWorldState* state, float timestamp)
{
    if (state == nullptr)
        return;
    // A null name becomes empty. The binary file name comes from the sanitised StateName, so
    // "Docks" gives data\maps\Docks.bin.
    state->StateName = name != nullptr ? name : "";
    SetFileName(&state->EntityDescriptionFile, "data\\EntityDescriptions.xml");
    SetFileName(&state->BinaryWorldFile, "data\\maps\\" + SanitiseWorldName(state->StateName.c_str()) + ".bin");
    SetFileName(&state->GameplayDefinitionFile, gameplayFile != nullptr ? gameplayFile : "");
    // Without a capture service, the record keeps whatever settings it already held.
    if (g_SavedWorldApplyServices.m_pfnCaptureWorldSettings != nullptr)
        g_SavedWorldApplyServices.m_pfnCaptureWorldSettings(state);
    else
        g_Console.Printf("CSavedWorldState::[No world settings to capture; the record keeps its own]");
    // Control is stored as the entity's m_ID, or -1 when nothing is controlled.
    state->ControlledEntityIndex = g_pControlledEntity != nullptr ? g_pControlledEntity->m_ID : -1;
    // The list is cleared before the new timestamp is set, because clearing zeroes the timestamp.
    ClearWorldStateEntities(state);
    state->Timestamp = timestamp;
    // Slots are walked in ascending order, so the list comes out sorted by slot. Null slots and
    // negative types are left out.
    for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        if (g_pEntities[slot] != nullptr && g_pEntities[slot]->m_Type >= 0)
            state->Entities.push_back(CaptureEntity(slot, g_pEntities[slot]));
}

namespace
{
    void PlaceEntity(const WorldStateEntity& entry)
    {
        // The quaternion becomes a matrix again, and AddEntity is asked for the saved slot; a null
        // result is logged and the team is not set.
        D3DXMATRIX rotation;
        D3DXMatrixRotationQuaternion(&rotation, &entry.Rotation);
        CBaseEntity* entity = AddEntity(false, entry.Type, entry.Position.x, entry.Position.y, entry.Position.z, true,
                                        entry.Slot, rotation);
        if (entity == nullptr)
        {
            g_Console.Printf("CSavedWorldState::[Entity of type %d in slot %d was not placed]", entry.Type, entry.Slot);
            return;
        }
        entity->m_Team = entry.Team;
    }

    void TakeControl(int32_t slot)
    {
        // -1 means nothing to control and passes silently. Any other value outside the table, or
        // naming an empty slot, is logged and leaves g_pControlledEntity unchanged.
        if (slot == -1)
            return;
        if (slot < 0 || slot >= kMaxEntities || g_pEntities[slot] == nullptr)
        {
            g_Console.Printf("CSavedWorldState::[No entity in slot %d to control]", slot);
            return;
        }
        g_pControlledEntity = g_pEntities[slot];
    }

    // Calls the service only if it is set; a null one is logged with its step name, so a partial
    // table still runs the other steps.
    template <typename Function, typename... Args>
    void CallService(Function function, const char* step, Args... args)
    {
        if (function == nullptr)
        {
            g_Console.Printf("CSavedWorldState::[No service for '%s'; step skipped]", step);
            return;
        }
        function(args...);
    }
}

// The record arrives by value, so a service that changes the global record does not change the
// list being placed.
void ApplyWorldState(CGameEngine* engine, SavedWorldState state)
{
    const SavedWorldApplyServices& services = g_SavedWorldApplyServices;
    // The table is emptied first, so the saved entities are placed into an empty table.
    RemoveAllEntities();
    g_Console.Printf("Applying World State: %d Entities", static_cast<int>(state.Entities.size()));
    // Settings are applied before any entity is placed. Control is taken only after all entities
    // are placed, so the controlled slot is already filled.
    CallService(services.m_pfnSetWorldSettings, "world settings", static_cast<const SavedWorldState&>(state));
    for (const WorldStateEntity& entry : state.Entities)
        PlaceEntity(entry);
    TakeControl(state.ControlledEntityIndex);
    CallService(services.m_pfnResetPhysicsWorld, "physics reset");
    CallService(services.m_pfnRebuildWater, "water");
    CallService(services.m_pfnApplyWeather, "weather", engine);
    CallService(services.m_pfnGenerateCityMarkers, "city markers");
    // A missing editor query counts as not being the editor, so the windows are closed.
    const bool editor = services.m_pfnIsWorldEditor != nullptr && services.m_pfnIsWorldEditor();
    if (!editor)
        CallService(services.m_pfnCloseAllWindows, "close windows");
}
