/*
 * Runs one ground vehicle entity for each frame: its AI, its turret and its dust, with the physics
 * vehicle (CHavok) doing the moving. Update is the frame driver. A dead vehicle only settles onto
 * the ground. Otherwise it times dust and poses wheel and track joints. A player-driven vehicle,
 * or any vehicle once the round is over, goes straight to FinishFrame. Every other vehicle first
 * runs FrameStep to reset its per-frame state, then takes the server's row, drives traffic, fights
 * targets and follows a path or stands. FinishFrame then sends the driver input to physics and
 * reads back speed, RPM and wheels. ProcessInput is the player's control step, and
 * g_VehicleTargetSearches is a per-frame budget shared by every vehicle.
 */
#include "entities/TreadedVehicleEntity.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityPath.h"
#include "entities/EntityTable.h"
#include "entities/EntityVehicleReadBack.h"
#include "entities/EntityWorldServices.h"
#include "entities/GeometryTests.h"
#include "entities/VehicleDefinition.h"
#include "entities/VehicleServices.h"
#include "entities/PlayerView.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleControls.h"
#include "entities/VehicleHud.h"
#include "engine/KeyBindings.h"
#include "render/Camera.h"
#include "ui/GUI.h"
#include "models/D3DSkinnedMesh.h"
#include "net/Client.h"
#include "physics/Havok.h"
#include "physics/VehicleInstance.h"
#include "physics/VehicleReadBack.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "city/StreetNodes.h"
#include "city/TrafficLights.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cmath>

// Counts the SearchTarget calls made by all treaded vehicles in the current frame. FightTargets
// zeroes it whenever the timer time differs from s_TargetSearchFrame, and a timed search is
// allowed only while the count is below kTargetSearchesPerFrame.
int32_t g_VehicleTargetSearches = 0;
static double s_TargetSearchFrame = -1.0;   // the frame the count belongs to

namespace
{
    // Converts model-space joint pivots and m_Size into world units, for wheel points, the muzzle
    // point and the reach and arrival radii.
    const float  kModelScale        = 0.225f;
    // kQuarterTurn is a quarter turn in radians, and kDegrees is the number of degrees in one
    // radian.
    const float  kQuarterTurn       = 1.5707964f;
    const float  kDegrees           = 57.29577951309679f;
    // Caps the AI frame step, so a long stall advances traffic driving by at most 0.15 s.
    const double kMaxFrameStepMs    = 150.0;
    const float  kDustSpeedSpan     = 50.0f;
    const double kDustMinMs         = 60.0;
    const double kDustMaxMs         = 100.0;
    const float  kDustCameraRange   = 1000.0f;
    // Added under the square root so the distance to a street node is never exactly zero.
    const float  kNodeDistanceBias  = 0.00039960007f;
    // Applied once per frame with no path: a throttle of 100 falls to 97 after one frame and to
    // about 4.8 after 100 frames.
    const float  kThrottleDecay     = 0.97f;
    // An attacker that hit this vehicle within the last 30 s is re-targeted before the regular
    // search.
    const double kRevengeWindowMs   = 30000.0;
    // A target is engaged inside 300 plus up to 100 more, scaled by the vehicle's m_RandomFactor.
    // Inside kHoldFireRange the vehicle also stops its throttle.
    const float  kEngageRange       = 300.0f;
    const float  kEngageRandomRange = 100.0f;
    const float  kHoldFireRange     = 150.0f;
    const float  kRPMFollowRate     = 5000.0f;   // RPM a second
    // The skid energy given to every joint when the server's row flags a skid.
    const float  kNetworkSkid       = 500.0f;
    const double kRemoteDriverHoldMs = 500.0;   // several of a driving game's reports (15 a second)

    // Values of a mesh joint's m_Kind: only wheel and track joints are posed by UpdateJoints.
    enum JointKind : int32_t
    {
        JOINT_KIND_WHEEL         = 7,
        JOINT_KIND_STEERED_WHEEL = 8,
        JOINT_KIND_TRACK_A       = 14,
        JOINT_KIND_TRACK_B       = 15,
    };

    enum ParticleKind : int32_t
    {
        PARTICLE_SMOKE      = 4,
        PARTICLE_DUST       = 5,
        PARTICLE_DUST_CLOUD = 11,
        PARTICLE_CASING     = 13,
    };

    // Divides sys::rand() by 32767, so a draw of 0 gives low and a draw of 32767 gives high.
    float RandomRange(float low, float high)
    {
        return low + (high - low) * static_cast<float>(sys::rand()) / 32767.0f;
    }

    D3DXVECTOR3 Flat(const D3DXVECTOR3& v)
    {
        return D3DXVECTOR3(v.x, 0.0f, v.z);
    }

    D3DXVECTOR3 Unit(const D3DXVECTOR3& v)
    {
        D3DXVECTOR3 out;
        D3DXVec3Normalize(&out, &v);
        return out;
    }

    // The row turned a quarter about the up axis (its right-hand side).
    D3DXVECTOR3 QuarterTurn(const D3DXVECTOR3& v)
    {
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, kQuarterTurn);
        D3DXVECTOR3 out;
        D3DXVec3TransformNormal(&out, &v, &turn);
        return out;
    }

    // Returns the first model of the vehicle type, or null for a type outside the model table.
    CD3DSkinnedMesh* ModelOf(int32_t type)
    {
        if (type < 0 || type >= kMaxEntityModels)
            return nullptr;
        return pEntityModels[type][0];
    }

    // Reads the translation row of the joint's absolute bind matrix, which is the joint's rest
    // position in model space.
    D3DXVECTOR3 JointPivot(const SkinnedJoint& joint)
    {
        return D3DXVECTOR3(joint.m_AbsoluteBind(3, 0), joint.m_AbsoluteBind(3, 1), joint.m_AbsoluteBind(3, 2));
    }

    bool IsLive(const CBaseEntity* e)
    {
        return e != nullptr && e->m_State != kStateDead;
    }
}

// Milliseconds between turret shots, before UseItem divides by the world speed: 150 for the
// hummer, 4500 for the tank, 1000 for every other type.
double GetWeaponFireInterval(int32_t type)
{
    if (type == VEHICLE_TYPE_HUMMER)
        return 150.0;
    if (type == VEHICLE_TYPE_TANK)
        return 4500.0;
    return 1000.0;
}

// Examples: throttle 0 gives 100 ms; throttle 25 gives 50, raised to 60; throttle 50 or more gives
// 60; throttle −25 gives 150, cut to 100.
double GetDustInterval(float throttle)
{
    const double interval = (1.0 - static_cast<double>(throttle) / kDustSpeedSpan) * 100.0;
    return std::clamp(interval, kDustMinMs, kDustMaxMs);
}

