// world/WorldRulesServices.h
//
// What the world rules (the world update, the rounds, the seats, the control
// modes and the strategy orders) ask of the world around them: the network
// connection and the requests that go to the server while connected, the
// sound cues that answer the player, the statistics of offline rounds, the
// repopulation of the city for the next round, the building ray of the exit
// test, the unit under the cursor and the sun.
//
// The program's answers are kGameWorldRulesServices (program/
// GameHooksWorldRules.cpp). Some of them stand in
// for owners not built yet and say so in their comment: they record their
// call in the call journal and give the neutral answer. A test that wants
// other answers assigns a table of its own to g_WorldRulesServices and puts
// kGameWorldRulesServices back when it ends.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct WorldRulesServices
{
    bool    (*m_pfnIsConnected)();                          // a client connected to a server
    void    (*m_pfnPlayCue)(const char* name);
    void    (*m_pfnPlayEnterVehicleCue)(int32_t type, const D3DXVECTOR3& position);
    void    (*m_pfnPlayVoiceOver)(int32_t team);            // the order acknowledgement of a team
    void    (*m_pfnStopMusic)();                            // stops and releases the current music cue
    void    (*m_pfnPlayMusicTrack)(int32_t track);
    void    (*m_pfnCountOfflineGame)(int32_t mode, bool won);       // the platform's statistics
    void    (*m_pfnSendEntityControlRequest)(int32_t slot);         // asks the server for direct control
    int32_t (*m_pfnGetLocalAvatarSlot)();                   // the local player's soldier online, -1 none
    bool    (*m_pfnRayHitsBuilding)(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
    int32_t (*m_pfnGetCursorUnit)();                        // the unit under the cursor, -1 none
    bool    (*m_pfnIsAlliedTeam)(uint8_t side);             // the strategy view's side test
    void    (*m_pfnRepopulateWorld)();                      // places the city's entities for the next round
    void    (*m_pfnClearMarks)();                           // tyre tracks, explosion marks and decals
    D3DXVECTOR3 (*m_pfnGetSunDirection)();                  // towards the sun
    void    (*m_pfnUpdateSkyLightingColors)();
};

extern WorldRulesServices       g_WorldRulesServices;
extern const WorldRulesServices kGameWorldRulesServices;
