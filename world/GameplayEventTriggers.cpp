/*
 * Builds the list of gameplay event triggers that are later turned into interactions. The list is
 * always rebuilt whole, in this order: clear it; add a box around each "*trigger" group in the
 * models of physics-type-0 entities; add one box per world trigger; then reset the campaign's
 * triggers. Model boxes therefore take the lower indices. BuildInteractionFromTrigger copies one
 * trigger into an interaction and stamps its last use.
 */
#include "world/GameplayEventTriggers.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/WorldTriggers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>


// A default trigger is a unit cube at the origin with no type, no source entity and no flags.
// World triggers replace the box, and model triggers set the translation row and half extents.
GameplayEventTrigger::GameplayEventTrigger()
    : m_Type(-1),
      m_Value(-1),
      m_LastUsed(0.0),
      m_SourceEntity(-1),
      m_Text{},
      m_Flags(0)
{
    m_Box.transform(0, 0) = m_Box.transform(1, 1) = m_Box.transform(2, 2) = m_Box.transform(3, 3) = 1.0f;
    m_Box.halfExtents = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
}

GameplayEventTriggerList::GameplayEventTriggerList()
{
}

GameplayEventTriggerList::~GameplayEventTriggerList()
{
    ClearGameplayEventTriggers();
}

namespace
{
    // Longer names are cut to kGameplayTextLength - 1 characters.
    void CopyText(char* text, const char* source)
    {
        std::snprintf(text, kGameplayTextLength, "%s", source);
    }

    // The "#" test comes first, so a group named "door#2*trigger" becomes a tooltip rather than a
    // door.
    int32_t ModelTriggerType(const char* name)
    {
        if (std::strstr(name, "#") != nullptr)
            return kGameplayEventToolTip;
        if (std::strstr(name, "door") != nullptr)
            return kGameplayEventOpenDoor;
        return -1;
    }

    // The group's corners turned by the entity; false when it has no vertex.
    bool GroupBounds(CMS3DXModel* model, const MS3DXGroup& group, const D3DXMATRIX& orientation, D3DXVECTOR3* low,
                     D3DXVECTOR3* high)
    {
        *low = D3DXVECTOR3(99999.0f, 99999.0f, 99999.0f);
        *high = D3DXVECTOR3(-99999.0f, -99999.0f, -99999.0f);
        bool any = false;
        for (uint16_t t : group.triangleIndices)
        {
            if (t >= model->m_Triangles.size())
                continue;
            for (uint16_t v : model->m_Triangles[t].vertexIndices)
            {
                if (v >= model->m_Vertices.size())
                    continue;
                const float* at = model->m_Vertices[v].position;
                D3DXVECTOR3 p(at[0], at[1], at[2]);
                D3DXVec3TransformCoord(&p, &p, &orientation);
                *low = D3DXVECTOR3(std::min(low->x, p.x), std::min(low->y, p.y), std::min(low->z, p.z));
                *high = D3DXVECTOR3(std::max(high->x, p.x), std::max(high->y, p.y), std::max(high->z, p.z));
                any = true;
            }
        }
        return any;
    }

    // Scale applies to the turned corners but not to the entity position, which is added
    // afterwards. For example, with scale 0.225, low (-2, 0, -4) and high (2, 6, 4) become a
    // centre offset of (0, 0.675, 0) and half extents of (0.45, 0.675, 0.9).
    void AddModelTrigger(int32_t slot, const CBaseEntity* entity, CMS3DXModel* model, const MS3DXGroup& group, float scale)
    {
        D3DXVECTOR3 low, high;
        if (!GroupBounds(model, group, entity->m_matOrientation, &low, &high))
        {
            g_Console.Printf("CGameplayEventTriggers::[Trigger group '%s' has no triangles; skipped]", group.name);
            return;
        }
        low *= scale;
        high *= scale;
        GameplayEventTrigger trigger;
        // Row 3 holds the box's translation.
        trigger.m_Box.transform(3, 0) = (low.x + high.x) * 0.5f + entity->m_vPosition.x;
        trigger.m_Box.transform(3, 1) = (low.y + high.y) * 0.5f + entity->m_vPosition.y;
        trigger.m_Box.transform(3, 2) = (low.z + high.z) * 0.5f + entity->m_vPosition.z;
        trigger.m_Box.halfExtents = (high - low) * 0.5f;
        trigger.m_SourceEntity = slot;
        trigger.m_Type = ModelTriggerType(group.name);
        CopyText(trigger.m_Text, group.name);
        g_GameplayEventTriggers.m_Triggers.push_back(trigger);
        // The count minus one is the index the new trigger got.
        g_Console.Printf("            ADDED gameplay event trigger '%s' #%d (type %d): min(%f %f %f) max(%f %f %f)",
                         group.name, GetGameplayEventTriggerCount() - 1, trigger.m_Type, low.x, low.y, low.z, high.x,
                         high.y, high.z);
    }

