/*
 * Runs the per-frame bookkeeping that every entity shares, through CBaseEntity::UpdateCommon, and
 * holds helpers that the factory and the input step call. UpdateCommon first places the entity: it
 * follows a parent, refreshes the camera distance, grid cell and bounds. It then decides whether
 * the entity is drawn (view plane, lights, visibility cell, fog of war, distance cut-off) and
 * advances its clocks and doors. A burning entity also throws fire particles. Last,
 * ChoosePhysicsObject leaves at most one of the four physics flags set, and each Sync step
 * creates, removes or reads back its own object in a fixed order.
 */
#include "engine/Console.h"
#include "entities/EntityCommonUpdate.h"

#include "engine/CallJournal.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "engine/KeyBindings.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDamage.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/CharacterBody.h"
#include "physics/CharacterMoveState.h"
#include "entities/EntityGrid.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "render/Camera.h"
#include "render/DecalPool.h"
#include "render/ViewState.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Radians, kept from frame to frame and moved by the mouse in UpdateOrbitCamera; the pitch is
// clamped to ±kOrbitPitchLimit.
float g_OrbitCameraYaw = 0.0f;
float g_OrbitCameraPitch = 0.0f;

// ---------------------------------------------------------------------------
// Small rules on the entity record that the steps share.

namespace
{
    // Handed to the view as its ground height while the orbit camera is active.
    const float kGroundLevel = 1523.5f;
    // A police car or van with its horn on gathers nearby lights at most once every 250 ms.
    const double kSirenLightIntervalMs = 250.0;
    // A burning entity throws flames at most every 150 ms, and a wreck adds rising smoke at most
    // every 250 ms.
    const double kEmberIntervalMs = 150.0;
    const double kFlameIntervalMs = 250.0;
    const int    kRocketType = 106;   // the entity table's rocket

    // Particle kinds of the pool that burning entities throw.
    const int kParticleFire = 8;
    const int kParticleRisingSmoke = 16;
    const int kParticleSmoke = 22;

    // A soldier swimming, or treading water, floats: its body does not fall.
    const int kAnimationSwim = 76;
    const int kAnimationTreadWater = 86;
    const float  kDegreesToRadians = 0.017453292f;

    float Degrees(float radians)
    {
        // Divides by the radians per degree, so pi/2 gives about 90.
        return radians / kDegreesToRadians;
    }

    bool IsSirenType(int type)
    {
        return type == ENTITY_TYPE_POLICE_CAR || type == ENTITY_TYPE_POLICE_VAN;
    }

    bool IsDoorType(int type)
    {
        return type == ENTITY_TYPE_DROPSHIP || type == ENTITY_TYPE_BUNKER || type == ENTITY_TYPE_COMMAND_BUNKER ||
               type == ENTITY_TYPE_GUN_TURRET;
    }

    bool IsDrivenType(int type)
    {
        // Both ends of the range count as driven types.
        return type >= ENTITY_TYPE_DRIVEN_FIRST && type <= ENTITY_TYPE_DRIVEN_LAST;
    }

    // The frame of the world is held: the menu's pause or the end of a round.
    bool IsHeld()
    {
        return g_Engine.m_Paused || g_Engine.m_RoundOver;
    }

    bool DescriptionCanBePortal(const CBaseEntity& e)
    {
        // Types outside the description table answer false instead of being used as an index.
        return e.m_Type >= 0 && e.m_Type < static_cast<int>(g_EntityDescriptions.size()) &&
               g_EntityDescriptions[e.m_Type].CanBePortal;
    }

    // A value uniformly between 0.5 and 1.5 from one draw of the generator.
    float DrawAroundOne()
    {
        // The remainder keeps the draw below kRandMax, so the value lies in [0.5, 1.5).
        return 0.5f + static_cast<float>(sys::rand() % sys::kRandMax) / static_cast<float>(sys::kRandMax);
    }

    float DrawBetween(float a, float b)
    {
        // The same draw is scaled into [a, b); for example, a = 0.8, b = 1.2 and a draw at half
        // give 1.0.
        return a + (b - a) * static_cast<float>(sys::rand() % sys::kRandMax) / static_cast<float>(sys::kRandMax);
    }

    CD3DSkinnedMesh* TypeMesh(int type)
    {
        // Out-of-range types give no mesh, and only the first model of a type is used.
        if (type < 0 || type >= kMaxEntityModels)
            return nullptr;
        return pEntityModels[type][0];
    }

    // The part-body model of a wrecked vehicle type.
    int WreckModelType(int type)
    {
        // Types without a separate wreck model break apart using their own model.
        switch (type)
        {
        case ENTITY_TYPE_DROPSHIP:    return ENTITY_TYPE_DROPSHIP_WRECK;
        case ENTITY_TYPE_TANK:        return ENTITY_TYPE_TANK_WRECK;
        case ENTITY_TYPE_HUMMER:      return ENTITY_TYPE_HUMMER_WRECK;
        case ENTITY_TYPE_CARGO_TRUCK: return ENTITY_TYPE_TRUCK_WRECK;
        case ENTITY_TYPE_DUNE_BUGGY:  return ENTITY_TYPE_DUNE_BUGGY_WRECK;
        default:                      return type;
        }
    }
}

// ---------------------------------------------------------------------------
// Placement, drawing decision and timers.

