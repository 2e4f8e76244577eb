// The program's answers to what the strategy view, the shop and the gang
// overlays ask of the entities, the world and the client: the shared
// camera, the selection flags, the controlled unit's input, the developers'
// test units, the controlled character's cash, health and weapon, the
// weapon rows and vehicle paints, the buy request, the talking soldiers,
// the gang bases and members, and the take-over of a unit.
#include "ui/StrategyServices.h"

#include "city/CityLots.h"
#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityDrawing.h"
#include "entities/EntityInventory.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "entities/WorldPopulation.h"
#include "net/Client.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "render/Camera.h"
#include "render/DecalPool.h"
#include "render/ViewState.h"
#include "entities/PlayerView.h"
#include "world/ControlModes.h"
#include "world/Explosions.h"
#include "world/GameRules.h"
#include "world/GameplayTexts.h"
#include "world/SavedWorldState.h"
#include "world/StrategyOrders.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
    const int32_t kPhysicsHuman = 2;
    const float   kFlyingVelocity = 0.1f;
    const float   kModelScale = 0.225f;
    const double  kSpawnGuardMs = 6000.0;
    const int32_t kScorchKind = 3;
    const int     kItemViewSize = 256;

    // Every slot lookup below goes through here: an index outside 0..kMaxEntities-1 and an empty
    // slot both give null.
    CBaseEntity* EntityAt(int32_t slot)
    {
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }

    // A seated soldier hands the frame's input to its vehicle.
    bool ForwardControlledInput()
    {
        // False only when nothing is controlled; every other path reports the input as handled.
        CBaseEntity* entity = g_pControlledEntity;
        if (entity == nullptr)
            return false;
        if (entity->GetPhysicsType() == kPhysicsHuman && entity->m_ID >= 0)
        {
            // A human with no valid ID skips the seat search and takes the input itself.
            const int32_t seat = FindSeatByOccupant(entity->m_ID);
            if (seat >= 0)
            {
                CBaseEntity* vehicle = EntityAt(g_SeatTable[seat].m_Vehicle);
                // A seat whose vehicle slot is empty still returns true, so the seated soldier
                // does not take the input either.
                if (vehicle == nullptr)
                    g_Console.Printf("Error! Attempting to control a non-existant vehicle!");
                else
                    vehicle->ProcessInput();
                return true;
            }
        }
        entity->ProcessInput();
        return true;
    }

    void ClearFiringRecoil() { g_PlayerView.m_FiringZoom = 0.0f; }
    // The camera counts as flying only above a speed of 0.1; a velocity of (0.06, 0, 0.08) has
    // length 0.1 and does not.
    bool IsCameraFlying() { return D3DXVec3Length(&g_GlobalCamera.m_vVelocity) > kFlyingVelocity; }

    void TurnCamera(float yaw, float pitch)
    {
        g_GlobalCamera.m_vAngles.y += yaw;
        g_GlobalCamera.m_vAngles.x += pitch;
    }

    void LowerCamera(float units) { g_GlobalCamera.m_vPosition.y -= units; }

    void PlaceCamera(float pitch)
    {
        g_GlobalCamera.m_vAngles.x = pitch;
        // The frustum is built from the global camera's yaw while the camera processes input,
        // updates and applies itself to the view, and is then rebuilt from the engine's view
        // angles, so whatever draws next culls against the engine's view rather than the camera's.
        SetupViewFrustum(g_GlobalCamera.m_vAngles.y + 90.0f);
        g_GlobalCamera.ProcessInput();
        g_GlobalCamera.Update();
        g_GlobalCamera.ApplyToView();
        SetupViewFrustum(g_Engine.m_vViewAngles.y + 90.0f);
    }

    double RadialLastCommandMs() { return g_RadialMenu.m_LastCommandTime; }

    // Seated means any seat other than -1; the owner slot is read from m_Side.
    bool GetUnit(int32_t slot, StrategyUnit* out)
    {
        CBaseEntity* e = EntityAt(slot);
        if (e == nullptr)
            return false;
        out->type = e->m_Type;
        out->physics = e->GetPhysicsType();
        out->team = e->m_Team;
        out->ownerSlot = e->m_Side;
        out->state = e->m_State;
        out->seated = e->m_Seat != -1;
        out->selected = e->m_bSelected;
        out->uniqueId = e->m_UniqueID;
        out->position = e->m_vPosition;
        return true;
    }

    void SetSelected(int32_t slot, bool selected)
    {
        if (CBaseEntity* e = EntityAt(slot))
            e->m_bSelected = selected;
    }

    // The saved water height is truncated toward zero: 12.7 gives 12 and -3.5 gives -3.
    int32_t WaterLevel() { return static_cast<int32_t>(g_SavedWorldState.WaterHeight); }

    // The explosion happens whether or not a scorch is asked for. A scorch sits 0.3 above the
    // point, facing up, and has a random size from 25 to 32 and a rotation from 0 to 359 degrees.
    void ScorchAndExplode(const D3DXVECTOR3& point, bool scorch)
    {
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        if (scorch)
            AddEntityImpactDecal(DecalHit{ point + up * 0.3f, up, -1, kDecalNoBone, kScorchKind,
                                           25.0f + static_cast<float>(rand() % 8), static_cast<float>(rand() % 360) });
        CreateExplosion(ExplosionInfo{ point, up, 0.5f, 0, -1, 10.0f });
    }

    struct TestUnit
    {
        int32_t type;
        uint8_t team;
        // A negative weapon leaves the spawned unit unarmed.
        int32_t weapon;   // -1 none
    };

    // Keys 1 to 5 each choose their own type range, team and weapon; any other key, 6 included,
    // gives type 177 on team 1 with no weapon. Key 1 draws a type from 149 to 158 and one of four
    // weapons; key 2 draws a type from 140 to 142 and one of three.
    TestUnit ChooseTestUnit(int key)
    {
        static const int32_t kGangsterWeapons[4] = { 15, 14, 13, 16 };
        static const int32_t kBikerWeapons[3] = { 15, 17, 18 };
        switch (key)
        {
        case 1: { const int32_t type = 149 + rand() % 10; return { type, 0, kGangsterWeapons[rand() % 4] }; }
        case 2: { const int32_t type = 140 + rand() % 3; return { type, 0, kBikerWeapons[rand() % 3] }; }
        case 3: return { 160 + rand() % 2, 1, 15 };
        case 4: return { 162 + rand() % 2, 1, 14 };
        case 5: return { 179, 0, -1 };
        default: return { 177, 1, -1 };
        }
    }

    // Only a human that was given a weapon gets the timer set to 6000 ms after now; key 5 sets a
    // fixed colour; key 6 draws a random heading and sounds the horn.
    void SpawnTestUnit(int key, const D3DXVECTOR3& point)
    {
        const TestUnit unit = ChooseTestUnit(key);
        CBaseEntity* e = SpawnTeamEntity(-1, unit.type, point.x, point.y, point.z, unit.team, false);
        if (e == nullptr)
            return;
        const double now = GetTimerTime();
        if (e->GetPhysicsType() == kPhysicsHuman && unit.weapon >= 0)
        {
            e->GiveWeapon(-1, unit.weapon, false);
            e->m_ClassTimer6 = now + kSpawnGuardMs;
        }
        if (key == 5)
            e->SetColor(0.5686f, 0.5725f, 0.6f, 1.0f);
        if (key == 6)
        {
            e->m_Heading = static_cast<float>(rand() % 360);
            e->m_bHorn = true;
        }
    }

    // The unique ID guards against a slot that has been reused by another entity since the caller
    // took it. The entity is lifted by 0.225 times its size: a size of 4 puts it 0.9 above the
    // point.
    bool CarryEntity(int32_t slot, int32_t uniqueId, const D3DXVECTOR3& point)
    {
        CBaseEntity* e = EntityAt(slot);
        if (e == nullptr || e->m_UniqueID != uniqueId)
            return false;
        e->SetPosition(point.x, point.y + kModelScale * e->m_Size, point.z);
        return true;
    }

    void RemoveEntityAt(int32_t slot)
    {
        if (slot >= 0 && slot < kMaxEntities && g_pEntities[slot] != nullptr)
            RemoveEntity(g_pEntities[slot], true);
    }

    // A pointer is handed out, so the caller reads and writes the fail stamp in place.
    double* OrderFailStamp() { return &g_RadialMenu.m_LastFailSound; }
}

