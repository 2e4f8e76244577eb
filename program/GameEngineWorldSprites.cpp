/*
 * Each HDR frame pass installed here first copies the engine, network, traffic-light and entity
 * state it needs into a shared input structure, then calls the matching world-sprite renderer. The
 * tire-track and imposter passes fill no inputs. Inputs are rebuilt on every call, so each
 * renderer sees the current frame; only the marker pulse clock carries over between frames. The
 * passes run only after InstallWorldSpritePasses has placed them in g_HDRFramePasses.
 */
#include "program/GameEngineWorldSprites.h"

#include "city/TrafficLights.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "render/DeferredParticles.h"
#include "render/HDRFrameHooks.h"
#include "render/TireTracks.h"
#include "render/UnitMarkers.h"
#include "render/WorldSprites.h"
#include "ui/GUI.h"
#include "ui/MenuPanelState.h"
#include "ui/WorldLabels.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/WorldPicking.h"

#include <algorithm>

namespace
{
    // The GUI's picture slots of the flare and the markers, in its load order.
    const int kGUITextureSpectatorFlare = 36;
    // Marker picture k is taken from GUI texture slot 37 + k, for k below MARKER_PICTURE_COUNT.
    const int kGUITextureUnitMarkerFirst = 37;   // UnitMarker .. UnitMarkerMedicKit follow
    // This practiceGameMode value turns on practiceDrawFlagRule.
    const int kGangWarPracticeMode = 2;
    // The pulse clock goes back to 0 once it reaches this value.
    const float kMarkerPulseWrap = 32.0f;

    float s_MarkerPulseClock = 0.0f;

    // The eye is the negated view position.
    D3DXVECTOR3 Eye() { return -g_Engine.m_vViewPosition; }

    IDirect3DBaseTexture9* GUITexture(int slot) { return g_Engine.m_GUI.textures[slot]; }

    // Flattens every controller's lights into one lamp-head array, in controller order. Each
    // controller contributes at most kMaxTrafficLights lights, and lights beyond
    // kMaxTrafficLampHeads in total are dropped. Each head's lamp count is clamped to
    // 0..kTrafficLampsPerHead, so a negative count copies no lamps.
    void FillLampHeads(WorldSpriteInputs& in)
    {
        in.lampHeadCount = 0;
        for (const TrafficLightController& controller : g_TrafficLightControllers)
        {
            const int lights = std::min(controller.lightCount, kMaxTrafficLights);
            for (int l = 0; l < lights && in.lampHeadCount < kMaxTrafficLampHeads; ++l)
            {
                const TrafficLight& light = controller.lights[l];
                TrafficLampHead& head = in.lampHeads[in.lampHeadCount++];
                head.state = light.state;
                head.lampCount = std::clamp(light.lampCount, 0, kTrafficLampsPerHead);
                for (int k = 0; k < head.lampCount; ++k)
                    head.lamps[k] = light.lamps[k];
            }
        }
    }

    void FillFlarePlayers(WorldSpriteInputs& in)
    {
        in.connected = g_Client.IsConnected();
        in.localTeam = g_LocalTeam;
        in.showAll = false;   // no show-all switch exists yet
        // Only slots below both kSpectatorFlareSlots and kMaxPlayerSlots are written; any later
        // entries keep their earlier values.
        for (int slot = 0; slot < kSpectatorFlareSlots && slot < kMaxPlayerSlots; ++slot)
        {
            SpectatorFlarePlayer& p = in.players[slot];
            p.active = g_Client.m_PlayerInUse[slot] != 0;
            p.local = slot == g_LocalPlayerSlot;
            // Any controlled-entity id of 0 or more counts as being in an entity.
            p.inEntity = g_Client.m_PlayerControlledEntity[slot] >= 0;
            // Team 255 becomes -1; entity markers map their team the same way.
            p.team = g_Client.m_PlayerTeam[slot] == 255 ? -1 : g_Client.m_PlayerTeam[slot];
            const D3DXVECTOR3& a = g_Client.m_PlayerPreviousPosition[slot];
            const D3DXVECTOR3& b = g_Client.m_PlayerPosition[slot];
            // The flare position is extrapolated from the player's last two positions and their
            // times.
            ExtrapolatePosition(a.x, a.y, a.z, b.x, b.y, b.z, g_Client.m_PlayerPreviousPositionTime[slot],
                                g_Client.m_PlayerPositionTime[slot], &p.position);
        }
    }

    void FillWorldSpriteInputs()
    {
        WorldSpriteInputs& in = g_WorldSpriteInputs;
        in.eye = Eye();
        in.flareTexture = GUITexture(kGUITextureSpectatorFlare);
    }