namespace
{
    void FollowParent(CBaseEntity& e)
    {
        // This runs first in the update, so every later step sees the parent's pose; a capture
        // point sits on the parent's bone 2 and takes that bone's matrix.
        CBaseEntity* parent = e.m_pParent;
        if (parent == nullptr)
            return;
        if (e.m_Type == ENTITY_TYPE_CAPTURE_POINT)
        {
            e.m_vPosition = parent->GetBoneWorldPosition(2);
            e.m_matOrientation = parent->m_BoneMatrices[2];
            return;
        }
        e.m_vPosition = parent->m_vPosition;
        e.m_matOrientation = parent->m_matOrientation;
    }

    // The four ground corners of a treaded vehicle; the fifth closes the
    // outline, so that every reader of the five corners gets a polygon.
    void UpdateGroundCorners(CBaseEntity& e)
    {
        // The depth of the front edge is 1.5 x 35 = 52.5, or 1.83 x 35 = 64.05 with the vehicle
        // object in use. The flag is last frame's, because the physics choice comes later in
        // UpdateCommon.
        const float c = (1.5f + 0.33f * (e.m_bUseVehicle ? 1.0f : 0.0f)) * 35.0f;
        const D3DXVECTOR3 local[4] = { { -8.75f, 0.0f, 0.0f }, { -17.5f, 0.0f, c }, { 17.5f, 0.0f, c },
                                       { 8.75f, 0.0f, 0.0f } };
        for (int i = 0; i < 4; ++i)
        {
            D3DXVECTOR3 world;
            D3DXVec3TransformCoord(&world, &local[i], &e.m_matOrientation);
            // The rotated corner plus the position gives world x in [i][0] and world z in [i][1];
            // the height is dropped.
            e.m_vCorners[i][0] = world.x + e.m_vPosition.x;
            e.m_vCorners[i][1] = world.z + e.m_vPosition.z;
        }
        e.m_vCorners[4][0] = e.m_vCorners[0][0];
        e.m_vCorners[4][1] = e.m_vCorners[0][1];
    }

    // In front of the camera's plane, or behind it with the camera inside
    // the entity's sphere.
    void TestView(CBaseEntity& e)
    {
        const D3DXPLANE& plane = g_Engine.m_ViewPlane;
        // The position enters negated, the same sign that UpdateOrbitCamera stores the view
        // position with. Example: an entity of size 10 at scale 1 stays in view behind the plane
        // while the camera is within 11 units.
        const float v = plane.a * -e.m_vPosition.x + plane.b * -e.m_vPosition.y + plane.c * -e.m_vPosition.z + plane.d;
        e.m_bInView = v <= 0.0f || e.m_CameraDistance <= 1.1f * e.m_Size * e.GetModelScale();
    }

    void UpdateLights(CBaseEntity& e, double now)
    {
        // Types other than police cars and vans are always lit.
        if (!IsSirenType(e.m_Type))
        {
            e.m_bLit = true;
            e.m_LightGatherTime = now;
            return;
        }
        // With the horn off, the gather time is left as it was, so the first frame after the horn
        // comes on gathers at once if 250 ms have passed.
        if (!e.m_bHorn)
        {
            e.m_bLit = true;
            return;
        }
        // Between gathers, m_bLit keeps the last gathered answer.
        if (now - e.m_LightGatherTime < kSirenLightIntervalMs)
            return;
        e.m_bLit = g_EntityWorldServices.m_pfnGatherNearbyLights(e.m_vPosition.x, e.m_vPosition.y, e.m_vPosition.z,
                                                                    e.m_ID);
        e.m_LightGatherTime = now;
    }

    void UpdateVisibilityCell(CBaseEntity& e)
    {
        // Outdoor levels use no cells; -1 means none.
        if (!g_SavedWorldState.IsIndoorLevel)
        {
            e.m_VisibilityCell = -1;
            return;
        }
        if (DescriptionCanBePortal(e))
            e.m_bInView = true;
        const D3DXVECTOR3& p = e.m_vPosition;
        // Moving entities look up their cell every frame. A building keeps the cell it found;
        // while it stays -1, the building retries with the point, then the box, and warns every
        // frame.
        if (e.GetPhysicsType() != kPhysicsBuilding)
        {
            e.m_VisibilityCell = g_EntityWorldServices.m_pfnFindCellAtPoint(p.x, p.y, p.z);
            return;
        }
        if (e.m_VisibilityCell != -1)
            return;
        e.m_VisibilityCell = g_EntityWorldServices.m_pfnFindCellAtPoint(p.x, p.y, p.z);
        if (e.m_VisibilityCell == -1)
            e.m_VisibilityCell = g_EntityWorldServices.m_pfnFindCellContaining(e.m_Box);
        if (e.m_VisibilityCell == -1)
            g_Console.Printf("WARNING! Entity %d (%s) is not inside any visibility portals!", e.m_ID,
                             GetTextNameFromEntityEnum(e.m_Type));
    }

    void HideInFogOfWar(CBaseEntity& e)
    {
        // Buildings are not hidden by the fog.
        if (e.GetPhysicsType() == kPhysicsBuilding)
            return;
        int column = 0;
        int row = 0;
        e.GetMapCell(&column, &row);
        // A map cell value of 0 hides the entity.
        if (g_GameWorld.m_CellMap[column][row] == 0)
            e.m_bInView = false;
    }