// The shop's side: the controlled character and the tables it sells from.
namespace
{
    // Without a controlled entity the shop has no buyer and nothing is written to out.
    bool GetBuyer(ShopBuyer* out)
    {
        if (g_pControlledEntity == nullptr)
            return false;
        out->cash = g_pControlledEntity->m_Cash;
        out->health = g_pControlledEntity->m_Health;
        return true;
    }

    // False both when nothing is controlled and when the entity's own SpendCash refuses.
    bool SpendCash(int32_t amount) { return g_pControlledEntity && g_pControlledEntity->SpendCash(amount); }

    void SetBuyerHealth(int32_t health)
    {
        if (g_pControlledEntity)
            g_pControlledEntity->m_Health = health;
    }

    void DropBuyerWeapon()
    {
        if (g_pControlledEntity)
            DropWeapon(g_pControlledEntity, 0, 0.0f, 0.0f, 0.0f, false);
    }

    void GiveBuyerWeapon(int32_t row)
    {
        if (g_pControlledEntity)
            g_pControlledEntity->GiveWeapon(-1, row, false);
    }

    int32_t WeaponRowOfType(int32_t type) { return FindWeaponByPickupModel(type); }

    // Rows outside the weapon table give false. The calibre is copied with at most the buffer's
    // size minus one characters and is always terminated: with an 8-byte buffer, 7 characters are
    // kept.
    bool GetWeaponInfo(int32_t row, ShopWeaponInfo* out)
    {
        if (row < 0 || row >= kMaxWeapons)
            return false;
        const WeaponDefinition& weapon = g_WeaponTable[row];
        out->unlockLevel = weapon.m_UnlockLevel;
        snprintf(out->calibre, sizeof(out->calibre), "%.*s", static_cast<int>(sizeof(out->calibre)) - 1,
                 weapon.m_Calibre);
        out->magazine = weapon.m_ClipSize;
        return true;
    }

