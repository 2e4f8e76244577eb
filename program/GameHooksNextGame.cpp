// The program's answers to what the next-game screen and the game's start
// ask of the world, the camera, the weather and the client.
#include "ui/NextGameScreen.h"

#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "render/Camera.h"
#include "render/ViewState.h"
#include "ui/Scoreboard.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/Weather.h"

namespace
{
    // DirectInput sets the high bit of a key's state byte while the key is held, so IsEnterDown
    // tests only that bit.
    const uint8_t kKeyHeld = 0x80;
    // The camera goes to this fixed height and this x offset from the headquarters entity, keeping
    // its z: a base at (100, 20, 300) puts the camera at (120, 1533.5, 300).
    const float   kGangCameraHeight = 1533.5f;
    const float   kGangCameraOffsetX = 20.0f;

    // Each reader below fetches the global on every call; nothing is cached.
    int GameMode() { return g_CurrentGameplayMode; }
    bool IsRoundEnded() { return g_Engine.m_RoundOver; }
    double RoundEndTime() { return g_RoundEndTime; }
    const char* OutcomeText() { return g_OutcomeText; }
    // Null while the client is not connected, so the screen gets no name offline.
    const char* ServerName() { return g_Client.IsConnected() ? g_Client.m_ServerName : nullptr; }
    void SetWeather(int type) { SetDynamicWeather(type); }
    const char* WeatherName(int type) { return GetWeatherTypeName(type); }

    void GetClock(int* hour, int* minute)
    {
        *hour = g_GameWorld.m_Hour;
        *minute = g_GameWorld.m_Minute;
    }

    // The minute always becomes 0, and both stamps take the timer's time after the clock is set.
    void SetClockByHand(int hour)
    {
        g_GameWorld.SetClock(hour, 0);
        g_LastManualClockChange = GetTimerTime();
        g_LastTransitionStepTime = GetTimerTime();
    }

    const char* EntityName(int type) { return GetTextNameFromEntityEnum(type); }
    bool IsEnterDown() { return (g_Engine.m_DirectInput.m_KeyState[DIK_RETURN] & kKeyHeld) != 0; }
    bool IsPadButtonDown(uint16_t mask) { return g_Engine.m_DirectInput.IsPadButtonDown(mask); }

    // Leaves spectating, takes the team, clears the game-over flag and calls NoteGameStart before
    // the round's start time is stamped.
    void EnterRound(int team)
    {
        g_Engine.m_bSpectating = false;
        g_LocalTeam = team;
        g_GameOverFlag = 0;
        NoteGameStart();
        g_RoundStartTime = GetTimerTime();
    }

    bool PlaceCameraAtGangBase(int gang)
    {
        // An out-of-range gang, a headquarters slot outside the entity table or an empty slot
        // returns false and leaves the camera as it was.
        if (gang < 0 || gang >= kGangTeams)
            return false;
        const int slot = g_GangHeadquarters[gang];
        if (slot < 0 || slot >= kMaxEntities || !g_pEntities[slot])
            return false;
        const D3DXVECTOR3& base = g_pEntities[slot]->m_vPosition;
        g_GlobalCamera.m_vPosition = D3DXVECTOR3(base.x + kGangCameraOffsetX, kGangCameraHeight, base.z);
        g_GlobalCamera.m_vAngles = D3DXVECTOR3(0.0f, 45.0f, 0.0f);
        g_GlobalCamera.ApplyToView();
        return true;
    }

    // The join request goes out only while connected (the client drops it
    // otherwise); the player then takes control of the soldier it brings.
    void RequestJoin(int characterModel)
    {
        UpdateEntityCameraDistances();
        // The character model is narrowed to 16 bits for the request.
        g_Client.SendJoinGameWorldRequest(static_cast<int16_t>(characterModel));
        if (g_Client.IsConnected())
            g_PendingControl = 1;   // the soldier the server spawns becomes the controlled entity
    }
}

// Filled by position, so each pointer must sit in the order of NextGameServices' fields;
// ResetDefaultView and RenderRoundInfoPanel go in directly.
constexpr NextGameServices kGameNextGameServices = {
    &GameMode, &IsRoundEnded, &RoundEndTime, &OutcomeText, &ServerName, &ResetDefaultView, &RenderRoundInfoPanel,
    &SetWeather, &WeatherName, &GetClock, &SetClockByHand, &EntityName, &IsEnterDown, &IsPadButtonDown,
    &EnterRound, &PlaceCameraAtGangBase, &RequestJoin,
};
// constinit fixes the value at compile time, so the table holds before any initialiser runs, and
// being non-const it can be reassigned at run time.
constinit NextGameServices g_NextGameServices = kGameNextGameServices;