    void AddModelTriggers(int32_t slot, const CBaseEntity* entity)
    {
        const int32_t type = entity->m_Type;
        if (type < 0 || type >= kMaxEntityModels || pEntityModels[type][0] == nullptr ||
            pEntityModels[type][0]->m_pModel == nullptr)
        {
            g_Console.Printf("CGameplayEventTriggers::[Building in slot %d has no model of type %d; skipped]", slot, type);
            return;
        }
        CMS3DXModel* model = pEntityModels[type][0]->m_pModel;
        // One of two fixed scales is chosen by the physics type that the model reports.
        const float scale = GetEntityPhysicsTypeFromModel(type, slot) == 2 ? 0.405f : 0.225f;
        for (const MS3DXGroup& group : model->m_Groups)
        {
            // The name is bounded by its array size, so a name without a terminator is still read
            // safely.
            const std::string name(group.name, strnlen(group.name, sizeof(group.name)));
            if (name.find("*trigger") != std::string::npos)
                AddModelTrigger(slot, entity, model, group, scale);
        }
    }

    // Both entity tests are substring matches, so one definition can carry several flags.
    uint8_t FlagsOf(const TriggerDefinition& definition)
    {
        uint8_t flags = 0;
        if (definition.m_CanOnlyBeTriggeredByEntity.find("PLAYER_CONTROLLER") != std::string::npos)
            flags |= kTriggerPlayerController;
        if (definition.m_CanOnlyBeTriggeredByEntity.find("ALL") != std::string::npos)
            flags |= kTriggerAll;
        if (definition.m_BlocksNextTriggers)
            flags |= kTriggerBlocksNext;
        return flags;
    }

    void AddWorldTriggerRecord(const WorldTrigger& world)
    {
        GameplayEventTrigger trigger;
        trigger.m_Box = OrientedBox(world.m_Transform, world.m_Extents);
        trigger.m_Type = kGameplayEventObjectiveComplete;
        CopyText(trigger.m_Text, world.m_Name.c_str());
        TriggerRef ref;
        // A world trigger with no campaign definition is still added, but with no flags and the
        // default definition.
        if (FindTriggerDefinition(world.m_Name.c_str(), &g_Campaign, &ref))
        {
            trigger.m_Definition = ref;
            trigger.m_Flags = FlagsOf(*ResolveTriggerRef(ref));
            // Printed before the push, so the count is the new trigger's index.
            g_Console.Printf("            ADDED gameplay event trigger '%s' #%d (Flags = %d)", trigger.m_Text,
                             GetGameplayEventTriggerCount(), trigger.m_Flags);
        }
        g_GameplayEventTriggers.m_Triggers.push_back(trigger);
    }
}

void AddGameplayEventTriggers(CGameEngine* /*engine*/)
{
    g_Console.Printf("Removing all event triggers from the world!");
    // Clearing first keeps a second call from duplicating every trigger.
    ClearGameplayEventTriggers();
    g_Console.Printf("Adding all event triggers to the world from models...");
    for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        if (g_pEntities[slot] != nullptr && g_pEntities[slot]->GetPhysicsType() == 0)
            AddModelTriggers(slot, g_pEntities[slot]);
    g_Console.Printf("Adding all (%d) event triggers to the world from gameplay triggers embeded in world state...",
                     GetWorldTriggerCount());
    for (int32_t i = 0; i < GetWorldTriggerCount(); ++i)
        AddWorldTriggerRecord(*GetWorldTrigger(i));
    ResetCampaignTriggers(&g_Campaign);
}

int32_t GetGameplayEventTriggerCount()
{
    return static_cast<int32_t>(g_GameplayEventTriggers.m_Triggers.size());
}

// Out-of-range indices give null. Clearing or rebuilding the list invalidates the returned
// pointer.
GameplayEventTrigger* GetGameplayEventTrigger(int32_t index)
{
    if (index < 0 || index >= GetGameplayEventTriggerCount())
        return nullptr;
    return &g_GameplayEventTriggers.m_Triggers[index];
}

// Both pointers must be non-null. The whole text buffer is copied, including bytes past the
// terminator, and the result is always true.
bool BuildInteractionFromTrigger(GameplayEventTrigger* trigger, GameplayInteraction* interaction)
{
    trigger->m_LastUsed = GetTimerTime();
    interaction->m_Type = trigger->m_Type;
    interaction->m_Value = trigger->m_Value;
    interaction->m_Definition = trigger->m_Definition;
    interaction->m_Flags = trigger->m_Flags;
    interaction->m_Target = trigger->m_SourceEntity;
    std::memcpy(interaction->m_Text, trigger->m_Text, kGameplayTextLength);
    return true;
}

void ClearGameplayEventTriggers()
{
    g_GameplayEventTriggers.m_Triggers.clear();
}
