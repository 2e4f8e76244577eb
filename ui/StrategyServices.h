// ui/StrategyServices.h
//
// What the strategy view, the shop and the gang overlays ask of the world
// around them. The strategy view moves the shared camera, selects the
// entities of the player's team and hands a controlled unit its input; the
// shop charges and equips the controlled character or asks the server to;
// the gang overlays read the talking characters, the gang bases and the
// gang members. Those live in the entities, the world and the client, which
// sit beside the GUI, so the GUI reaches them through this table. The
// program fills it (program/GameHooksStrategy.cpp); a test assigns a table of
// its own and puts kStrategyServices back when it ends.
//
// Records crossing the table are copies; texts are cut to their buffers and
// drawn as data, never as format text.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct IDirect3DTexture9;

const int kStrategySlots = 1024;        // the entity table's slots
const int kSpeechLineLength = 128;

// What the selection reads of an occupied entity slot.
struct StrategyUnit
{
    int32_t     type;
    int32_t     physics;       // 0 building, 1 prop, 2 soldier, ...
    uint8_t     team;          // 255 none
    uint8_t     ownerSlot;     // the strategy side, 255 none
    int32_t     state;         // 6 dead
    bool        seated;
    bool        selected;
    int32_t     uniqueId;
    D3DXVECTOR3 position;
};

// The controlled character as the shop sees it.
struct ShopBuyer
{
    int32_t cash;
    int32_t health;
};

// A weapon row's shop description.
struct ShopWeaponInfo
{
    int32_t unlockLevel;     // as stored: the shop shows it plus one
    char    calibre[32];
    int32_t magazine;
};

// A soldier that may carry a speech bubble.
struct Talker
{
    int32_t     physics;
    bool        talking;
    bool        panicking;
    double      spokeMs;         // when its speech line was set
    float       distance;        // from the view
    int32_t     health;
    D3DXVECTOR3 head;            // the head bone's world position
    char        line[kSpeechLineLength];
};

// A soldier of a gang, for the gang member panel.
struct GangMember
{
    int32_t physics;
    int32_t gang;                // the gang byte (team)
    int32_t health;
    int32_t modelType;
    int32_t ownerPlayer;         // the network player whose character it is, -1 none
    uint8_t ownerSlot;
};

const int kGangBases = 7;

struct StrategyServices
{
    // The strategy view.
    bool (*m_pfnForwardControlledInput)();              // false, doing nothing, with no controlled unit
    void (*m_pfnClearFiringRecoil)();
    bool (*m_pfnIsCameraFlying)();                      // the shared camera's velocity is above 0.1
    void (*m_pfnTurnCamera)(float yawDegrees, float pitchDegrees);
    void (*m_pfnLowerCamera)(float units);              // the camera comes down by the units (up when negative)
    void (*m_pfnPlaceCamera)(float pitchDegrees);       // pitch, frustum, the camera's input, update and view
    double (*m_pfnRadialLastCommandMs)();
    bool (*m_pfnGetUnit)(int32_t slot, StrategyUnit* out);   // false for an empty slot
    void (*m_pfnSetSelected)(int32_t slot, bool selected);
    int32_t (*m_pfnWaterLevel)();
    void (*m_pfnScorchAndExplode)(const D3DXVECTOR3& point, bool scorch);
    void (*m_pfnSpawnTestUnit)(int key, const D3DXVECTOR3& point);   // keys 1..6
    // Moves the carried entity to the point; false when its slot is empty or
    // holds another entity now.
    bool (*m_pfnCarryEntity)(int32_t slot, int32_t uniqueId, const D3DXVECTOR3& point);
    void (*m_pfnRemoveEntity)(int32_t slot);
    double* (*m_pfnOrderFailStamp)();                   // shared with the radial menu's orders
    // The shop.
    bool (*m_pfnGetBuyer)(ShopBuyer* out);              // false with no controlled character
    bool (*m_pfnSpendCash)(int32_t amount);             // false, nothing spent, when short
    void (*m_pfnSetBuyerHealth)(int32_t health);
    void (*m_pfnDropBuyerWeapon)();
    void (*m_pfnGiveBuyerWeapon)(int32_t row);
    int32_t (*m_pfnWeaponRowOfType)(int32_t type);      // -1 when no row has the pickup model
    bool (*m_pfnGetWeaponInfo)(int32_t row, ShopWeaponInfo* out);
    int32_t (*m_pfnEntityPrice)(int32_t type);
    const char* (*m_pfnEntityName)(int32_t type);
    int32_t (*m_pfnPaintColours)(int32_t type, D3DXCOLOR* out, int32_t capacity);
    void (*m_pfnSendBuyRequest)(int32_t type);
    IDirect3DTexture9* (*m_pfnRenderItemView)(int32_t type, float distance, const D3DXVECTOR3& angles,
                                              const D3DXCOLOR& tint);
    void (*m_pfnRenderGameplayTexts)(int pass);
    D3DCOLOR (*m_pfnHUDTint)();
    // The gang overlays.
    bool (*m_pfnGetTalker)(int32_t slot, Talker* out);  // false for an empty slot
    bool (*m_pfnGangBase)(int32_t index, D3DXVECTOR3* out);   // index 0..6, 7 the Vigilante target
    int32_t (*m_pfnLocalGang)();
    int32_t (*m_pfnGangCash)(int32_t gang);
    int32_t (*m_pfnTerritoryPercent)();
    int32_t (*m_pfnInfluencePercent)();
    double (*m_pfnVanStartMs)();
    void (*m_pfnVanCounts)(int32_t* at, int32_t* needed);
    bool (*m_pfnGetGangMember)(int32_t slot, GangMember* out);
    int32_t (*m_pfnControlledKind)();                   // physics kind, -1 none
    bool (*m_pfnTakeControl)();
    void (*m_pfnEnterFPSMode)(int32_t slot);
    void (*m_pfnSendControlRequest)(int32_t slot);
    bool (*m_pfnMaySpawn)();                            // the spawn state allows a take-over
    // The gang order panel.
    int32_t (*m_pfnTerritoryOwnerAt)(int32_t building); // the gang holding its lot, -1 none
    bool (*m_pfnHasBasement)(int32_t building);
};

extern StrategyServices g_StrategyServices;
extern const StrategyServices kStrategyServices;
