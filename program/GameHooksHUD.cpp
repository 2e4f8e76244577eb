// The program's answers to what the in-game HUD asks of the world, the
// entities, the client and the devices: the game's flow, the controlled
// unit and the hand-off of its own HUD passes, the label records of the
// units and buildings under the cursor, the clock and the round, the
// players, and the help cards' pictures. Overlays whose owners are not built
// yet (the robots' dashboard) stand aside.
#include "ui/GameHUDServices.h"

#include "engine/CallJournal.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "engine/KeyBindings.h"
#include "engine/Oculus.h"
#include "engine/Ranks.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/TextureBank.h"
#include "net/Client.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Camera.h"
#include "render/Spectator.h"
#include "terrain/Sky.h"
#include "ui/GUI.h"
#include "ui/BuyMenu.h"
#include "ui/GameHUD.h"
#include "ui/GangHUD.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/PlayerAvatars.h"
#include "world/SavedWorldState.h"
#include "world/StrategyOrders.h"
#include "world/WeaponDefinition.h"
#include "world/WorldPicking.h"

#include <cstdio>
#include <cstring>

namespace
{
    // A button counts as held when the high bit of its state byte is set.
    const uint8_t kButtonHeld = 0x80;
    // This is the physics type that GetUnitLabel treats as carrying the weapon in its current
    // slot.
    const int32_t kPhysicsSoldier = 2;

    // Any slot out of range yields null, so callers can pass -1 for "none".
    CBaseEntity* EntityAt(int32_t slot)
    {
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }

    bool IsConnected() { return g_Client.IsConnected(); }
    bool IsRoundEnded() { return g_Engine.m_RoundOver; }
    // True while the game-over flag is nonzero.
    bool IsGameScreen() { return g_GameOverFlag != 0; }
    bool IsWarRoomView() { return false; }   // the war-room view is not available
    bool IsCinematic() { return g_bCinematicCamera != 0; }
    bool IsSpectating() { return g_Engine.m_bSpectating; }
    bool IsIndoorLevel() { return g_Sky.m_IsIndoorLevel; }
    bool IsArenaLevel() { return g_SavedWorldState.IsArenaLevel; }

    bool HasControlledUnit() { return g_pControlledEntity != nullptr; }
    // The null check comes first, so the state is read only when a unit exists.
    bool IsControlledUnitDead() { return g_pControlledEntity && g_pControlledEntity->m_State == kStateDead; }

    // The controlled unit draws its own HUD: the class's RenderHUD with the pass.
    void RenderControlledUnitHUD(uint8_t pass)
    {
        // With no controlled unit, this pass draws nothing.
        if (g_pControlledEntity)
            g_pControlledEntity->RenderHUD(pass);
    }

    // Pass 0 updates with true; every other pass updates with false.
    void UpdateRadialMenuPass(uint8_t pass) { UpdateRadialMenu(pass == 0); }
    bool IsRadialMenuOpen() { return g_RadialMenu.m_bOpen != 0; }
    void DrawSpectator(uint8_t pass) { DrawSpectatorHud(g_Engine.m_GUI, pass); }
    void RenderShopOverlay() { RenderBuyMenuAndNotifications(1); }
    void RenderGangHUDPass(int value) { RenderGangHUD(g_Engine.m_GUI, value); }

    int32_t UnitUnderCursor() { return g_CursorPick.m_Unit; }
    // The picked entity counts as a building only when its physics type is 0. Otherwise, and for
    // an invalid or empty pick, the result is -1.
    int32_t BuildingUnderCursor()
    {
        CBaseEntity* e = EntityAt(g_CursorPick.m_Entity);
        return e && e->GetPhysicsType() == 0 ? g_CursorPick.m_Entity : -1;
    }

    // The function scans the player slots in order and returns the first in-use slot whose
    // character is the entity. It returns -1 when disconnected, so offline every unit has no
    // avatar slot.
    int32_t AvatarSlotOf(int32_t entity)
    {
        if (!g_Client.IsConnected())
            return -1;
        for (int32_t slot = 0; slot < kMaxPlayerSlots; ++slot)
            if (g_Client.m_PlayerInUse[slot] && g_Client.m_PlayerCharacterEntity[slot] == entity)
                return slot;
        return -1;
    }

    bool GetUnitLabel(int32_t slot, UnitLabelSource* out)
    {
        CBaseEntity* e = EntityAt(slot);
        if (!e)
            return false;
        // At most kHUDNameLength-1 characters are copied, and snprintf also stops at the buffer's
        // size and terminates the string.
        snprintf(out->name, sizeof(out->name), "%.*s", kHUDNameLength - 1, e->m_Name);
        out->team = e->m_Team;
        out->ownerSlot = e->m_Side;
        out->aiState = e->m_State;
        out->diedMs = e->m_KillTime;
        out->hitPoints = e->m_Health;
        out->unitClass = e->GetPhysicsType();
        // An out-of-range current slot, such as -1, falls back to slot 0 so the inventory index
        // stays valid.
        const int current = e->m_CurrentSlot >= 0 && e->m_CurrentSlot < kInventorySlots ? e->m_CurrentSlot : 0;
        // The item is set only for soldiers. The clip and reserve are read from the current slot
        // for every class.
        out->item = out->unitClass == kPhysicsSoldier ? e->m_Inventory[current].m_Weapon : 0;
        out->clip = e->m_Inventory[current].m_Clip;
        out->spare = e->m_Inventory[current].m_Reserve;
        out->avatarSlot = AvatarSlotOf(slot);
        return true;
    }