CTreadedVehicleEntity::CTreadedVehicleEntity()
    : CBaseEntity(),
      m_vUpVector(0.0f, 1.0f, 0.0f), m_SettleTime(0.0), m_DustTime(0.0), m_Acceleration(0.0f),
      m_Steering(0.0f), m_bHandbrake(0), m_Joints{}, m_VehicleSpeed(0.0f), m_EngineRPM(0.0f), m_Gear(0.0f),
      m_bReverseGear(0), m_RPMTime(0.0), m_TargetRPM(0.0f), m_WheelSpin(0.0f)
{
}

void CTreadedVehicleEntity::PrintStateToConsole()
{
    PrintEntityState("CTreadedVehicleEntity", "Treaded Vehicle");
}

int32_t CTreadedVehicleEntity::GetPhysicsType()
{
    return kPhysicsTreaded;
}

// Falls back to definition row 0 when the vehicle's index lies outside the table, so callers
// always get a definition.
const VehicleDefinition& CTreadedVehicleEntity::Definition()
{
    const int32_t row = GetVehicleDefinitionIndex();
    return g_VehicleDefinitions[row >= 0 && row < kMaxVehicleDefinitions ? row : 0];
}

// True when the controlled entity is this vehicle itself, or a human entity with a valid id whose
// seat entry names this vehicle.
bool CTreadedVehicleEntity::IsPlayerDriven()
{
    CBaseEntity* controlled = g_pControlledEntity;
    if (controlled == nullptr)
        return false;
    if (controlled == this)
        return true;
    if (controlled->GetPhysicsType() != kPhysicsHuman || controlled->m_ID < 0 || controlled->m_ID >= kMaxEntities)
        return false;
    const int32_t seat = FindSeatByOccupant(controlled->m_ID);
    return seat >= 0 && seat < kMaxSeats && g_SeatTable[seat].m_Vehicle == m_ID;
}

// A remote driver counts only while a report arrived within the last 500 ms and some seat still
// belongs to this vehicle.
bool CTreadedVehicleEntity::IsRemotelyDriven(double now)
{
    return now - m_RemoteDriverTime <= kRemoteDriverHoldMs && FindSeatByVehicle(m_ID) >= 0;
}

// The orientation's third row is the facing axis; SideAxis turns it a quarter about up.
D3DXVECTOR3 CTreadedVehicleEntity::ForwardAxis() const
{
    return D3DXVECTOR3(m_matOrientation(2, 0), m_matOrientation(2, 1), m_matOrientation(2, 2));
}

D3DXVECTOR3 CTreadedVehicleEntity::SideAxis() const
{
    return QuarterTurn(ForwardAxis());
}

// ---------------------------------------------------------------------------
// The frame.

void CTreadedVehicleEntity::Update(int32_t a, int32_t /*b*/)
{
    // A dead vehicle keeps no throttle or engine speed; it only re-settles its height and up
    // vector, and only on the a == 0 call.
    if (m_State == kStateDead)
    {
        if (a == 0)
            SettleOnGround();
        m_Throttle = 0.0f;
        m_EngineRPM = 0.0f;
        return;
    }
    bool makeDust = false;
    UpdateDustTiming(a, &makeDust);
    if (a == 0 && ModelOf(m_Type) != nullptr)
        UpdateJoints(makeDust);

    // Player input (ProcessInput) or the end of the round replaces all AI for this frame.
    const bool playerDriven = IsPlayerDriven();
    if (playerDriven || g_Engine.m_RoundOver)
    {
        FinishFrame(playerDriven);
        return;
    }
    // FrameStep must run before the steps below, because it resets the state, horn, skid and
    // driver input that they then set again.
    const double dt = FrameStep();
    if (g_Client.IsConnected())
        ApplyNetworkRow(dt);
    const bool traffic = m_bFollowsStreetNodes && m_StreetNode >= 0;
    if (traffic)
        DriveTraffic(dt);
    // Team 255 takes no part in combat, and SearchTarget likewise skips targets on team 255.
    if (gv_ai_aggression >= 1.0f && m_Team != 255)
        FightTargets(dt);
    // Paths are followed only in the driving or ordered states. FrameStep sets DRIVING whenever a
    // path exists, but AimTurretAt may switch a cargo truck or dune buggy to IN_RANGE first, which
    // pauses path following for that frame.
    if (!traffic && m_pPath != nullptr && (m_State == VEHICLE_STATE_DRIVING || m_State == VEHICLE_STATE_ORDERED))
        FollowPath();
    else if (!traffic && m_pPath == nullptr && !IsRemotelyDriven(GetTimerTime()))
    {
        // Standing: the record keeps full drive with the handbrake; the
        // physics vehicle gives no drive while the handbrake is on.
        m_Steering = 0.0f;
        m_bHandbrake = 1;
        m_Acceleration = -1.0f;
    }
    FinishFrame(false);
}

void CTreadedVehicleEntity::UpdateDustTiming(int32_t /*a*/, bool* makeDust)
{
    const double now = GetTimerTime();
    // Dust is considered only after its throttle-based interval has passed, within 1000 units of
    // the camera, and while the round is running and not paused.
    if (now - m_DustTime <= GetDustInterval(m_Throttle) || m_CameraDistance >= kDustCameraRange ||
        g_Engine.m_RoundOver || g_Engine.m_Paused)
        return;
    m_DustTime = now;
    *makeDust = std::fabs(m_Throttle) > 1.0f;
}

void CTreadedVehicleEntity::UpdateJoints(bool makeDust)
{
    CD3DSkinnedMesh* mesh = ModelOf(m_Type);
    const VehicleDefinition& definition = Definition();
    const bool tank = m_Type == VEHICLE_TYPE_TANK;
    const bool traffic = m_bFollowsStreetNodes && m_StreetNode >= 0;
    // Capped at kMaxBones, so a mesh with more joints never indexes past m_Joints.
    const int joints = std::min(static_cast<int>(mesh->m_Joints.size()), kMaxBones);
    int wheel = 0;
    for (int j = 0; j < joints; ++j)
    {
        VehicleJointState& state = m_Joints[j];
        const int32_t kind = mesh->m_Joints[j].m_Kind;
        // Offsets are cleared on every call, so joints that are not wheels or tracks, and every
        // joint of a vehicle other than the tank, keep a zero offset.
        state.m_vOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        const bool isWheel = kind == JOINT_KIND_WHEEL || kind == JOINT_KIND_STEERED_WHEEL;
        const bool isTrack = kind == JOINT_KIND_TRACK_A || kind == JOINT_KIND_TRACK_B;
        if (!isWheel && !isTrack)
            continue;
        const D3DXVECTOR3 local = JointPivot(mesh->m_Joints[j]);
        D3DXVECTOR3 point;
        // Model point to world: rotate by the orientation, scale by kModelScale, add the position,
        // then force the height to the ground level.
        D3DXVec3TransformCoord(&point, &local, &m_matOrientation);
        point = point * kModelScale + m_vPosition;
        point.y = kVehicleGroundHeight;
        if (isWheel)
        {
            if (state.m_bContact == 1 && !traffic && makeDust)
                MakeWheelDust(state, point, local);
            // Only the definition's wheels have a radius; the table holds at most 16.
            const int wheels = std::clamp(definition.ChassisNumWheels, 0, kMaxVehicleWheels);
            // Because point.y was just set to kVehicleGroundHeight, a tank wheel's offset works
            // out to that wheel's radius, and a track's offset to 0.25.
            if (tank && wheel < wheels)
                state.m_vOffset.y = kVehicleGroundHeight - point.y + definition.Wheels[wheel].Radius;
            // Counts wheel joints in mesh order; the n-th wheel joint takes the n-th definition
            // wheel's radius.
            ++wheel;
        }
        else if (tank)
            state.m_vOffset.y = kVehicleGroundHeight - point.y + 0.25f;
    }
}