    void AdvanceClocks(CBaseEntity& e, double now)
    {
        // The animation clock and the sway advance by the physics time step rather than by the
        // wall-clock gap.
        const double step = CHavok::m_fTimeStep;
        e.m_AnimationClock += 1.4 * step;
        // Sway moves 4 x step toward +1 or -1 and reverses at either end; for example, a step of
        // 0.05 moves it 0.2 a frame.
        e.m_Sway += static_cast<float>(4.0 * step) * (e.m_bSwayDown ? -1.0f : 1.0f);
        if (e.m_Sway >= 1.0f)
            e.m_bSwayDown = 1;
        else if (e.m_Sway <= -1.0f)
            e.m_bSwayDown = 0;
        // The flashlight time falls by the wall-clock gap since it was last counted.
        e.m_FlashLightRemaining -= now - e.m_FlashLightLast;
        e.m_FlashLightLast = now;
    }

    // A building's door shuts itself 5000 ms after it opened; every door and
    // hatch swings by a rate in degrees per frame factor and world speed.
    void SwingDoor(CBaseEntity& e, double now)
    {
        const bool building = e.GetPhysicsType() == kPhysicsBuilding;
        if (building && e.m_bOpen && now - e.m_OpenTime > kDoorCloseDelayMs)
        {
            e.m_bOpen = false;
            // The closing cue plays only within kDoorCueDistance of the camera.
            if (e.m_CameraDistance < kDoorCueDistance)
                g_Engine.m_XAudio.Play3DCue("Bunker_Door", &e.m_vPosition);
        }
        // Buildings swing at twice the rate. The angle is clamped between 0 and kDoorOpenAngle, so
        // opening and closing stop at the ends.
        const float degrees = kDoorDegreesPerFrame * (building ? 2.0f : 1.0f) * static_cast<float>(g_FrameStep) *
                              gv_worldspeed;
        const float step = degrees * kDegreesToRadians;
        if (e.m_bOpen)
            e.m_OpenAngle = std::min(e.m_OpenAngle + step, kDoorOpenAngle);
        else
            e.m_OpenAngle = std::max(e.m_OpenAngle - step, 0.0f);
    }

    void AnimateDoors(CBaseEntity& e, double now)
    {
        if (IsDoorType(e.m_Type))
            SwingDoor(e, now);
        else if (e.m_Type == ENTITY_TYPE_RADAR_STATION)
        {
            // The engine's second clock counts degrees as radians already.
            e.m_bOpen = false;
            // Every radar station reads the same engine clock, so they all turn in step.
            e.m_OpenAngle = 3.0f * g_Engine.m_Clock2;
        }
        else
            e.m_bOpen = false;
    }

    // The distance in model diameters decides: fade out from 44 to 77, or
    // not drawn from 44 on. A model without a size is never cut off.
    void ApplyDistanceCutOff(CBaseEntity& e)
    {
        e.m_bBeyondDrawDistance = false;
        const float diameter = e.GetModelScale() * e.m_Size * 2.0f;
        const float r = diameter > 0.0f ? e.m_CameraDistance / diameter : 0.0f;
        if (!e.m_bFadeWithDistance)
        {
            e.m_bBeyondDrawDistance = r > kDrawCutOffRatio;
            return;
        }
        // The fade is 0 up to the cut-off ratio and falls to -1 across the fade span, reaching
        // -0.5 halfway. In this mode m_bBeyondDrawDistance stays false, and the entity is hidden
        // through m_bInView past kFadeHideRatio.
        e.m_FadeAmount = -std::clamp((r - kDrawCutOffRatio) / kFadeSpanRatio, 0.0f, 1.0f);
        if (r > kFadeHideRatio)
            e.m_bInView = false;
    }
}

// ---------------------------------------------------------------------------
// Burning wrecks and bodies throw fire and smoke.

namespace
{
    // Fire settings for one emission; count is the number of tries, and about half of them spawn a
    // flame.
    struct FireParameters
    {
        double lifeMs;      // L
        float  size;        // P
        int    smokeOdds;   // k: one smoke particle in k fire particles
        float  smokeSize;   // q
        int    count;       // n
    };

    bool IsWreckClass(int physics)
    {
        return physics == kPhysicsTreaded || physics == kPhysicsHelicopter;
    }

    FireParameters ChooseFire(CBaseEntity& e, int physics)
    {
        // The default flame is 1000 ms long with size 15, smoke with every flame, and 5 tries.
        // Humans and monsters get 600 ms flames of size 2, smoke with one flame in 7, and 10
        // tries.
        FireParameters fire = { 1000.0, 15.0f, 1, 1.5f, 5 };
        if (physics == kPhysicsHuman || physics == kPhysicsMonster)
            fire = { 600.0, 2.0f, 7, 2.0f, 10 };
        // A burning wreck multiplies the tries; for example, a wrecked tank tries 5 x 3 = 15
        // times.
        if (e.m_bWrecked && IsWreckClass(physics))
        {
            if (e.m_Type == ENTITY_TYPE_TANK || e.m_Type == ENTITY_TYPE_CARGO_TRUCK)
                fire.count *= 3;
            else if (e.m_Type == ENTITY_TYPE_HUMMER || e.m_Type == ENTITY_TYPE_DUNE_BUGGY)
                fire.count *= 2;
            else
                fire.count *= 4;
        }
        // The size scales by type whether wrecked or not; for example, a hummer's flame has size
        // 7.5 and a dropship's 22.5.
        if (e.m_Type == ENTITY_TYPE_HUMMER || e.m_Type == ENTITY_TYPE_DUNE_BUGGY)
            fire.size *= 0.5f;
        else if (e.m_Type == ENTITY_TYPE_DROPSHIP || e.m_Type == ENTITY_TYPE_HELICOPTER)
            fire.size *= 1.5f;
        return fire;
    }

