/*
 * Keeps the world trigger list in one function-local vector; callers build records with
 * InitWorldTrigger, append copies, then read, erase or clear them by index, with every index check
 * going through GetWorldTrigger.
 */
#include "world/WorldTriggers.h"

#include "engine/Console.h"


namespace
{
    std::vector<WorldTrigger>& Triggers()
    {
        static std::vector<WorldTrigger> triggers;
        return triggers;
    }
}

WorldTrigger InitWorldTrigger(const char* name, const D3DXMATRIX& transform, const D3DXVECTOR3& extents)
{
    WorldTrigger trigger;
    trigger.m_Transform = transform;
    trigger.m_Extents = extents;
    if (name != nullptr)
        trigger.m_Name = name;
    return trigger;
}

void AddWorldTrigger(const WorldTrigger& trigger)
{
    Triggers().push_back(trigger);
}

int32_t GetWorldTriggerCount()
{
    return static_cast<int32_t>(Triggers().size());
}

WorldTrigger* GetWorldTrigger(int32_t index)
{
    if (index < 0 || index >= GetWorldTriggerCount())
    {
        g_Console.Printf("CWorldTriggers::[No world trigger %d]", index);
        return nullptr;
    }
    // The pointer goes stale after a later add, erase or clear, since the vector may reallocate or
    // shift.
    return &Triggers()[index];
}

bool EraseWorldTrigger(int32_t index)
{
    if (GetWorldTrigger(index) == nullptr)
        return false;
    // Later records move down one: erasing index 1 of three makes the old index 2 become 1.
    Triggers().erase(Triggers().begin() + index);
    return true;
}

void ClearWorldTriggers()
{
    Triggers().clear();
}