    void RenderTireTracksPass()
    {
        RenderTireTracks(g_TireTrackPool, g_pParticleTextures[PARTICLE_TEXTURE_TIRE_TRACKS]);
    }

    void RenderTrafficLightsPass()
    {
        FillWorldSpriteInputs();
        FillLampHeads(g_WorldSpriteInputs);
        RenderTrafficLightsSprites();
    }

    void RenderSpectatorFlaresPass()
    {
        FillWorldSpriteInputs();
        FillFlarePlayers(g_WorldSpriteInputs);
        RenderSpectatorFlares();
    }

    void RenderImposterSpritesPass()
    {
        RenderImposterSprites(0, false);
    }

    void FillMarkerEntity(CBaseEntity& e, UnitMarkerEntity& m)
    {
        CBaseEntity* controlled = g_pControlledEntity;
        m.present = true;
        m.controlled = &e == controlled;
        m.physicsType = e.GetPhysicsType();
        m.entityType = e.m_Type;
        m.team = e.m_Team == 255 ? -1 : e.m_Team;
        // attachedToControlled and targeted are both false when no entity is controlled.
        m.attachedToControlled = controlled && e.m_pParent == controlled;
        m.drawFlag = e.GetRootFlag();
        m.ownerAllied = IsAlliedTeam(e.m_Side);
        m.dead = e.m_State == kStateDead;
        m.health = e.m_Health;
        m.selected = e.m_bSelected;
        m.targeted = controlled && controlled->m_pTarget == &e;
        m.underCursor = g_CursorPick.m_Unit == e.m_ID;
        m.cameraDistance = e.m_CameraDistance;
        m.position = e.m_vPosition;
        m.modelScale = e.GetModelScale();
        // For example, a size of 4 and a scale of 2 give a height of 2; a scale of 0 or less gives
        // 0 instead of dividing by it.
        m.modelHeight = m.modelScale > 0.0f ? e.m_Size / m.modelScale : 0.0f;   // the model's radius stands for its top
        m.head = e.m_vPosition + D3DXVECTOR3(0.0f, e.m_Size, 0.0f);
        m.bone7 = e.GetBoneWorldPosition(7);
        m.bone0Height = e.GetBoneWorldPosition(0).y;
    }

    void FillUnitMarkerInputs()
    {
        UnitMarkerInputs& in = g_UnitMarkerInputs;
        // The clock wraps to 0 instead of subtracting 32: at 31.5 plus a step of 1.0, it becomes
        // 0, not 0.5.
        s_MarkerPulseClock += static_cast<float>(g_FrameStep);
        if (s_MarkerPulseClock >= kMarkerPulseWrap)
            s_MarkerPulseClock = 0.0f;
        // Markers are hidden in free look, when gv_no_gui is exactly 1, or on any menu screen; in
        // those cases every entity entry stays at its default.
        in.frame.hidden = gv_freelook >= 1.0f || gv_no_gui == 1.0f || g_Engine.m_GUI.menuScreen != 0;
        in.frame.localTeam = g_LocalTeam;
        in.frame.controlledExists = g_pControlledEntity != nullptr;
        in.frame.practiceDrawFlagRule = practiceGameMode == kGangWarPracticeMode;
        in.frame.pulseClock = s_MarkerPulseClock;
        in.eye = Eye();
        for (int k = 0; k < MARKER_PICTURE_COUNT; ++k)
            in.pictures[k] = GUITexture(kGUITextureUnitMarkerFirst + k);
        for (int slot = 0; slot < kUnitMarkerEntities && slot < kMaxEntities; ++slot)
        {
            // Each slot is reset first, so an empty slot or a hidden frame leaves a default entry
            // instead of last frame's data.
            in.entities[slot] = UnitMarkerEntity();
            if (!in.frame.hidden && g_pEntities[slot])
                FillMarkerEntity(*g_pEntities[slot], in.entities[slot]);
        }
    }

    void RenderUnitMarkersPass()
    {
        FillUnitMarkerInputs();
        RenderUnitMarkers();
    }
}

void InstallWorldSpritePasses()
{
    // Assigning again replaces the same five entries.
    g_HDRFramePasses[HDR_PASS_TIRE_TRACKS] = RenderTireTracksPass;
    g_HDRFramePasses[HDR_PASS_TRAFFIC_LIGHT_SPRITES] = RenderTrafficLightsPass;
    g_HDRFramePasses[HDR_PASS_SPECTATOR_FLARES] = RenderSpectatorFlaresPass;
    g_HDRFramePasses[HDR_PASS_UNIT_MARKERS] = RenderUnitMarkersPass;
    g_HDRFramePasses[HDR_PASS_IMPOSTER_SPRITES] = RenderImposterSpritesPass;
}