    void SpawnRisingSmoke(const CBaseEntity& e)
    {
        const D3DXVECTOR3 velocity(0.0f, DrawBetween(0.8f, 1.2f), 0.0f);
        // Life is divided by world speed, so a faster world clears the smoke sooner.
        const float life = DrawBetween(13000.0f, 16000.0f) / gv_worldspeed;
        const float size = DrawBetween(1.0f, 1.5f);
        const float rotation = static_cast<float>(sys::rand() % 360);
        const float frame = static_cast<float>(sys::rand() % 4);
        g_EntityWorldServices.m_pfnSpawnParticle(kParticleRisingSmoke, e.m_vPosition, size, life, velocity,
                                                  rotation, frame);
    }

    // Where a flame starts: a part body of a split wreck, or an emitter point
    // carried by its bone (humans) or by the orientation into the world.
    D3DXVECTOR3 FireSource(CBaseEntity& e, int physics)
    {
        if (e.m_bWrecked && IsWreckClass(physics) && !e.m_PartBodies.empty())
        {
            // A split wreck burns from a random part body.
            const size_t part = static_cast<size_t>(sys::rand()) % e.m_PartBodies.size();
            return CHavok::GetBodyPosition(e.m_PartBodies[part]);
        }
        // Otherwise a random emitter point is used, whose w holds the bone index (-1 for none).
        const D3DXVECTOR4& point = e.m_EmitterPoints[sys::rand() % kEmitterPoints];
        const int bone = static_cast<int>(point.w);
        // Only humans use the bone matrix; other physics types, and bones out of range, use the
        // orientation.
        const D3DXMATRIX& frame = physics == kPhysicsHuman && bone >= 0 && bone < kMaxBones ? e.m_BoneMatrices[bone]
                                                                                          : e.m_matOrientation;
        const D3DXVECTOR3 local(point.x, point.y, point.z);
        D3DXVECTOR4 world;
        D3DXVec3Transform(&world, &local, &frame);
        // A zero w is taken as 1 so the divide stays finite. The point is then scaled by the model
        // scale and offset by the position.
        const float w = world.w != 0.0f ? world.w : 1.0f;
        const float s = e.GetModelScale();
        return D3DXVECTOR3(world.x / w, world.y / w, world.z / w) * s + e.m_vPosition;
    }

    void SpawnFlames(CBaseEntity& e, int physics, const FireParameters& fire)
    {
        for (int i = 0; i < fire.count; ++i)
        {
            // A try spawns a flame on one draw in two, so count is the most flames per emission.
            if ((sys::rand() & 1) == 0)
                continue;
            const D3DXVECTOR3 source = FireSource(e, physics);
            const float size = DrawAroundOne() * fire.size;
            const float life = DrawAroundOne() * static_cast<float>(fire.lifeMs);
            g_EntityWorldServices.m_pfnSpawnParticle(kParticleFire, source, size, life, D3DXVECTOR3(0, 0, 0), 0.0f,
                                                      0.0f);
            // The remainder is 0 on one draw in smokeOdds; with odds of 1, every flame also
            // smokes.
            if (sys::rand() % fire.smokeOdds != 0)
                continue;
            // Smoke lives three times the flame's life, divided by world speed: 3000 ms for a
            // vehicle at speed 1.
            const float smokeLife = static_cast<float>(3.0 * fire.lifeMs) / gv_worldspeed;
            const float smokeSize = DrawAroundOne() * fire.smokeSize;
            const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
            g_EntityWorldServices.m_pfnSpawnParticle(kParticleSmoke, source, smokeSize, smokeLife, up, 0.0f, 0.0f);
        }
    }

    void UpdateBurning(CBaseEntity& e, double now)
    {
        const int physics = e.GetPhysicsType();
        // A dead vehicle or helicopter is marked burning and wrecked on every frame it stays dead.
        if (e.m_State == kStateDead && IsWreckClass(physics))
        {
            e.m_bBurning = true;
            e.m_bWrecked = true;
        }
        const FireParameters fire = ChooseFire(e, physics);
        // Fire is thrown only while burning, at most every 150 ms, and only with the camera nearer
        // than 500 x the flame size: 7500 units for a default vehicle, 1000 for a human.
        if (!e.m_bBurning || now - e.m_LastEmberTime <= kEmberIntervalMs ||
            fire.size * 500.0f <= e.m_CameraDistance)
            return;
        e.m_LastEmberTime = now;
        if (IsWreckClass(physics) && now - e.m_LastFlameTime > kFlameIntervalMs)
        {
            e.m_LastFlameTime = now;
            SpawnRisingSmoke(e);
        }
        SpawnFlames(e, physics, fire);
    }
}

// ---------------------------------------------------------------------------
// Which physics object carries the entity this frame.

namespace
{
    void UseOnly(CBaseEntity& e, bool rigid, bool vehicle, bool character, bool parts)
    {
        // All four flags are written together, so each call leaves at most one of them set.
        e.m_bUseRigidBody = rigid;
        e.m_bUseVehicle = vehicle;
        e.m_bUseCharacterBody = character;
        e.m_bUsePartBodies = parts;
    }