    bool GetBuildingLabel(int32_t slot, BuildingLabelSource* out)
    {
        CBaseEntity* e = EntityAt(slot);
        if (!e)
            return false;
        out->type = e->m_Type;
        out->position = e->m_vPosition;
        out->share = e->m_BuildingValue;
        return true;
    }

    // The function evaluates the plane at the negated point and reports true below zero. For
    // example, plane (0,0,1,0) with point (0,0,5) gives -5, so true. A point on the plane gives 0,
    // so false.
    bool InFrontOfCamera(const D3DXVECTOR3& p)
    {
        const D3DXPLANE& plane = g_Engine.m_ViewPlane;
        return plane.a * -p.x + plane.b * -p.y + plane.c * -p.z + plane.d < 0.0f;
    }

    void Project(const D3DXVECTOR3& world, D3DXVECTOR3* screen)
    {
        // With no device the viewport stays all zero, and the projection then runs on that empty
        // viewport.
        D3DVIEWPORT9 viewport = {};
        if (g_Engine.m_D3D.m_pDevice)
            g_Engine.m_D3D.m_pDevice->GetViewport(&viewport);
        // The identity world matrix means the point is taken as already in world space.
        const D3DXMATRIX identity = IdentityMatrix();
        D3DXVec3Project(screen, &world, &viewport, &g_matProjection, &g_matView, &identity);
    }

    bool WeaponOfItem(int32_t item, const char** name, bool* usesAmmo)
    {
        // On an out-of-range item, name and usesAmmo are left untouched.
        if (item < 0 || item >= kMaxWeapons)
            return false;
        *name = g_WeaponTable[item].m_Name;
        *usesAmmo = g_WeaponTable[item].m_UsesAmmo;
        return true;
    }

    int32_t LocalTeam() { return g_LocalTeam; }
    int32_t LocalSlot() { return g_LocalPlayerSlot; }
    int32_t GameMode() { return g_CurrentGameplayMode; }
    const char* LocalName() { return g_Client.m_PlayerName; }
    int32_t LocalXP() { return GetLocalPlayerXP(); }
    const char* RankName(int32_t xp) { return g_PlayerRanks[GetRankForXP(xp)].name; }
    // The result is 0 whenever the avatar service reports failure.
    int32_t OfflineXP()
    {
        int32_t xp = 0;
        return g_AvatarServices.m_pfnGetStatisticsXP(&xp) ? xp : 0;
    }

    // The clock last changed when the player moved it or the sun's
    // transition last stepped it.
    void GetClock(int32_t* hour, int32_t* minute, double* changedMs)
    {
        *hour = g_GameWorld.m_Hour;
        *minute = g_GameWorld.m_Minute;
        *changedMs = g_LastManualClockChange > g_LastTransitionStepTime ? g_LastManualClockChange
                                                                          : g_LastTransitionStepTime;
    }

    double RoundStartMs() { return g_RoundStartTime; }
    double RoundEndMs() { return g_RoundEndTime; }
    // Only teams 0 and 1 have scores; any other team reads 0.
    int32_t TeamPoints(int32_t team) { return team >= 0 && team < 2 ? g_TeamScores[team] : 0; }

    bool GetPlayerRow(int32_t slot, ScoreboardRow* out)
    {
        if (slot < 0 || slot >= kMaxPlayerSlots || !g_Client.m_PlayerInUse[slot])
            return false;
        out->present = 1;
        snprintf(out->name, sizeof(out->name), "%.*s", kHUDNameLength - 1, g_Client.m_PlayerNames[slot]);
        out->kills = g_Client.m_PlayerKills[slot];
        out->deaths = g_Client.m_PlayerDeaths[slot];
        out->xp = g_Client.m_PlayerScore[slot];
        // The ping is capped so it fits int16_t; for example 40000 becomes 32767.
        out->ping = static_cast<int16_t>(g_Client.m_PlayerPing[slot] > 32767 ? 32767 : g_Client.m_PlayerPing[slot]);
        out->fps = g_Client.m_PlayerFPS[slot];
        out->spectator = g_Client.m_PlayerSpectating[slot];
        return true;
    }

    const char* ServerName() { return g_Client.m_ServerName; }

