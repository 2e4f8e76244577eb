#include "engine/Console.h"
#include "entities/EntityTable.h"

#include "engine/CallJournal.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "models/D3DSkinnedMesh.h"
#include "world/ControlModes.h"

#include <cstdio>

CBaseEntity*   g_pEntities[kMaxEntities];
NetEntityState g_EntityStates[kMaxEntities];

namespace
{
    const char kInvalidTypeName[] = "_ERROR_INVALID_STRING_";

    bool IsListedType(int32_t type)
    {
        return type >= 0 && type < static_cast<int32_t>(g_EntityDescriptions.size());
    }
}

void ClearEntityTables()
{
    for (CBaseEntity*& entity : g_pEntities)
        entity = nullptr;
    for (auto& levels : pEntityModels)
        levels[0] = levels[1] = nullptr;
    g_pControlledEntity = nullptr;
}

void InitEntityTables()
{
    RecordCall("InitEntityTables");
}

void UpdateAllEntities()
{
    RecordCall("UpdateAllEntities");
}

void RemoveAllEntities()
{
    RecordCall("RemoveAllEntities");
}

CBaseEntity* SpawnTeamEntity(int32_t /*slot*/, int32_t /*type*/, float /*x*/, float /*y*/, float /*z*/,
                             uint8_t /*team*/, bool /*keepPlacement*/)
{
    RecordCall("SpawnTeamEntity");
    return nullptr;
}

int32_t CountEntities()
{
    int32_t count = 0;
    for (CBaseEntity* entity : g_pEntities)
    {
        if (entity != nullptr)
            ++count;
    }
    return count;
}

int32_t GetEntityPhysicsTypeFromModel(int32_t type, int32_t entity)
{
    if (!IsListedType(type) || type >= kMaxEntityTypes)
    {
        g_Console.Printf("Invalid entity type %d (%d) in GetEntityPhysicsTypeFromModel()!", type,
                                  entity);
        return 0;
    }
    return g_EntityDescriptions[type].PhysicsType;
}

// The invalid answer comes from one static buffer, as every caller expects.
const char* GetTextNameFromEntityEnum(int32_t type)
{
    static char invalid[sizeof(kInvalidTypeName)];
    if (!IsListedType(type))
    {
        g_Console.Printf("Invalid entity type %d in GetTextNameFromEntityEnum()!", type);
        snprintf(invalid, sizeof(invalid), "%s", kInvalidTypeName);
        return invalid;
    }
    return g_EntityDescriptions[type].Description.c_str();
}

// Types 185, 186 and 187 have scales of their own; the distance is that of
// the root of the attachment chain.
bool IsEntityBeyondDetailRange(int32_t slot, float scale, bool force)
{
    if (slot < 0 || slot >= kMaxEntities || g_pEntities[slot] == nullptr)
        return true;
    CBaseEntity* entity = g_pEntities[slot];
    if (entity->m_Type == 185)
        scale = 0.333f;
    else if (entity->m_Type == 186)
        scale = 0.15f;
    else if (entity->m_Type == 187)
        scale = 0.75f;
    const float distance = entity->m_pParent != nullptr ? entity->GetRootFloatProperty() : entity->m_CameraDistance;
    if (entity->m_Size * scale * 0.225f * 9.0f + 15.0f <= distance)
        return true;
    return force;
}