    int32_t EntityPrice(int32_t type) { return GetEntityPrice(type); }
    const char* EntityName(int32_t type) { return GetTextNameFromEntityEnum(type); }

    // The entity description's identifier leads to the vehicle row. Out-of-range types and types
    // without a vehicle row give 0. Otherwise min(capacity, colour count) colours are copied: a
    // capacity of 4 against 6 paints gives 4.
    int32_t PaintColours(int32_t type, D3DXCOLOR* out, int32_t capacity)
    {
        if (type < 0 || type >= static_cast<int32_t>(g_EntityDescriptions.size()))
            return 0;
        const int row = FindVehicleDefinition(g_EntityDescriptions[type].Identifier.c_str());
        if (row < 0)
            return 0;
        const std::vector<D3DXCOLOR>& colours = g_VehicleDefinitions[row].Colors;
        int32_t count = 0;
        for (; count < capacity && count < static_cast<int32_t>(colours.size()); ++count)
            out[count] = colours[count];
        return count;
    }

    void SendBuyRequest(int32_t type) { g_Client.SendBuyItemRequest(static_cast<uint16_t>(type)); }

    // The item view: the model drawn into a render texture of its own, made
    // once; the turn and the zoom move the model, the distance the camera.
    IDirect3DTexture9* g_pItemView = nullptr;

