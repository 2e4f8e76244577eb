// physics/PhysicsBodyOwner.cpp
#include "physics/PhysicsBodyOwner.h"

bool GetPhysicsBodyOwner(int slot, PhysicsBodyOwner* owner)
{
    if (owner == nullptr || slot < 0 || slot >= kPhysicsOwnerSlots || g_PhysicsOwnerServices.m_pfnGetOwner == nullptr)
        return false;
    return g_PhysicsOwnerServices.m_pfnGetOwner(slot, owner);
}
