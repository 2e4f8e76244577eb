// physics/PhysicsBodyOwner.cpp
#include "physics/PhysicsBodyOwner.h"

bool GetPhysicsBodyOwner(int slot, PhysicsBodyOwner* owner)
{
    if (owner == nullptr || slot < 0 || slot >= kPhysicsOwnerSlots || g_PhysicsOwnerServices.m_pfnGetOwner == nullptr)
        return false;
    return g_PhysicsOwnerServices.m_pfnGetOwner(slot, owner);
}

// Without the game (the physics' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit PhysicsOwnerServices g_PhysicsOwnerServices = {
    [](int, PhysicsBodyOwner*) { return false; }, [](int, btRigidBody*) {}, [](int, CVehicleInstance*) {},
    [](int, CCharacterBody*) {}, [](int, int) { return false; }, [](int) { return false; },
    [](int, btRigidBody*) { return false; }, [](int, float, float, float, float, int32_t) {},
    [](int) { return ""; },
};