    // The colour argument is not used. The render target is made on the first call and reused
    // afterwards; if creating it fails, null is returned and the next call tries again. The model
    // is offset on a circle of radius distance at angle angles.x in radians, raised by angles.y:
    // angle 0 and distance 5 give (0, angles.y, 5).
    IDirect3DTexture9* RenderItemView(int32_t type, float distance, const D3DXVECTOR3& angles, const D3DXCOLOR&)
    {
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        if (device == nullptr)
            return nullptr;
        if (g_pItemView == nullptr &&
            FAILED(device->CreateTexture(kItemViewSize, kItemViewSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                         D3DPOOL_DEFAULT, &g_pItemView, nullptr)))
        {
            g_Console.Printf("CGUI::[Unable to create the shop's item view]");
            g_pItemView = nullptr;
            return nullptr;
        }
        RenderToTextureRecord record = {};
        record.m_pTarget = g_pItemView;
        record.m_ModelType = type;
        record.m_vTranslation = D3DXVECTOR3(std::sin(angles.x) * distance, angles.y, std::cos(angles.x) * distance);
        record.m_vLightDirection = D3DXVECTOR3(0.3f, -1.0f, 0.4f);
        // The viewport covers the whole 256 by 256 target.
        record.m_Viewport = RECT{ 0, 0, kItemViewSize, kItemViewSize };
        record.m_EntitySlot = -1;
        record.m_ShadowSource = -1;
        g_Engine.RenderEntityToTexture(record);
        return g_pItemView;
    }

    void RenderTexts(int pass) { RenderGameplayTexts(&g_Engine, pass); }
    D3DCOLOR HUDTint() { return 0xFFFFFFFF; }
}

// The gang overlays' side.
namespace
{
    // Talking means a non-empty speech line, and panicking means the flee time is still ahead of
    // now. The distance is the length of the entity's position plus the engine's view position.
    // Humans report bone 6's world position as the head, and every other kind reports the entity's
    // position. The speech line is copied truncated to kSpeechTextLength - 1 characters.
    bool GetTalker(int32_t slot, Talker* out)
    {
        CBaseEntity* e = EntityAt(slot);
        if (e == nullptr)
            return false;
        const double now = GetTimerTime();
        out->physics = e->GetPhysicsType();
        out->talking = e->m_SpeechText[0] != '\0';
        out->panicking = e->m_FleeUntil > now;
        out->spokeMs = e->m_SpeechTime;
        const D3DXVECTOR3 apart = e->m_vPosition + g_Engine.m_vViewPosition;
        out->distance = D3DXVec3Length(&apart);
        out->health = e->m_Health;
        out->head = out->physics == kPhysicsHuman ? e->GetBoneWorldPosition(6) : e->m_vPosition;
        snprintf(out->line, sizeof(out->line), "%.*s", kSpeechTextLength - 1, e->m_SpeechText);
        return true;
    }

    // An index outside the gangs or a headquarters reference that no longer resolves gives false.
    bool GangBase(int32_t index, D3DXVECTOR3* out)
    {
        if (index < 0 || index >= kGangs)
            return false;
        CBaseEntity* e = ResolveEntityRef(g_PlacedSpecialEntities.m_GangHq[index]);
        if (e == nullptr)
            return false;
        *out = e->m_vPosition;
        return true;
    }

    int32_t LocalGang() { return g_LocalTeam; }
    // Gangs outside 0..kGangs-1 report no cash.
    int32_t GangCash(int32_t gang) { return gang >= 0 && gang < kGangs ? g_GangCash[gang] : 0; }
    int32_t TerritoryPercent() { return static_cast<int32_t>(GetTerritoryPercentOwned()); }
    // Reports the same truncated territory percentage as TerritoryPercent.
    int32_t InfluencePercent() { return static_cast<int32_t>(GetTerritoryPercentOwned()); }
    double VanStartMs() { return g_RoundStartTime; }

    void VanCounts(int32_t* at, int32_t* needed)
    {
        *at = g_RoundUnits.m_GangstersAtVan;
        *needed = g_RoundUnits.m_Gangsters;
    }

