// city/TrafficServices.h
//
// What the traffic manager asks of the world above the city: the client's
// connection, the dedicated-server flag, the game mode of the rounds, and the
// entity table (read a slot, spawn, remove, and mark an entity as traffic).
// The city sits below the world and the entities, so it reaches them through
// this table of functions, which the program fills in at start-up
// (program/GameHooksTraffic.cpp). Tests replace single entries (a connected
// client, a full table) and put the program's table back.
//
// Every entry must be set; the traffic code checks none of them for null.
// Main thread only.
#pragma once

#include <cstdint>

// What the traffic reads of one live entity.
struct TrafficEntity
{
    int32_t type;
    float   x;
    float   y;
    float   z;
    bool    traffic;      // the traffic manager owns it
    bool    controlled;   // the player's controlled entity
    bool    seated;       // listed in the seat table
};

struct TrafficServices
{
    bool (*m_pfnIsConnected)();
    bool (*m_pfnIsDedicatedServer)();
    // False for an empty slot, a slot outside the table and a dead entity.
    bool (*m_pfnGetEntity)(int32_t slot, TrafficEntity* out);
    void (*m_pfnRemoveEntity)(int32_t slot);
    // The type's model size (its vertical extent, model units); false when
    // the type has no model.
    bool (*m_pfnGetModelSize)(int32_t type, float* size);
    // A networked entity of the type at the point, of the team (255 none):
    // its slot, or -1 when none was made (a full table, a bad type).
    int32_t (*m_pfnSpawnEntity)(int32_t type, float x, float y, float z, uint8_t team);
    void (*m_pfnSetHeading)(int32_t slot, float degrees);
    // Marks the entity as the traffic manager's, following the street node.
    void (*m_pfnSetTrafficNode)(int32_t slot, int32_t node);
    void (*m_pfnGiveWeapon)(int32_t slot, int32_t weapon);
    // Sets the player's controlled entity, when there is one, as the
    // entity's locked target.
    void (*m_pfnTargetPlayer)(int32_t slot);
    // The game mode of the rounds (TrafficGameMode names the ones the
    // traffic treats apart).
    int32_t (*m_pfnGetGameplayMode)();
};

extern TrafficServices       g_TrafficServices;
extern const TrafficServices kGameTrafficServices;   // what the program fills in