    // Slot -1: the local user's own avatar.
    IDirect3DTexture9* AvatarOfSlot(int32_t slot, D3DXVECTOR2* size)
    {
        // The local avatar is returned only when it is loaded and has a texture. Size is written
        // only in that case.
        if (slot < 0)
        {
            if (!g_LocalAvatar.m_bLoaded || !g_LocalAvatar.m_pTexture)
                return nullptr;
            *size = D3DXVECTOR2(g_LocalAvatar.m_Size[0], g_LocalAvatar.m_Size[1]);
            return g_LocalAvatar.m_pTexture;
        }
        return GetPlayerAvatar(slot, size);
    }

    // When the slot's character entity exists, its position is used. Otherwise the point is
    // extrapolated from the last two network positions and their times, and avatarEntity is set to
    // -1 to mark that case.
    bool PlayerTagPoint(int32_t slot, D3DXVECTOR3* point, int32_t* avatarEntity)
    {
        if (slot < 0 || slot >= kMaxPlayerSlots || !g_Client.m_PlayerInUse[slot])
            return false;
        const int32_t avatar = g_Client.m_PlayerCharacterEntity[slot];
        if (CBaseEntity* e = EntityAt(avatar))
        {
            *point = e->m_vPosition;
            *avatarEntity = avatar;
            return true;
        }
        const D3DXVECTOR3& a = g_Client.m_PlayerPreviousPosition[slot];
        const D3DXVECTOR3& b = g_Client.m_PlayerPosition[slot];
        ExtrapolatePosition(a.x, a.y, a.z, b.x, b.y, b.z, g_Client.m_PlayerPreviousPositionTime[slot],
                            g_Client.m_PlayerPositionTime[slot], point);
        *avatarEntity = -1;
        return true;
    }

    // A controlled robot comes only from the army builder, which is not built.
    bool GetControlledRobot(RobotDashboard*) { return false; }
    double RespawnDelayMs() { return gv_respawn_delay; }
    bool IsCommandKeyHeld() { return false; }   // only with a controlled robot
    bool IsRightButtonHeld() { return (g_Engine.m_DirectInput.m_MouseState.buttons[1] & kButtonHeld) != 0; }

    // A pad whose result is 0 counts as connected. An empty pad list yields false.
    bool IsPadConnected()
    {
        for (const PadState& pad : g_Engine.m_DirectInput.m_Pads)
            if (pad.result == 0)
                return true;
        return false;
    }

    bool IsHelpKeyHeld(bool next)
    {
        return IsActionKeyDown(next ? KEY_ACTION_NEXT_HELP_ITEM : KEY_ACTION_PREVIOUS_HELP_ITEM);
    }

    bool IsHeadsetInUse() { return IsVRActive(); }
    void PlayCue(const char* name) { g_Engine.m_XAudio.PlayCue(name); }

    IDirect3DTexture9* LoadHelpCard(const char* path)
    {
        IDirect3DTexture9* texture = nullptr;
        // On failure the function returns null without logging. Only a successful load is printed
        // to the console.
        if (!g_Engine.m_Package.LoadTexture(path, &texture, 1, D3DPOOL_MANAGED, 0xFFFF00FF))
            return nullptr;
        g_Engine.m_Console.Printf("CGUI::[Loaded help card '%s']", path);
        return texture;
    }

    void GetRenderStatistics(RenderStatistics* out)
    {
        out->texturesLoaded = g_Engine.m_TextureBank.CountLoadedTextures();
        // Bytes are divided by 1048576, so 3145728 bytes reads as 3.0 MB.
        out->textureCacheMB = static_cast<float>(g_Engine.m_TextureBank.GetMemoryUsed()) / (1024.0f * 1024.0f);
    }
}

// The order must follow GameHUDServices' members.
constexpr GameHUDServices kGameHUDServicesTable = {
    &IsConnected, &IsRoundEnded, &IsGameScreen, &IsWarRoomView, &IsCinematic, &IsSpectating, &IsIndoorLevel,
    &IsArenaLevel, &HasControlledUnit, &IsControlledUnitDead, &RenderControlledUnitHUD, &UpdateRadialMenuPass,
    &IsRadialMenuOpen, &DrawSpectator, &RenderShopOverlay, &RenderGangHUDPass, &UnitUnderCursor, &BuildingUnderCursor,
    &GetUnitLabel, &GetBuildingLabel, &InFrontOfCamera, &Project, &WeaponOfItem, &LocalTeam, &LocalSlot, &GameMode,
    &LocalName, &LocalXP, &RankName, &OfflineXP, &GetClock, &RoundStartMs, &RoundEndMs, &TeamPoints, &GetPlayerRow,
    &ServerName, &AvatarOfSlot, &PlayerTagPoint, &GetControlledRobot, &RespawnDelayMs, &IsCommandKeyHeld,
    &IsRightButtonHeld, &IsPadConnected, &IsHelpKeyHeld, &IsHeadsetInUse, &PlayCue, &LoadHelpCard,
    &GetRenderStatistics,
};
// There are two copies of the same table. The const one never changes, while the HUD calls through
// the constinit one, so replacing entries there leaves the const copy intact.
const GameHUDServices kGameHUDServices = kGameHUDServicesTable;
constinit GameHUDServices g_GameHUDServices = kGameHUDServicesTable;
