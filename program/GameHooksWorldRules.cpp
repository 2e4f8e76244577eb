// The program's answers to what the world rules ask of the world around
// them (world/WorldRulesServices.h).
#include "render/DecalPool.h"
#include "render/TireTracks.h"
#include "render/WorldSprites.h"
#include "world/WorldRulesServices.h"

#include "city/StreetNodes.h"
#include "net/Steamworks.h"
#include "engine/GameEngine.h"
#include "entities/EntityModels.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "terrain/SkyClock.h"
#include "world/GameplayEvents.h"
#include "world/SavedWorldState.h"
#include "world/WorldPicking.h"
#include "ui/WorldLabels.h"

namespace
{
    bool IsClientConnected()
    {
        return kGameEntityWorldServices.m_pfnIsConnected();
    }

    void PlayCue(const char* name)
    {
        g_Engine.m_XAudio.PlayCue(name);
    }

    // The sound engine plays the vehicle's cue without a place of its own.
    void PlayEnterVehicleCue(int32_t type, const D3DXVECTOR3& /*position*/)
    {
        g_Engine.m_XAudio.PlayEnterVehicleCue(type);
    }

    void PlayVoiceOver(int32_t team)
    {
        if (team >= 0)
            g_Engine.m_XAudio.PlayVoiceOver(team);
    }

    void StopMusic()
    {
        g_Engine.m_XAudio.StopMusic();
    }

    void PlayMusicTrack(int32_t track)
    {
        g_Engine.m_XAudio.PlayMusicTrack(track);
    }

    // An offline round's end in the platform's statistics.
    void CountOfflineGame(int32_t mode, bool won)
    {
        if (won)
            CSteamworks::CountOfflineGameWon(mode);
        else
            CSteamworks::CountOfflineGameLost(mode);
    }

    void SendEntityControlRequest(int32_t slot)
    {
        g_Client.SendEntityControlRequest(slot);
    }

    // The client's player names tell which soldier is the local player's.
    int32_t LocalAvatarSlot()
    {
        return g_Client.GetLocalAvatarEntity();
    }

    // A building between the two points (the exit door's test).
    bool RayHitsBuilding(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
    {
        RayCastFlags flags = {};
        flags.m_bBuildings = true;
        const D3DXVECTOR3 hit = RayCastWorld(from, to, -1, flags, nullptr, nullptr);
        return hit.x != kPickNoPoint;
    }

    int32_t CursorUnit()
    {
        return g_CursorPick.m_Unit;
    }

    bool AlliedTeam(uint8_t side) { return IsAlliedTeam(side); }

    void RepopulateWorld()
    {
        PlaceCityEntities(g_SavedWorldState);
        ClearCityNodeFlags();
    }

    // A new world starts without the old one's tracks, marks and decals.
    void ClearMarksWaitingForDecals()
    {
        ClearTireTracks(g_TireTrackPool);
        ClearExplosionMarks();
        ClearDecalPool();
    }

    // The sky clock keeps the sun; the sky dome's frame moves it.
    D3DXVECTOR3 SunDirection()
    {
        return g_SkyClock.GetSunDirection(1.0f);
    }

    void UpdateSkyLighting()
    {
        g_Engine.UpdateSkyLightingColors();
    }
}

const WorldRulesServices kGameWorldRulesServices = {
    &IsClientConnected,
    &PlayCue,
    &PlayEnterVehicleCue,
    &PlayVoiceOver,
    &StopMusic,
    &PlayMusicTrack,
    &CountOfflineGame,
    &SendEntityControlRequest,
    &LocalAvatarSlot,
    &RayHitsBuilding,
    &CursorUnit,
    &AlliedTeam,
    &RepopulateWorld,
    &ClearMarksWaitingForDecals,
    &SunDirection,
    &UpdateSkyLighting,
};

WorldRulesServices g_WorldRulesServices = kGameWorldRulesServices;