    // The first seat row of the vehicle names its driver.
    bool IsDrivenByPlayer(const CBaseEntity& e)
    {
        if (g_pControlledEntity == nullptr)
            return false;
        for (const SeatEntry& seat : g_SeatTable)
        {
            if (seat.m_Vehicle == e.m_ID)
                return seat.m_Occupant == g_pControlledEntity->m_ID;
        }
        return false;
    }

    void ChoosePhysicsObject(CBaseEntity& e, int physics, bool paused)
    {
        // This starts from the default, where only props use a rigid body. Each later rule
        // overrides the earlier ones, so the last one that matches wins.
        UseOnly(e, physics == kPhysicsProp, false, false, false);
        const bool alive = e.m_State != kStateDead;
        // A living, unpaused driven type gets a vehicle object near the camera, or at any distance
        // while the player drives it.
        if (physics == kPhysicsTreaded && IsDrivenType(e.m_Type) && alive && !paused &&
            (e.m_CameraDistance < gv_vehicle_physics_cutoff_dist || IsDrivenByPlayer(e)))
            UseOnly(e, false, true, false, false);
        // A living, unseated human with health gets a character body near the camera; the
        // controlled entity gets one at any distance.
        if (physics == kPhysicsHuman && alive && e.m_Health > 0 && e.m_Seat == -1 && !paused &&
            (e.m_CameraDistance <= gv_character_physics_cutoff_dist || &e == g_pControlledEntity))
            UseOnly(e, false, false, true, false);
        // A wreck is carried by the bodies of its parts.
        if (e.m_bWrecked && IsWreckClass(physics))
            UseOnly(e, false, false, false, true);
        // Neither a capture point riding its parent nor a rocket has a body.
        if ((e.m_Type == ENTITY_TYPE_CAPTURE_POINT && e.m_pParent != nullptr) || e.m_Type == kRocketType)
            UseOnly(e, false, false, false, e.m_bUsePartBodies);
        // When connected, an entity that this machine does not control gets no physics object,
        // whatever the rules above chose.
        if (g_EntityWorldServices.m_pfnIsConnected() &&
            !g_EntityWorldServices.m_pfnIsLocallyControlledEntity(e.m_ID))
            UseOnly(e, false, false, false, false);
    }
}

// ---------------------------------------------------------------------------
// Create, follow and remove the physics objects.

namespace
{
    // A body the physics layer drops (world reset, out of the world box) is
    // forgotten by the entity in the slot that holds it.
    void ForgetCharacterBody(btRigidBody* body, void* owner)
    {
        // The owner value is the entity's id, used as its slot in g_pEntities. Only a matching
        // body is cleared, so a slot reused by another entity keeps its own body.
        const intptr_t slot = reinterpret_cast<intptr_t>(owner);
        if (slot < 0 || slot >= kMaxEntities || g_pEntities[slot] == nullptr)
            return;
        CBaseEntity* entity = g_pEntities[slot];
        if (entity->m_pCharacterBody != nullptr && entity->m_pCharacterBody->m_pRigidBody == body)
            entity->m_pCharacterBody = nullptr;
    }

    // Mass by model type: a few light and a few heavy props.
    float PropMassBonus(int type)
    {
        // This is added to 3.5 x size in CreateRigidBody; types not listed add 1.
        switch (type)
        {
        case ENTITY_TYPE_CAPTURE_POINT: return 0.1f;
        case 75: case 77: case 79: case 81: case 85: case 87: case 89: case 91: return 2.0f;
        case 83: return 15.0f;
        case 94: case 95: return 40.0f;
        default: return type >= 130 && type <= 134 ? 70.0f : 1.0f;
        }
    }

