// ui/GameHUDServices.h
//
// What the in-game HUD asks of the game around it. The HUD's passes (the
// marker and image pass, the labels over the world, the text pass, the
// scoreboard and the help cards) draw the world's state and hand the
// controlled unit its own HUD passes, but the GUI sits beside the world,
// the entities and the client, not above them, so it reads them through
// this table. The program fills it (program/GameHooksHUD.cpp); a test
// assigns a table of its own and puts kGameHUDServices back when it ends.
//
// Records crossing the table are copies: names are cut to their buffers and
// drawn as data, never as format text.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct IDirect3DTexture9;
struct RenderStatistics;

const int kScoreboardSlots = 64;
const int kHUDNameLength = 32;
const uint8_t kNoTeam = 255;

// One slot of the client's player table.
struct ScoreboardRow
{
    uint8_t  present;
    char     name[kHUDNameLength];
    int16_t  kills;
    int16_t  deaths;
    int32_t  xp;
    int16_t  ping;       // ms
    uint8_t  fps;
    uint8_t  spectator;
};

// What a unit's label reads from its entity.
struct UnitLabelSource
{
    char        name[kHUDNameLength];
    uint8_t     team;          // 255 none
    uint8_t     ownerSlot;     // 0..63 a player's slot
    int32_t     aiState;       // 6 dead
    double      diedMs;
    int32_t     hitPoints;
    int32_t     unitClass;     // 2 human
    int32_t     item;          // the current inventory row's item; 10 the empty hand, 11..19 weapons
    int32_t     clip;          // ammunition in the weapon
    int32_t     spare;
    int32_t     avatarSlot;    // the player slot whose avatar entity this unit is, -1 none
};

// What a building's label reads.
struct BuildingLabelSource
{
    int32_t     type;          // 3 control point, 41 pillbox, 52 warehouse
    D3DXVECTOR3 position;
    float       share;         // positive towards "Legion", negative towards "Rebel"
};

// The controlled robot's dashboard record.
struct RobotDashboard
{
    uint8_t alive;
    uint8_t hud;
    uint8_t damaged;
    double  diedMs;
    float   armour;      // per cent
    float   energy;      // per cent
    float   speed;
    float   rpm;
    int32_t gear;        // negative: reverse
};

struct GameHUDServices
{
    // The game's flow.
    bool (*m_pfnIsConnected)();
    bool (*m_pfnIsRoundEnded)();
    bool (*m_pfnIsGameScreen)();            // the start-game or round-over screen is up
    bool (*m_pfnIsWarRoomView)();
    bool (*m_pfnIsCinematic)();
    bool (*m_pfnIsSpectating)();
    bool (*m_pfnIsIndoorLevel)();
    bool (*m_pfnIsArenaLevel)();
    // The controlled unit and the hand-off of its own HUD passes.
    bool (*m_pfnHasControlledUnit)();
    bool (*m_pfnIsControlledUnitDead)();
    void (*m_pfnRenderControlledUnitHUD)(uint8_t pass);
    // Overlays owned by the strategy view, the shop and the gangs.
    void (*m_pfnUpdateRadialMenu)(uint8_t pass);
    bool (*m_pfnIsRadialMenuOpen)();
    void (*m_pfnDrawSpectatorHud)(uint8_t pass);
    void (*m_pfnRenderShopOverlay)();
    void (*m_pfnRenderGangHUD)(int value);
    // The cursor's picks, the entities' label records and the view.
    int32_t (*m_pfnUnitUnderCursor)();       // slot, -1 none
    int32_t (*m_pfnBuildingUnderCursor)();   // slot, -1 none
    bool (*m_pfnGetUnitLabel)(int32_t slot, UnitLabelSource* out);
    bool (*m_pfnGetBuildingLabel)(int32_t slot, BuildingLabelSource* out);
    bool (*m_pfnInFrontOfCamera)(const D3DXVECTOR3& world);
    void (*m_pfnProject)(const D3DXVECTOR3& world, D3DXVECTOR3* screen);
    // The weapon of an item 11..19: its name and whether it uses ammunition.
    bool (*m_pfnWeaponRow)(int32_t row, const char** name, bool* usesAmmo);
    // The local player.
    int32_t (*m_pfnLocalTeam)();
    int32_t (*m_pfnLocalSlot)();
    int32_t (*m_pfnGameMode)();              // 1 Bank Heist, 2 Gang War
    const char* (*m_pfnLocalName)();
    int32_t (*m_pfnLocalXP)();
    const char* (*m_pfnRankName)(int32_t xp);
    int32_t (*m_pfnOfflineXP)();
    // The clock and the round.
    void (*m_pfnGetClock)(int32_t* hour, int32_t* minute, double* changedMs);
    double (*m_pfnRoundStartMs)();
    double (*m_pfnRoundEndMs)();
    int32_t (*m_pfnTeamPoints)(int32_t team);
    // The client's players.
    bool (*m_pfnGetPlayerRow)(int32_t slot, ScoreboardRow* out);
    const char* (*m_pfnServerName)();
    IDirect3DTexture9* (*m_pfnPlayerAvatar)(int32_t slot, D3DXVECTOR2* size);
    // A player's name tag point (its avatar entity's, else extrapolated)
    // and that avatar entity's slot (-1 none); false for an absent slot.
    bool (*m_pfnPlayerTagPoint)(int32_t slot, D3DXVECTOR3* point, int32_t* avatarEntity);
    // The robot, the keys and pads.
    bool (*m_pfnGetControlledRobot)(RobotDashboard* out);
    double (*m_pfnRespawnDelayMs)();
    bool (*m_pfnIsCommandKeyHeld)();
    bool (*m_pfnIsRightButtonHeld)();
    bool (*m_pfnIsPadConnected)();
    // The help cards: their keys, the headset, the beep and the pictures.
    bool (*m_pfnIsHelpKeyHeld)(bool next);
    bool (*m_pfnIsHeadsetInUse)();
    void (*m_pfnPlayCue)(const char* name);
    IDirect3DTexture9* (*m_pfnLoadHelpCard)(const char* path);
    // The renderers' counters for the statistics panel.
    void (*m_pfnGetRenderStatistics)(RenderStatistics* out);
};

extern GameHUDServices g_GameHUDServices;
extern const GameHUDServices kGameHUDServices;