void CTreadedVehicleEntity::MakeWheelDust(const VehicleJointState& joint, const D3DXVECTOR3& point,
                                          const D3DXVECTOR3& local)
{
    // Scales each particle's drift by the wheel's spin speed, with the sign reversed.
    const float push = joint.m_SkidSpeed * -0.1f;
    // Example: a skid of 60 gives 0.5 + 0.05 = 0.55, which dust scales by 0.55 and smoke by 0.7;
    // from a skid of 114 on the strength stays at 1.05.
    const float strength = std::min(joint.m_Skid / 120.0f, 1.0f) + 0.05f;
    // A heavy skid (skid state 1 and skid above 200) gives one smoke puff and no dust.
    if (m_SkidState == 1 && joint.m_Skid > 200.0f)
    {
        const D3DXVECTOR3 at(point.x, 1523.3f, point.z);
        // Example: a skid of 60 or more gives 500 to 699 ms multiplied by 1.001.
        const float life = (500.0f + RandomRange(0.0f, 199.0f)) * (std::min(joint.m_Skid / 60.0f, 1.0f) + 0.001f);
        const D3DXVECTOR3 motion((RandomRange(-0.1f, 0.1f) + local.x) * push,
                                 (RandomRange(-0.25f, 0.01f) + local.y) * push, (RandomRange(-0.1f, 0.1f) + local.z) * push);
        g_EntityWorldServices.m_pfnSpawnParticle(PARTICLE_SMOKE, at, strength * 0.7f, life, motion, 0.0f, 0.0f);
        return;
    }
    // Dust needs a skid state other than 1 and more than 100 skid energy. A skid state of 1 with
    // 200 or less gives nothing.
    if (m_SkidState == 1 || joint.m_Skid <= 100.0f)
        return;
    const float life = (800.0f + RandomRange(0.0f, 299.0f)) * (std::min(joint.m_Skid / 60.0f, 1.0f) + 0.05f);
    const D3DXVECTOR3 motion((RandomRange(-0.1f, 0.1f) + local.x) * push, (RandomRange(-0.1f, 0.1f) + local.y) * push,
                             (RandomRange(-0.1f, 0.1f) + local.z) * push);
    g_EntityWorldServices.m_pfnSpawnParticle(PARTICLE_DUST, point, strength * 0.55f, life, motion, 0.0f, 0.0f);
    // Five rising cloud particles, each lasting 1500 ms, go with each dust particle.
    for (int i = 0; i < 5; ++i)
    {
        const D3DXVECTOR3 rise(RandomRange(-0.2f, 0.2f), RandomRange(1.0f, 2.0f), RandomRange(-0.2f, 0.2f));
        g_EntityWorldServices.m_pfnSpawnParticle(PARTICLE_DUST_CLOUD, point, RandomRange(0.65f, 1.3f), 1500.0f, rise,
                                                 0.0f, 0.0f);
    }
}

double CTreadedVehicleEntity::FrameStep()
{
    const double now = GetTimerTime();
    // Converted to seconds: a 40 ms gap gives 0.04, a 500 ms gap gives 0.15, and a clock step
    // backwards gives 0.
    const double dt = std::clamp(now - m_LastInputTime, 0.0, kMaxFrameStepMs) / 1000.0;
    m_LastInputTime = now;
    // The traveller runs along +z at a fixed speed and jumps back to its restart point once it
    // passes the wrap line.
    if (m_Type == VEHICLE_TYPE_TRAVELLER)
    {
        m_vPosition.z += static_cast<float>(dt) * kTravellerSpeed * gv_worldspeed;
        if (m_vPosition.z >= kTravellerWrapZ)
            m_vPosition.z = kTravellerRestartZ;
    }
    m_bOpen = false;
    // Police cars and vans keep their horn state across frames; every other type's horn is cleared
    // here.
    if (m_Type != VEHICLE_TYPE_POLICE_CAR && m_Type != VEHICLE_TYPE_POLICE_VAN)
        m_bHorn = false;
    m_SkidState = -1;
    if (!HasPhysicsVehicle())
    {
        m_EngineRPM = 0.0f;
        m_VehicleSpeed = 0.0f;
        m_Throttle = 0.0f;
    }
    // A remote driver's reported input stays until the next report.
    if (!IsRemotelyDriven(now))
        SetDriverInput(0.0f, 0.0f, 0);
    // Every AI frame starts as standing. A vehicle with a path is driving; one without a path lets
    // its throttle decay.
    m_State = VEHICLE_STATE_STANDING;
    m_LampsAndSteering[2] = 0.0f;
    if (m_pPath == nullptr)
        m_Throttle *= kThrottleDecay;
    else
        m_State = VEHICLE_STATE_DRIVING;
    return dt;
}

// The server's row for this slot: wheel phase, engine, horn and skid. The
// row's vehicle bytes are, in order, the horn, the skid flag, the engine
// speed (0..255 for 0..10000 RPM) and the signed wheel speed in tenths.
void CTreadedVehicleEntity::ApplyNetworkRow(double dt)
{
    // m_CurrentStates is indexed by slot id, so ids outside the shared slots get no row.
    if (m_ID < 0 || m_ID >= kSharedEntitySlots)
        return;
    const NetEntityState& row = g_Client.m_CurrentStates[m_ID];
    if (!row.valid)
        return;
    // The wheel-speed byte is read as signed tenths: a byte of −50 gives −5.0, and with dt 0.05 it
    // moves the wheel phase by −0.075.
    m_Speed += static_cast<float>(static_cast<int8_t>(row.vehicleValue2)) / 10.0f * static_cast<float>(dt) * 0.3f;
    // Example: an engine byte of 128 gives about 5020 RPM, and 255 gives 10000.
    m_EngineRPM = static_cast<float>(row.vehicleValue1) / 255.0f * 10000.0f;
    m_bHorn = row.vehicleFlag != 0;
    const bool skid = row.vehicleSpare == 1;
    m_SkidState = skid ? 1 : -1;
    m_SkidIntensity = skid ? kNetworkSkid : 0.0f;
    for (VehicleJointState& joint : m_Joints)
        joint.m_Skid = skid ? kNetworkSkid : 0.0f;
}