    D3DXQUATERNION OrientationQuaternion(const CBaseEntity& e)
    {
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &e.m_matOrientation);
        return q;
    }

    void CreateRigidBody(CBaseEntity& e)
    {
        const float s = e.GetModelScale();
        // The pending impulse plus one unit along x goes to the new body, and the impulse is then
        // cleared so it is used once.
        const D3DXVECTOR3 start = e.m_vBodyImpulse + D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        // Example: size 20 of a type that adds 2 gives 72; the mass never goes above 10000.
        const float mass = std::min(e.m_Size * 3.5f + PropMassBonus(e.m_Type), 10000.0f);
        const D3DXQUATERNION q = OrientationQuaternion(e);
        e.m_pRigidBody = CHavok::AddPropBody(1, e.m_Type, e.m_ID, start.x, start.y, start.z, e.m_Size * s, mass,
                                             e.m_bStaticBody, s, s, s, 0.025f, -1, e.m_vPosition.x, e.m_vPosition.y,
                                             e.m_vPosition.z, 1.0f, q.x, q.y, q.z, q.w);
        e.m_vBodyImpulse = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }

    void SyncRigidBody(CBaseEntity& e)
    {
        if (!e.m_bUseRigidBody)
        {
            CHavok::RemoveBody(e.m_pRigidBody);
            e.m_pRigidBody = nullptr;
            return;
        }
        // A new body starts from the entity's current pose, which is read back from the next frame
        // on.
        if (e.m_pRigidBody == nullptr)
        {
            CreateRigidBody(e);
            return;
        }
        e.m_matOrientation = CHavok::GetEntityBodyRotationMatrix(e.m_pRigidBody);
        e.m_vPosition = CHavok::GetEntityBodyPosition(e.m_pRigidBody);
    }

    // The physics builds the vehicle from the row whose name is the type's
    // identifier, the last such row in use; none, and it logs the identifier.
    CVehicleInstance* CreateEntityVehicle(const CBaseEntity& e)
    {
        // Types outside the description table use an empty identifier.
        const char* identifier = e.m_Type >= 0 && e.m_Type < static_cast<int>(g_EntityDescriptions.size())
                                     ? g_EntityDescriptions[e.m_Type].Identifier.c_str()
                                     : "";
        const int row = FindVehicleDefinition(identifier);
        return CHavok::CreateVehicle(row >= 0 ? &g_VehicleDefinitions[row] : nullptr, identifier, e.m_Type, e.m_ID,
                                     e.m_vPosition.x, e.m_vPosition.y, e.m_vPosition.z);
    }

    void SyncVehicle(CBaseEntity& e)
    {
        if (!e.m_bUseVehicle)
        {
            CHavok::RemoveVehicle(e.m_pVehicle);
            e.m_pVehicle = nullptr;
            return;
        }
        if (e.m_pVehicle == nullptr)
        {
            e.m_pVehicle = CreateEntityVehicle(e);
            // If creation fails, the flag stays set and creation is tried again next frame.
            if (e.m_pVehicle == nullptr)
                return;
            // A new vehicle starts moving along the forward row at the entity's throttle, so
            // switching to physics keeps its speed.
            D3DXVECTOR3 ahead(e.m_matOrientation(2, 0), e.m_matOrientation(2, 1), e.m_matOrientation(2, 2));
            D3DXVec3Normalize(&ahead, &ahead);
            ahead *= e.m_Throttle;
            CHavok::SetVehicleLinearVelocity(e.m_pVehicle, ahead.x, ahead.y, ahead.z);
        }
        e.m_matOrientation = CHavok::GetVehicleRotationMatrix(e.m_pVehicle);
        e.m_vPosition = CHavok::GetVehiclePosition(e.m_pVehicle);
    }

    void StepCharacterBody(CBaseEntity& e)
    {
        // The entity keeps the movement record in its own layout.
        CharacterMoveState state;
        // The movement values are copied into the physics layer's record and back out after the
        // step.
        state.m_AirTime = e.m_CharacterState.m_FallTime;
        state.m_MoveState = e.m_CharacterState.m_ControllerState;
        state.m_Velocity = e.m_CharacterState.m_vLinearVelocity;
        // Swim and tread-water animations mark the body as floating.
        const bool floating = e.m_AnimIdB == kAnimationSwim || e.m_AnimIdB == kAnimationTreadWater;
        CHavok::UpdateCharacterMovement(&state, e.m_pCharacterBody, e.m_vMoveVelocity.x, e.m_vMoveVelocity.y,
                                        e.m_vMoveVelocity.z, e.m_vPendingImpulse.x, e.m_vPendingImpulse.y,
                                        e.m_vPendingImpulse.z, floating);
        e.m_vPendingImpulse = D3DXVECTOR3(0.0f, 0.0f, 0.0f);   // handed to this step
        e.m_CharacterState.m_FallTime = state.m_AirTime;
        e.m_CharacterState.m_ControllerState = state.m_MoveState;
        e.m_CharacterState.m_vLinearVelocity = state.m_Velocity;
        e.m_vPosition = CHavok::GetCharacterPosition(e.m_pCharacterBody);
    }

    void ApplyImpactDamage(CBaseEntity& e)
    {
        // Collected impact damage is applied once, truncated to an integer, then cleared with its
        // attacker; for example, 12.7 applies 12.
        if (e.m_ImpactDamage <= 0.0f)
            return;
        e.ApplyDamage(static_cast<int32_t>(e.m_ImpactDamage), e.m_ImpactAttacker, e.m_vImpactDirection, 0, 0, 1.0f,
                      1.0f);
        e.m_ImpactDamage = 0.0f;
        e.m_ImpactAttacker = -1;
    }

    void SyncCharacterBody(CBaseEntity& e)
    {
        if (!e.m_bUseCharacterBody)
        {
            e.RemoveCharacterBody();
            return;
        }
        if (e.m_pCharacterBody != nullptr)
        {
            StepCharacterBody(e);
            ApplyImpactDamage(e);
            return;
        }
        // An entity with id -1 gets no body, because the id is the owner value the drop callback
        // relies on.
        if (e.m_ID == -1)
            return;
        CHavok::CreateCharacterBody(&e.m_pCharacterBody, e.m_ID, e.m_vPosition.x, e.m_vPosition.y, e.m_vPosition.z);
        // Later drops by the physics layer then unlink the body through ForgetCharacterBody.
        if (e.m_pCharacterBody != nullptr)
            CHavok::SetBodyDropCallback(e.m_pCharacterBody->m_pRigidBody, &ForgetCharacterBody,
                                        reinterpret_cast<void*>(static_cast<intptr_t>(e.m_ID)));
    }

    // One prop body per joint of the wreck model, then the explosion. The
    // split is made once per wreck: a model without joints, or a world that
    // makes no bodies, gives a wreck without part bodies, not an explosion
    // every frame.
    void SplitIntoParts(CBaseEntity& e)
    {
        e.m_bPartsSplit = true;
        const int model = WreckModelType(e.m_Type);
        CD3DSkinnedMesh* mesh = TypeMesh(model);
        if (mesh == nullptr || mesh->m_Joints.empty())
        {
            g_Console.Printf("WARNING! Wreck of entity %d (type %d) has no model parts to break into (model %d)",
                             e.m_ID, e.m_Type, model);
            return;
        }
        // The entity's decals are cleared before it breaks up.
        ClearEntityDecals(e.m_ID);
        const float s = e.GetModelScale();
        const D3DXQUATERNION q = OrientationQuaternion(e);
        const int parts = static_cast<int>(mesh->m_Joints.size());
        for (int i = 0; i < parts; ++i)
        {
            // Each part is a prop body for joint i, placed at the entity's pose with mass equal to
            // its size. A failed part is skipped, so there can be fewer parts than joints.
            btRigidBody* body = CHavok::AddPropBody(0, model, e.m_ID, 0.0f, 0.0f, 0.0f, e.m_Size * s, e.m_Size, false,
                                                    s, s, s, 0.025f, i, e.m_vPosition.x, e.m_vPosition.y,
                                                    e.m_vPosition.z, 1.0f, q.x, q.y, q.z, q.w);
            if (body != nullptr)
                e.m_PartBodies.push_back(body);
        }
        g_EntityWorldServices.m_pfnCreateExplosion(e.m_vPosition, D3DXVECTOR3(-1.0f, -1.0f, -1.0f), 1.5f, false, -1,
                                                    1.0f);
    }

    // A split wreck follows its first part.
    void SyncPartBodies(CBaseEntity& e)
    {
        // Only a wreck keeps the split mark; an entity that is no longer wrecked may split again.
        if (!e.m_bWrecked)
            e.m_bPartsSplit = false;
        if (!e.m_bUsePartBodies)
        {
            if (!e.m_PartBodies.empty())
                e.RemovePartBodies();
            return;
        }
        if (e.m_PartBodies.empty() && !e.m_bPartsSplit)
            SplitIntoParts(e);
        if (e.m_PartBodies.empty())
            return;
        // The first part's matrix gives the orientation with its translation zeroed, and its body
        // position gives the position.
        e.m_matOrientation = CHavok::GetBoneMatrix(e.m_PartBodies[0]);
        e.m_matOrientation.m[3][0] = e.m_matOrientation.m[3][1] = e.m_matOrientation.m[3][2] = 0.0f;
        e.m_vPosition = CHavok::GetBodyPosition(e.m_PartBodies[0]);
    }
}