    // The owner player stays -1 offline, or when no player's character is this slot; if several
    // players match, the last one found wins.
    bool GetGangMember(int32_t slot, GangMember* out)
    {
        CBaseEntity* e = EntityAt(slot);
        if (e == nullptr)
            return false;
        out->physics = e->GetPhysicsType();
        out->gang = e->m_Team;
        out->health = e->m_Health;
        out->modelType = e->m_Type;
        out->ownerSlot = e->m_Side;
        out->ownerPlayer = -1;
        if (g_Client.IsConnected())
            for (int32_t player = 0; player < kMaxPlayerSlots; ++player)
                if (g_Client.m_PlayerInUse[player] && g_Client.m_PlayerCharacterEntity[player] == slot)
                    out->ownerPlayer = player;
        return true;
    }

    // -1 means nothing is controlled, otherwise the controlled entity's physics type.
    int32_t ControlledKind() { return g_pControlledEntity ? g_pControlledEntity->GetPhysicsType() : -1; }
    bool TakeControl() { return TakeControlOfPlayerCharacter(); }
    void EnterFPS(int32_t slot) { EnterFPSMode(slot); }
    void SendControlRequest(int32_t slot) { g_Client.SendEntityControlRequest(slot); }
    bool MaySpawn() { return !g_Engine.m_RoundOver && g_GameOverFlag == 0; }

    // The cheap bounding-box test runs before the polygon test, and lots without points are
    // skipped. The first lot that contains the point wins, and -1 means none does.
    int32_t FindLotAtPoint(float x, float z)
    {
        for (int32_t lot = 0; lot < static_cast<int32_t>(g_CityLots.size()); ++lot)
        {
            const CityLot& l = g_CityLots[lot];
            if (x < l.minX || x > l.maxX || z < l.minZ || z > l.maxZ || l.points.empty())
                continue;
            std::vector<D3DXVECTOR2> outline;
            for (const CityPoint& p : l.points)
                outline.emplace_back(p.x, p.z);
            if (IsPointInPolygon(static_cast<int>(outline.size()), outline.data(), x, z))
                return lot;
        }
        return -1;
    }

    // The lot of a building is its territory; the city keeps no basements.
    int32_t TerritoryOwnerAt(int32_t building)
    {
        // -1 when the slot is empty, when the building stands on no lot, or when its lot has no
        // owner.
        CBaseEntity* e = EntityAt(building);
        if (e == nullptr)
            return -1;
        const int32_t lot = FindLotAtPoint(e->m_vPosition.x, e->m_vPosition.z);
        const uint8_t owner = lot >= 0 ? GetTerritoryOwner(lot) : kNoOwner;
        return owner == kNoOwner ? -1 : owner;
    }

    bool HasBasement(int32_t) { return false; }
}

// The entries are positional, so their order must follow the field order of StrategyServices.
constexpr StrategyServices kStrategyServicesTable = {
    &ForwardControlledInput, &ClearFiringRecoil, &IsCameraFlying, &TurnCamera, &LowerCamera, &PlaceCamera,
    &RadialLastCommandMs, &GetUnit, &SetSelected, &WaterLevel, &ScorchAndExplode, &SpawnTestUnit, &CarryEntity,
    &RemoveEntityAt, &OrderFailStamp,
    &GetBuyer, &SpendCash, &SetBuyerHealth, &DropBuyerWeapon, &GiveBuyerWeapon, &WeaponRowOfType, &GetWeaponInfo,
    &EntityPrice, &EntityName, &PaintColours, &SendBuyRequest, &RenderItemView, &RenderTexts, &HUDTint,
    &GetTalker, &GangBase, &LocalGang, &GangCash, &TerritoryPercent, &InfluencePercent, &VanStartMs, &VanCounts,
    &GetGangMember, &ControlledKind, &TakeControl, &EnterFPS, &SendControlRequest, &MaySpawn,
    &TerritoryOwnerAt, &HasBasement,
};
const StrategyServices kStrategyServices = kStrategyServicesTable;
// kStrategyServices keeps the game's table unchanged, while this copy is set during constant
// initialisation, so it holds before any code runs and is the one that can be reassigned.
constinit StrategyServices g_StrategyServices = kStrategyServicesTable;