// -1 when the point lies on the side axis's side (steer right), +1 on the
// other, 0 when it is nearly straight ahead.
float CTreadedVehicleEntity::SteerTowards(const D3DXVECTOR3& point)
{
    // Uses only the flat direction, so the height of the point does not affect steering.
    const D3DXVECTOR3 direction = Unit(Flat(point - m_vPosition));
    const D3DXVECTOR3 side3 = Unit(Flat(SideAxis()));
    const float side = D3DXVec3Dot(&direction, &side3);
    // Inside ±kSteeringDeadBand the wheels stay straight, so the vehicle does not wobble around a
    // target straight ahead.
    if (side > kSteeringDeadBand)
        return -1.0f;
    if (side < -kSteeringDeadBand)
        return 1.0f;
    return 0.0f;
}

void CTreadedVehicleEntity::DriveTraffic(double dt)
{
    // A node index past the list is logged and drops the vehicle out of traffic mode, since the
    // traffic test needs m_StreetNode ≥ 0.
    if (m_StreetNode >= static_cast<int32_t>(g_VehicleNodes.size()))
    {
        g_Console.Printf("CTreadedVehicleEntity::[Street node %d outside the list]", m_StreetNode);
        m_StreetNode = -1;
        return;
    }
    const VehicleNode& node = g_VehicleNodes[m_StreetNode];
    // Prefers the forward link and uses the backward one only when there is no forward link; an
    // index past the list counts as no link.
    int32_t next = node.forwardNode != -1 ? node.forwardNode : node.backwardNode;
    if (next >= static_cast<int32_t>(g_VehicleNodes.size()))
        next = -1;
    // At the end of a route the vehicle stops with the handbrake on and asks the road service for
    // the nearest road.
    if (next < 0)
    {
        m_Throttle = 0.0f;
        SetDriverInput(0.0f, 0.0f, 1);
        m_State = VEHICLE_STATE_STANDING;
        g_VehicleServices.m_pfnFindNearestRoad(m_vPosition.x, m_vPosition.y, m_vPosition.z);
        return;
    }
    const double now = GetTimerTime();
    // The blocking test is costly (all entities and all lights), so it runs at most once per
    // kBlockedTestMs; m_bBlocked holds the result in between.
    if (now - m_ClassTimer6 >= kBlockedTestMs)
    {
        m_ClassTimer6 = now;
        m_bBlocked = TestBlocked();
    }
    const D3DXVECTOR3 target(node.x, node.y, node.z);
    const float dx = target.x - m_vPosition.x;
    const float dz = target.z - m_vPosition.z;
    const float distance = sqrtf(dx * dx + dz * dz + kNodeDistanceBias);
    const D3DXVECTOR3 travel = Unit(Flat(ForwardAxis()));
    m_Steering = SteerTowards(target);
    // Without physics the vehicle turns straight to face the node, then gets one more quarter turn
    // about up.
    if (!HasPhysicsVehicle())
    {
        // Without physics the vehicle simply faces the node.
        SetOrientationFromDirection(D3DXVECTOR3(dx, 0.0f, dz));
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, kQuarterTurn);
        m_matOrientation = m_matOrientation * turn;
    }
    const float scale = gv_vehicle_traffic_speed_scale;
    if (!m_bBlocked)
    {
        // Fast street nodes double the traffic throttle.
        m_Throttle = kTrafficSpeed * scale * (g_VehicleServices.m_pfnIsStreetNodeFast(m_StreetNode) ? 2.0f : 1.0f);
        m_State = VEHICLE_STATE_DRIVING;
        m_bHandbrake = 0;
        // Asks for −0.5, which is forward drive because PassDriverInput passes the negated value,
        // while the scaled cruise target exceeds the current speed; otherwise it coasts at 0.
        m_Acceleration = kTrafficCruiseFactor * scale * m_Throttle > m_VehicleSpeed ? -0.5f : 0.0f;
        m_LampsAndSteering[0] = 0.0f;
    }
    else
    {
        m_State = VEHICLE_STATE_STANDING;
        m_Throttle = 0.0f;
        m_bHandbrake = 1;
        m_Acceleration = 0.0f;
        // m_LampsAndSteering[0] is 1 while blocked and 0 while moving.
        m_LampsAndSteering[0] = 1.0f;
    }
    if (!HasPhysicsVehicle())
    {
        // The step is capped at the remaining distance, so a vehicle without physics never
        // overshoots its node.
        const float step = std::min(m_Throttle * static_cast<float>(dt) * gv_worldspeed, distance);
        m_vPosition += travel * step;
        m_Speed += step * 0.3f;
        m_SkidState = -1;
        for (VehicleJointState& joint : m_Joints)
            joint.m_Skid = 0.0f;
    }
    // Example: size 100 with physics gives 100 × 0.225 × 0.33 ≈ 7.4; without physics it gives 3.4.
    // The radius is never below 1.
    const float reach = m_Size * kModelScale * (HasPhysicsVehicle() ? 0.33f : 0.15f);
    if (sqrtf((target.x - m_vPosition.x) * (target.x - m_vPosition.x) +
              (target.z - m_vPosition.z) * (target.z - m_vPosition.z)) <= std::max(reach, 1.0f))
        m_StreetNode = next;
}