// ---------------------------------------------------------------------------
// The update itself, in its order.

void CBaseEntity::UpdateCommon()
{
    const double now = GetTimerTime();
    const bool held = IsHeld();
    // A pause also stops burning and physics use, while a round end only stops clocks, doors and
    // the muzzle flag.
    const bool paused = g_Engine.m_Paused;

    FollowParent(*this);
    // The camera distance is refreshed on about one frame in five, so it may be a few frames old.
    if (sys::rand() % 5 == 3)
        UpdateCameraDistance();
    if (!g_EntityWorldServices.m_pfnIsConnected())
        KillIfOutsideWorld();
    GetBroadphaseCell(&m_GridCellX, &m_GridCellZ, m_vPosition.x, m_vPosition.z);
    UpdateBoundingBox();
    const int physics = GetPhysicsType();
    if (physics == kPhysicsTreaded)
        UpdateGroundCorners(*this);
    TestView(*this);
    UpdateLights(*this, now);
    // The flag stays true for gv_muzzleflash_timescale x 40 / world speed ms after a shot: 40 ms
    // at timescale 1 and speed 1. While held it keeps its value.
    if (!held)
        m_bRecentlyFired = gv_muzzleflash_timescale * 40.0f / gv_worldspeed > now - m_LastShotTime;
    // The controlled entity starts as drawn; the single-type display, the fog and the distance
    // fade can still clear this.
    if (this == g_pControlledEntity)
        m_bInView = true;
    UpdateVisibilityCell(*this);
    // m_bIgnoreDamage lasts only until the next common update.
    m_bIgnoreDamage = false;
    if (g_EntityWorldServices.m_pfnIsSingleTypeDisplay())
        m_bInView = m_Type == ENTITY_TYPE_BUNKER_INTERIOR;
    if (g_CurrentGameplayMode == kGameModeGangWar)
        HideInFogOfWar(*this);
    if (!held && physics != kPhysicsProp)
    {
        AdvanceClocks(*this, now);
        AnimateDoors(*this, now);
    }
    ApplyDistanceCutOff(*this);
    if (!paused)
        UpdateBurning(*this, now);

    // The physics steps come last, so this frame's view and fire decisions use the pose from
    // before the read-back.
    ChoosePhysicsObject(*this, physics, paused);
    SyncRigidBody(*this);
    SyncVehicle(*this);
    SyncCharacterBody(*this);
    SyncPartBodies(*this);
}

// ---------------------------------------------------------------------------
// Helpers the factory and the base input step call.

bool CBaseEntity::KillIfOutsideWorld()
{
    // Outside means at or beyond ±kWorldSquareHalf in x or z; height is ignored.
    const bool outside = m_vPosition.x >= kWorldSquareHalf || m_vPosition.x <= -kWorldSquareHalf ||
                         m_vPosition.z >= kWorldSquareHalf || m_vPosition.z <= -kWorldSquareHalf;
    // An entity that is already dead is not killed again.
    if (!outside || m_State == kStateDead)
        return false;
    // No attacker and no body part; the hit pushes upwards, and barely.
    KillEntity(this, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 255, -1, false, 0.001f, 0.001f, false);
    return true;
}

// A model without vertices, or with vertices bound to no valid bone, is
// reported once here; the points then start at the entity's centre or follow
// its orientation.
void CBaseEntity::FillEmitterPoints()
{
    CD3DSkinnedMesh* mesh = TypeMesh(m_Type);
    if (mesh != nullptr && mesh->m_SourceVertices.empty())
        g_Console.Printf("WARNING! Model of entity type %d has no vertices, entity %d emits from its centre",
                         m_Type, m_ID);
    int unbound = 0;
    // Each point is drawn on its own, so the same vertex can appear more than once.
    for (D3DXVECTOR4& point : m_EmitterPoints)
    {
        point = GetRandomSurfacePoint();
        if (point.w < 0.0f)
            ++unbound;
    }
    if (unbound > 0)
        g_Console.Printf("WARNING! Model of entity type %d has vertices bound to no valid bone (%d of %d emitter "
                         "points), entity %d",
                         m_Type, unbound, kEmitterPoints, m_ID);
}

// One draw picks the vertex. A vertex bound to no valid bone gives -1, which
// the fire takes as "carried by the entity's orientation".
D3DXVECTOR4 CBaseEntity::GetRandomSurfacePoint()
{
    CD3DSkinnedMesh* mesh = TypeMesh(m_Type);
    if (mesh == nullptr || mesh->m_SourceVertices.empty())
        return D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    const size_t index = static_cast<size_t>(sys::rand()) % mesh->m_SourceVertices.size();
    const SkinnedVertex& vertex = mesh->m_SourceVertices[index];
    // Only the vertex's first bone index decides; a negative, NaN or out-of-range value gives -1.
    float bone = vertex.boneIndices[0];
    if (!(bone >= 0.0f && bone < static_cast<float>(kMaxBones)))
        bone = -1.0f;
    return D3DXVECTOR4(vertex.position[0], vertex.position[1], vertex.position[2], bone);
}

// The camera circles the entity's middle at a distance in model sizes, the
// mouse turning it and the wheel moving it in and out.
void CBaseEntity::UpdateOrbitCamera()
{
    // Only the controlled entity drives the orbit camera, and not while a GUI window is open.
    if (this != g_pControlledEntity || g_GUI.openCount > 0)
        return;
    UpdateCameraDistance();
    m_LastUseTime = GetTimerTime();
    const MouseState& mouse = g_Engine.m_DirectInput.m_MouseState;
    const float sensitivity = static_cast<float>(g_MouseSensitivity);
    // Mouse x turns the yaw, mouse y the pitch (scaled by g_MouseYFactor), and the wheel the
    // distance, each clamped to its limits.
    g_OrbitCameraYaw -= static_cast<float>(mouse.lX) * sensitivity;
    g_OrbitCameraPitch += static_cast<float>(mouse.lY) * sensitivity * g_MouseYFactor;
    g_OrbitCameraPitch = std::clamp(g_OrbitCameraPitch, -kOrbitPitchLimit, kOrbitPitchLimit);
    g_fOrbitCameraDistance -= static_cast<float>(mouse.lZ) * sensitivity;
    g_fOrbitCameraDistance = std::clamp(g_fOrbitCameraDistance, kOrbitMinDistance, kOrbitMaxDistance);

    const float s = GetModelScale();
    const D3DXVECTOR3 focus = m_vPosition + D3DXVECTOR3(0.0f, m_Size * 0.5f * s, 0.0f);
    // For example, size 50, scale 1 and distance 10 give 50 x 2 / 5 x 10 = 200 units.
    const float reach = m_Size * 2.0f * s / 5.0f * g_fOrbitCameraDistance;
    D3DXVECTOR3 eye(focus.x - reach * cosf(g_OrbitCameraYaw), focus.y - reach * sinf(-g_OrbitCameraPitch),
                    focus.z - reach * sinf(g_OrbitCameraYaw));
    const float water = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
    // The eye is raised to at least kOrbitMinHeight and to at least the clearance above the water.
    eye.y = std::max({ eye.y, kOrbitMinHeight, water + kOrbitWaterClearance });

    const float across = sqrtf((eye.x - focus.x) * (eye.x - focus.x) + (eye.z - focus.z) * (eye.z - focus.z));
    // The view angles are derived from the adjusted eye, so a raised eye looks down toward the
    // focus; an eye level with the focus gives pitch 0.
    const float pitch = Degrees(atan2f(across, eye.y - focus.y)) - 90.0f;
    const float yaw = Degrees(atan2f(focus.z - eye.z, focus.x - eye.x)) - 90.0f;
    g_Engine.m_vViewAngles = D3DXVECTOR3(pitch, yaw, 0.0f);
    // The view position is stored negated.
    g_Engine.m_vViewPosition = -eye;
    g_Engine.m_fViewGroundHeight = kGroundLevel;
    SetupViewFrustum(yaw + 90.0f);
    g_Engine.UpdateViewMatrices();
    SetupViewFrustum(yaw + 90.0f);
}

// ---------------------------------------------------------------------------
// Bounds and bones: least bodies until the mesh code that owns them lands.

void CBaseEntity::UpdateBoundingBox()
{
    BuildBoundingBox();
}

D3DXVECTOR3 CBaseEntity::GetBoneWorldPosition(int32_t bone)
{
    D3DXVECTOR3 p;
    GetBoneWorldPosition(&p, bone);
    return p;
}