bool CTreadedVehicleEntity::TestBlocked()
{
    // Blocked when another live treaded vehicle other than a traveller stands inside this
    // vehicle's ground corners.
    for (int slot = 0; slot < kMaxEntities; ++slot)
    {
        CBaseEntity* other = g_pEntities[slot];
        if (other == nullptr || other == this || !IsLive(other) || other->m_Type == VEHICLE_TYPE_TRAVELLER ||
            other->GetPhysicsType() != kPhysicsTreaded)
            continue;
        if (IsPointInGroundCorners(m_vCorners, other->m_vPosition.x, other->m_vPosition.z))
            return true;
    }
    // Blocked also when this vehicle's box overlaps the stop zone of any red or yellow light.
    for (const TrafficLightController& controller : g_TrafficLightControllers)
    {
        const int lights = std::clamp(controller.lightCount, 0, kMaxTrafficLights);
        for (int i = 0; i < lights; ++i)
        {
            const TrafficLight& light = controller.lights[i];
            if (light.state != kTrafficLightRed && light.state != kTrafficLightYellow)
                continue;
            if (OrientedBoxesIntersect(m_Box, OrientedBox(light.stopZoneTransform, light.stopZoneHalfExtents)))
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Turret combat.

void CTreadedVehicleEntity::FightTargets(double dt)
{
    const double now = GetTimerTime();
    // The first vehicle to fight in a new frame resets the shared search count.
    if (now != s_TargetSearchFrame)
    {
        s_TargetSearchFrame = now;
        g_VehicleTargetSearches = 0;
    }
    // A live attacker on another team that hit within the revenge window is made the target before
    // any search.
    if (m_LastAttacker >= 0 && m_LastAttacker < kMaxEntities && now - m_LastHitTime < kRevengeWindowMs)
    {
        CBaseEntity* attacker = g_pEntities[m_LastAttacker];
        if (IsLive(attacker) && attacker->m_Team != m_Team)
            SetTarget(attacker, 1);
    }
    // A vehicle with no target searches whatever the budget. Otherwise it searches only after
    // kTurretTargetSearchMs, and only while this frame's budget lasts.
    const bool due = now - m_TargetTime >= kTurretTargetSearchMs && g_VehicleTargetSearches < kTargetSearchesPerFrame;
    if (m_pTarget == nullptr || due)
        SearchTarget();
    if (IsLive(m_pTarget))
        AimTurretAt(m_pTarget, dt);
}

// Picks the nearest live entity within kTargetSearchRange that is not on this team, not on team
// 255 and not a prop. The target is cleared first, so a search that finds nothing leaves no
// target.
void CTreadedVehicleEntity::SearchTarget()
{
    ++g_VehicleTargetSearches;
    m_TargetTime = GetTimerTime();
    m_pTarget = nullptr;
    m_pLockedTarget = nullptr;
    CBaseEntity* best = nullptr;
    float bestDistance = kTargetSearchRange;
    for (int slot = 0; slot < kMaxEntities; ++slot)
    {
        CBaseEntity* other = g_pEntities[slot];
        if (other == nullptr || other == this || !IsLive(other) || other->m_Team == 255 || other->m_Team == m_Team ||
            other->GetPhysicsType() == kPhysicsProp)
            continue;
        const D3DXVECTOR3 offset = other->m_vPosition - m_vPosition;
        const float distance = D3DXVec3Length(&offset);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = other;
        }
    }
    m_pTarget = best;
    m_pLockedTarget = best;
    if (best != nullptr && m_pParent != nullptr)
    {
        m_pParent->SetTarget(best, 1);
        m_ShotsAtTarget = 0;
    }
}

void CTreadedVehicleEntity::AimTurretAt(CBaseEntity* target, double dt)
{
    // Aims at a point half of the target's scaled height below its position; humans use a 0.405
    // scale, so a human of size 200 is aimed 40.5 below.
    const float height = target->m_Size * (target->GetPhysicsType() == kPhysicsHuman ? 0.405f : kModelScale) * 0.5f;
    const D3DXVECTOR3 aim = target->m_vPosition - D3DXVECTOR3(0.0f, height, 0.0f);
    const D3DXVECTOR3 offset = Flat(aim - m_vPosition);
    const float range = D3DXVec3Length(&offset);
    if (range >= kEngageRange + kEngageRandomRange * m_RandomFactor)
        return;
    // Cargo trucks and dune buggies have no turret: they only report IN_RANGE.
    if (m_Type == VEHICLE_TYPE_CARGO_TRUCK || m_Type == VEHICLE_TYPE_DUNE_BUGGY)
    {
        m_State = VEHICLE_STATE_IN_RANGE;
        return;
    }
    D3DXMATRIX turn;
    // Builds the turret's current facing from m_AnimValue (radians) and the vehicle heading, then
    // turns the turret toward the target at kTurretDegreesPerSecond.
    D3DXMatrixRotationY(&turn, (m_AnimValue * kDegrees - m_Heading) / kDegrees - kQuarterTurn);
    const D3DXVECTOR3 side = Unit(D3DXVECTOR3(turn(2, 0), 0.0f, turn(2, 2)));
    const D3DXVECTOR3 direction = Unit(offset);
    const float across = D3DXVec3Dot(&side, &direction);
    const float step = kTurretDegreesPerSecond * static_cast<float>(dt) / kDegrees;
    if (across > kSteeringDeadBand)
        m_AnimValue -= step;
    else if (across < -kSteeringDeadBand)
        m_AnimValue += step;

    float pivotHeight = 0.0f;
    CD3DSkinnedMesh* mesh = ModelOf(m_Type);
    if (mesh != nullptr && mesh->m_Joints.size() > 2)
        pivotHeight = JointPivot(mesh->m_Joints[2]).y * kModelScale;
    const D3DXVECTOR3 pivot = m_vPosition + D3DXVECTOR3(0.0f, pivotHeight, 0.0f);
    // Pitch is taken as the negated height of the unit vector from joint 2's pivot to the aim
    // point.
    m_AnimSpeed = -Unit(aim - pivot).y;
    if (range < kHoldFireRange)
        m_Throttle = 0.0f;
    // Fires only when the target lies inside the dead band; UseItem's fire interval limits the
    // rate of fire.
    if (std::fabs(across) < kSteeringDeadBand)
        UseItem(0, 0, nullptr, 1, 0, 0, 0, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Paths.

void CTreadedVehicleEntity::FollowPath()
{
    const EntityPath& path = *m_pPath;
    // An empty path, or one without points, is freed at once.
    if (path.count <= 0 || path.points == nullptr)
    {
        FreePath();
        return;
    }
    // The index is the current one plus the step, raised to at least 2: index 0 with step 1 picks
    // point 2.
    const int32_t index = std::min(std::max(m_PathIndex + static_cast<int32_t>(m_PathStep), 2), path.count);
    const D3DXVECTOR3 point = path.points[index];
    m_Steering = SteerTowards(point);
    m_Throttle = m_VehicleSpeed;
    m_bHandbrake = 0;
    m_Acceleration = -1.0f;
    const bool last = index >= path.count;
    const bool wide = m_Type == VEHICLE_TYPE_TANK || m_Type == VEHICLE_TYPE_CARGO_TRUCK;
    // Example: size 100 gives an arrival radius of 22.5 at the final point, or 112.5 for other
    // points and for tanks and cargo trucks.
    const float radius = m_Size * kModelScale * (last && !wide ? 1.0f : 5.0f);
    const D3DXVECTOR3 offset = Flat(point - m_vPosition);
    if (D3DXVec3Length(&offset) > radius)
        return;
    // Arriving advances by the step; once the index passes the point count, the path is freed.
    m_PathIndex += m_PathStep;
    if (m_PathIndex > path.count)
        FreePath();
}

// ---------------------------------------------------------------------------
// Heading, settling and the physics vehicle.

void CTreadedVehicleEntity::FinishFrame(bool playerDriven)
{
    const D3DXVECTOR3 forward = Unit(ForwardAxis());
    // Heading in degrees: forward (0,0,1) gives 0, and forward (1,0,0) gives −90.
    m_Heading = static_cast<float>(atan2(forward.z, forward.x) * 57.29577951309679 - 90.0);
    if (!HasPhysicsVehicle())
    {
        SettleOnGround();
        return;
    }
    if (!playerDriven)
        PassDriverInput();
    ReadVehicleState();
    // The handbrake zeroes the wheel phase; otherwise the phase advances by 0.003 per unit of
    // wheel spin.
    m_Speed = m_bHandbrake ? 0.0f : m_Speed + m_WheelSpin * 0.003f;
}

// The driver input to the physics vehicle, and with it the brake-skid flag
// of the read-back: braking wheels mark the road from a lighter skid than
// free-rolling ones.
void CTreadedVehicleEntity::PassDriverInput()
{
    // The acceleration is negated, so −1 means full forward drive.
    CHavok::SetVehicleDriverInput(m_pVehicle, m_Steering, -m_Acceleration, m_bHandbrake != 0);
    if (m_ID >= 0 && m_ID < kPhysicsOwnerSlots)
        g_VehicleReadBack[m_ID].m_BrakeSkid = IsBraking();
}

// Speed, engine, gear and wheels from the physics vehicle.
void CTreadedVehicleEntity::ReadVehicleState()
{
    const float wheelPhase = m_Speed;
    UpdateEntityVehicleState(this);
    m_Speed = wheelPhase;   // the read-back's speed value is not the wheel phase
    if (m_ID < 0 || m_ID >= kMaxEntities)
        return;
    const VehicleReadBack& back = g_VehicleReadBack[m_ID];
    m_VehicleSpeed = m_pVehicle->GetSpeedMph();
    m_TargetRPM = back.m_EngineRPM;
    m_Gear = back.m_Gear;
    m_bReverseGear = back.m_Reversing ? 1 : 0;
    m_WheelSpin = back.m_ForwardSpeed;
    const double now = GetTimerTime();
    // The displayed RPM moves toward the target at 5000 RPM a second: a 16 ms frame moves it by
    // 80. The gap is capped at 1 s.
    const float step = static_cast<float>(std::clamp(now - m_RPMTime, 0.0, 1000.0) / 1000.0) * kRPMFollowRate;
    m_RPMTime = now;
    m_EngineRPM = m_EngineRPM < m_TargetRPM ? std::min(m_TargetRPM, m_EngineRPM + step)
                                            : std::max(m_TargetRPM, m_EngineRPM - step);
    const VehicleDefinition& definition = Definition();
    // Only wheels that exist both in the definition and in the physics vehicle are read.
    const int wheels = std::min(std::clamp(definition.ChassisNumWheels, 0, kMaxVehicleWheels),
                                m_pVehicle->GetNumWheels());
    for (int i = 0; i < wheels; ++i)
    {
        const int32_t joint = definition.Wheels[i].JointIndex;
        // Definition wheels whose joint index is out of range are skipped.
        if (joint < 0 || joint >= kMaxBones)
            continue;
        VehicleJointState& state = m_Joints[joint];
        state.m_Matrix = back.m_Wheels[i].m_Matrix;
        state.m_Skid = back.m_Wheels[i].m_SkidEnergy;
        state.m_bContact = back.m_Wheels[i].m_Contact;
        state.m_vContactPoint = back.m_Wheels[i].m_SkidPoint;
        state.m_SkidSpeed = back.m_Wheels[i].m_SpinVelocity;
    }
}

void CTreadedVehicleEntity::SettleOnGround()
{
    m_vPosition.y = m_Type == VEHICLE_TYPE_TRAVELLER ? kTravellerGroundHeight : kVehicleGroundHeight;
    const double now = GetTimerTime();
    // The up vector eases toward world up by the elapsed time over kSettleEaseMs, capped at 1, so
    // a long gap snaps it fully upright.
    const float ease = static_cast<float>(std::clamp((now - m_SettleTime) / kSettleEaseMs, 0.0, 1.0));
    m_vUpVector = Unit(m_vUpVector + (D3DXVECTOR3(0.0f, 1.0f, 0.0f) - m_vUpVector) * ease);
    m_SettleTime = now;
    // The heading is the facing direction's angle less a quarter turn.
    const double angle = (m_Heading + 90.0) * 3.141592653589 / 180.0;
    // Example: heading 0 gives an angle of 90°, and so forward (0,0,1).
    const D3DXVECTOR3 forward(static_cast<float>(cos(angle)), 0.0f, static_cast<float>(sin(angle)));
    D3DXVECTOR3 right;
    // Two cross products rebuild right and ahead perpendicular to the eased up vector, so the
    // three rows stay mutually orthogonal.
    D3DXVec3Cross(&right, &m_vUpVector, &forward);
    right = Unit(right);
    D3DXVECTOR3 ahead;
    D3DXVec3Cross(&ahead, &right, &m_vUpVector);
    ahead = Unit(ahead);
    // The identity keeps the fourth row and column, so the vehicle's orientation has no
    // translation.
    D3DXMatrixIdentity(&m_matOrientation);
    const D3DXVECTOR3* rows[3] = { &right, &m_vUpVector, &ahead };
    for (int r = 0; r < 3; ++r)
    {
        m_matOrientation.m[r][0] = rows[r]->x;
        m_matOrientation.m[r][1] = rows[r]->y;
        m_matOrientation.m[r][2] = rows[r]->z;
    }
}

void CTreadedVehicleEntity::BlendVehicleTowardsNetworkState(const VehicleNetworkState& state)
{
    if (!HasPhysicsVehicle())
        return;
    const D3DXVECTOR3 position = CHavok::GetVehiclePosition(m_pVehicle);
    // Position moves halfway, and rotation slerps halfway, toward the network state; the
    // velocities are taken over whole.
    const D3DXVECTOR3 halfway = position + (state.m_vPosition - position) * 0.5f;
    CHavok::SetVehiclePosition(m_pVehicle, halfway.x, halfway.y, halfway.z);
    const D3DXQUATERNION rotation = CHavok::GetVehicleRotationQuaternion(m_pVehicle);
    D3DXQUATERNION blended;
    D3DXQuaternionSlerp(&blended, &rotation, &state.m_Rotation, 0.5f);
    CHavok::SetVehicleRotationQuaternion(m_pVehicle, blended.x, blended.y, blended.z, blended.w);
    CHavok::SetVehicleVelocities(m_pVehicle, state.m_vLinearVelocity.x, state.m_vLinearVelocity.y,
                                 state.m_vLinearVelocity.z, state.m_vAngularVelocity.x, state.m_vAngularVelocity.y,
                                 state.m_vAngularVelocity.z);
}

// ---------------------------------------------------------------------------
// The turret weapon.

void CTreadedVehicleEntity::UseItem(int32_t, int32_t, CServer*, int32_t, float, float, float, float, float, float)
{
    const VehicleDefinition& definition = Definition();
    // No shot while dead or paused, for the traveller, or for a definition without a weapon.
    if (m_State == kStateDead || g_Engine.m_Paused || m_Type == VEHICLE_TYPE_TRAVELLER || !definition.HasWeapon)
        return;
    const double now = GetTimerTime();
    // A world speed of zero or less counts as 1, which avoids dividing by zero.
    const float worldSpeed = gv_worldspeed > 0.0f ? gv_worldspeed : 1.0f;
    // Example: a tank at world speed 2 waits 2250 ms between shots.
    if (now - m_LastShotTime <= GetWeaponFireInterval(m_Type) / worldSpeed)
        return;
    m_MuzzleFlashAngle = static_cast<float>(sys::rand() % 360);
    m_MuzzleFlashScale = RandomRange(1.25f, 1.5f);
    m_LastShotTime = now;
    const int32_t muzzle = definition.MuzzleFlashJoint;
    CD3DSkinnedMesh* mesh = ModelOf(m_Type);
    const int joints = mesh != nullptr ? std::min(static_cast<int>(mesh->m_Joints.size()), kMaxBones) : 0;
    // The muzzle joint must exist in the mesh; the shot time is already stamped, so a failed shot
    // still starts the wait.
    if (muzzle < 0 || muzzle >= joints)
    {
        g_Console.Printf("Error! CTreadedVehicleEntity::UseItem() bone array too small for bone %d!", muzzle);
        return;
    }
    D3DXVECTOR3 local;
    const D3DXVECTOR3 pivot = JointPivot(mesh->m_Joints[muzzle]);
    // The muzzle pivot is moved by the bone's current matrix, then by the orientation, scale and
    // position, so the shot leaves the turret as it is posed.
    D3DXVec3TransformCoord(&local, &pivot, &m_BoneMatrices[muzzle]);
    D3DXVECTOR3 point;
    D3DXVec3TransformCoord(&point, &local, &m_matOrientation);
    point = point * kModelScale + m_vPosition;
    D3DXVECTOR3 direction = Unit(D3DXVECTOR3(m_BoneMatrices[muzzle](2, 0), m_BoneMatrices[muzzle](2, 1),
                                             m_BoneMatrices[muzzle](2, 2)));
    // Example: a time scale of 1 at world speed 1 lights the flash for 60 ms.
    const double flashMs = gv_muzzleflash_timescale * 60.0 / worldSpeed;
    const float camera = m_CameraDistance;
    // The hummer fires a slightly scattered fast round (kind 1, speed 2500, value 50) and throws a
    // casing and smoke from bone 9, with no recoil.
    if (m_Type == VEHICLE_TYPE_HUMMER)
    {
        direction = Unit(direction + D3DXVECTOR3(RandomRange(-0.015f, 0.015f), RandomRange(-0.015f, 0.015f),
                                                 RandomRange(-0.015f, 0.015f)));
        g_VehicleServices.m_pfnAddProjectile(point, direction, 2500.0f, 1, m_ID, 50);
        D3DXVECTOR3 casing;
        GetBoneWorldPosition(&casing, 9);
        g_EntityWorldServices.m_pfnSpawnParticle(PARTICLE_CASING, casing, 2.0f, 1500.0f, D3DXVECTOR3(0, 0, 0), 0, 0);
        const D3DXVECTOR3 drift = local * RandomRange(0.3f, 0.5f) + D3DXVECTOR3(0.0f, RandomRange(-0.2f, 0.2f), 0.0f);
        g_EntityWorldServices.m_pfnSpawnParticle(PARTICLE_SMOKE, casing, 2.0f * RandomRange(0.2f, 0.4f),
                                                 RandomRange(200.0f, 250.0f), drift, 0, 0);
        SetFlashLight(direction.x, direction.y, direction.z, flashMs);
        // Sound depends on camera distance: the close cue below 250, the distant cue below 2050,
        // and nothing beyond.
        if (camera < 250.0f)
            g_VehicleServices.m_pfnPlay3DCue("TurretShoot1", m_vPosition);
        else if (camera < 2050.0f)
            g_VehicleServices.m_pfnPlay3DCue("Small_Arms_Distant", m_vPosition);
        return;
    }
    // Every other armed type fires a kind 6 round (speed 3500, value 1000), and a recoil impulse
    // of 50000 pushes the vehicle back at the muzzle.
    g_VehicleServices.m_pfnAddProjectile(point, direction, 3500.0f, 6, m_ID, 1000);
    SetFlashLight(direction.x, direction.y, direction.z, flashMs);
    if (m_pVehicle != nullptr)
        CHavok::ApplyVehicleImpulse(m_pVehicle, direction.x * -50000.0f, direction.y * -50000.0f,
                                    direction.z * -50000.0f, point.x, point.y, point.z, true);
    if (camera < 250.0f)
        g_VehicleServices.m_pfnPlay3DCue("Tank_Fire", m_vPosition);
    else if (camera < 2050.0f)
        g_VehicleServices.m_pfnPlay3DCue("Tank_Fire_Distant", m_vPosition);
}

int32_t CTreadedVehicleEntity::GetEngineRPM()
{
    return static_cast<int32_t>(Definition().AudioRPMScale * m_EngineRPM);
}

void CTreadedVehicleEntity::GetWeaponRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, D3DXVECTOR3* aimOrigin,
                                         D3DXVECTOR3* aimDirection)
{
    const VehicleDefinition& definition = Definition();
    CD3DSkinnedMesh* mesh = ModelOf(m_Type);
    if (m_Type == VEHICLE_TYPE_TRAVELLER || mesh == nullptr || !definition.HasWeapon)
        return;
    const int joints = std::min(static_cast<int>(mesh->m_Joints.size()), kMaxBones);
    const int32_t muzzle = definition.MuzzleFlashJoint;
    const int32_t barrel = definition.BarrelJoint;
    // The barrel joint must exist in the mesh; a negative muzzle joint falls back to the vehicle
    // position as origin, and the outputs stay untouched when a check fails.
    if (muzzle >= joints || barrel < 0 || barrel >= joints)
        return;
    D3DXVECTOR3 from = m_vPosition;
    if (muzzle >= 0)
        GetBoneWorldPosition(&from, muzzle);
    const D3DXVECTOR3 along(m_BoneMatrices[barrel](2, 0), m_BoneMatrices[barrel](2, 1), m_BoneMatrices[barrel](2, 2));
    // Null outputs are skipped; the firing ray and the aiming ray are the same.
    for (D3DXVECTOR3* out : { origin, aimOrigin })
        if (out != nullptr)
            *out = from;
    for (D3DXVECTOR3* out : { direction, aimDirection })
        if (out != nullptr)
            *out = along;
}

// ---------------------------------------------------------------------------
// Joints the model asks for while it is posed.

void CTreadedVehicleEntity::GetJointRotation(D3DXQUATERNION* out, int32_t /*joint*/)
{
    // Every joint reports the identity rotation.
    if (out != nullptr)
        D3DXQuaternionIdentity(out);
}

void CTreadedVehicleEntity::GetJointMatrix(D3DXMATRIX* out, int32_t joint)
{
    if (out == nullptr)
        return;
    // A joint out of range gets the identity, not a stored matrix.
    if (joint < 0 || joint >= kMaxBones)
    {
        D3DXMatrixIdentity(out);
        return;
    }
    *out = m_Joints[joint].m_Matrix;
}

void CTreadedVehicleEntity::GetJointPosition(D3DXVECTOR3* out, int32_t joint)
{
    if (out == nullptr)
        return;
    *out = joint >= 0 && joint < kMaxBones
               ? D3DXVECTOR3(m_Joints[joint].m_Matrix(3, 0), m_Joints[joint].m_Matrix(3, 1), m_Joints[joint].m_Matrix(3, 2))
               : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void CTreadedVehicleEntity::GetJointOffset(D3DXVECTOR3* out, int32_t joint)
{
    if (out == nullptr)
        return;
    *out = joint >= 0 && joint < kMaxBones ? m_Joints[joint].m_vOffset : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------
// The player's control step and the HUD.

namespace
{
    const double kMaxControlStepMs = 40.0;
    // No shot within 300 ms of a shop purchase or a control switch, so the click that caused one
    // does not also fire.
    const double kFireQuietMs = 300.0;
    const float  kTurretMouseFactor = 0.33f;
    const float  kPi = 3.1415927f;

    struct TurretPitchLimits
    {
        int32_t type;
        float   low;
        float   high;
    };
    // Turret pitch limits in radians: tank −25° to 12°, hummer −30° to 20°. Other types are not
    // clamped.
    const TurretPitchLimits kTurretPitchLimits[] = {
        { VEHICLE_TYPE_TANK, -0.43633232f, 0.20943952f },
        { VEHICLE_TYPE_HUMMER, -0.5235988f, 0.34906584f },
    };
}

void CTreadedVehicleEntity::ProcessInput()
{
    // No control while a GUI window is open or the game is paused.
    if (g_Engine.m_GUI.openCount > 0 || g_Engine.m_Paused)
        return;
    const double now = GetTimerTime();
    m_LastUseTime = now;
    // The step is capped at 40 ms, so a stall does not turn into one large input step.
    const double dtMs = std::clamp(now - m_LastInputTime, 0.0, kMaxControlStepMs);
    m_LastInputTime = now;
    if (m_Type == VEHICLE_TYPE_TRAVELLER)
    {
        m_vPosition.z += static_cast<float>(dtMs / 1000.0) * kTravellerSpeed;
        if (m_vPosition.z >= kTravellerWrapZ)
            m_vPosition.z = kTravellerRestartZ;
    }
    // The zoom and turret-aim flags are cleared every step; AimTurret sets the aim flag again
    // while the right button is held.
    g_ZoomFlag = 0;
    g_bAimingTurret = false;
    const VehicleControlInput input = ReadVehicleControlInput();
    const DriverControlResult result = ApplyDriverControls(*this, input, dtMs, now);
    if (result.cycleCamera)
        CycleCameraType();
    if (result.turbo)
    {
        g_VehicleServices.m_pfnPlay3DCue(Definition().AudioFXTurboBoostName, m_vPosition);
        const D3DXVECTOR3 ahead = Unit(ForwardAxis()) * kTurboImpulse;
        if (m_pVehicle != nullptr)
            CHavok::ApplyVehicleImpulse(m_pVehicle, ahead.x, ahead.y, ahead.z, 0.0f, 0.0f, 0.0f, false);
    }
    // A dead vehicle leaves first-person view and cannot aim.
    if (m_State == kStateDead)
        g_bFirstPersonCamera = 0;
    else
        AimTurret(input, now);
    const float rate = static_cast<float>(dtMs / 1000.0) * kSteeringRate;
    TurnDrivingCamera(input, g_bAimingTurret, rate, now);
    g_VehicleCameraPitch = g_DrivingCamera.m_Pitch;

    // Throttle and move velocity follow the physics speed read last frame.
    m_Throttle = m_VehicleSpeed;
    m_vMoveVelocity = Unit(ForwardAxis()) * m_VehicleSpeed;
    if (m_pVehicle != nullptr)
    {
        PassDriverInput();
        const D3DXVECTOR3 forward = Unit(ForwardAxis());
        m_Heading = static_cast<float>(atan2(forward.z, forward.x) * 57.29577951309679 - 90.0);
    }
    // The traveller's eye sits 95 above its origin; other types use the definition's interior eye.
    const D3DXVECTOR3 eye = m_Type == VEHICLE_TYPE_TRAVELLER
                                ? D3DXVECTOR3(0.0f, 95.0f, 0.0f)
                                : D3DXVECTOR3(static_cast<float>(Definition().InteriorEye[0]),
                                              static_cast<float>(Definition().InteriorEye[1]),
                                              static_cast<float>(Definition().InteriorEye[2]));
    PlaceDrivingCamera(*this, g_bAimingTurret, eye, input.mouseX, now);
}

// The right mouse button aims the turret; the left one fires it.
void CTreadedVehicleEntity::AimTurret(const VehicleControlInput& input, double now)
{
    // Aiming needs the right button held, an armed definition, and freelook off.
    if (!input.rightMouse || !Definition().HasWeapon || gv_freelook > 0.0f)
        return;
    g_bAimingTurret = true;
    const float sensitivity = static_cast<float>(g_MouseSensitivity);
    // With the cinematic camera, mouse x turns the turret directly. Otherwise the turret yaw
    // follows the view: heading 90 with view yaw 0 gives about 1.571 radians.
    if (g_bCinematicCamera)
        m_AnimValue += input.mouseX * sensitivity * kTurretMouseFactor;
    else
        m_AnimValue = (m_Heading - g_Engine.m_vViewAngles.y) * kPi / 180.0f;
    // Pitch accumulates from mouse y and is then clamped by the vehicle type's limits.
    m_AnimSpeed += input.mouseY * sensitivity * g_MouseYFactor * kTurretMouseFactor;
    for (const TurretPitchLimits& limits : kTurretPitchLimits)
        if (limits.type == m_Type)
            m_AnimSpeed = std::clamp(m_AnimSpeed, limits.low, limits.high);
    const bool quiet = now - g_VehicleServices.m_pfnLastShopPurchaseTime() > kFireQuietMs &&
                       now - g_LastControlSwitchTime > kFireQuietMs && !g_VehicleServices.m_pfnIsShopMenuOpen();
    if (input.leftMouse && quiet)
        UseItem(0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0);
}

void CTreadedVehicleEntity::RenderHUD(uint8_t show)
{
    RenderVehicleHUD(*this, show);
}
