// entities/TreadedVehicleEntity.h
//
// CTreadedVehicleEntity is the class of physics type 3, every ground vehicle
// of the description files from cars to tanks. It is the only class that
// drives a physics vehicle: while the shared update grants it one, the
// physics moves it and the class feeds the driver input and reads back
// speed, engine and wheels (m_Joints); otherwise it moves itself along its
// route or the street nodes and settles upright on the ground.
//
// Each frame the vehicle is driven in one of four ways, first match wins:
// by the player (ProcessInput writes the driver input, entities/
// VehicleControls.h), by the city traffic along the street nodes (stopping
// behind other vehicles and at red or yellow lights), along its path, or
// not at all (handbrake on). Armed vehicles turn the turret towards enemies
// and fire when the AI aggression allows. The driving camera and the HUD
// are in entities/VehicleCamera.h and entities/VehicleHud.h.
//
// Orientation: the forward row of m_matOrientation (row 2) is where the
// vehicle faces; m_Heading is that direction's angle in degrees less 90,
// and settling on the ground rebuilds the matrix from the heading so that
// the two agree. The side axis used for steering is the forward row turned
// a quarter about the up axis.
//
// Driver input: m_Acceleration -1 is full drive, +1 brake and reverse; the
// physics vehicle reads its pedal the other way round, so the value is
// handed over negated. A standing vehicle keeps the handbrake and full drive
// on its record; the physics vehicle gives no drive while the handbrake is
// on, so it stands.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

// The state of one joint of a vehicle model; the physics fills the wheels'.
struct VehicleJointState
{
    D3DXMATRIX  m_Matrix;          // wheel rotation; the translation row is the wheel centre
    D3DXVECTOR3 m_vOffset;         // added to the joint when the model is posed
    float       m_Skid;            // 100 or more skids
    uint8_t     m_bContact;        // the wheel touches the ground
    D3DXVECTOR3 m_vContactPoint;   // where the suspension meets the ground
    float       m_SkidSpeed;       // scales the dust particles' velocity
};

// Vehicle types with rules of their own.
enum TreadedVehicleType : int32_t
{
    VEHICLE_TYPE_TANK        = 10,    // "120mm Cannon"; wheels and tracks follow the ground
    VEHICLE_TYPE_HUMMER      = 11,    // ".50 Cal Machine Gun"
    VEHICLE_TYPE_CARGO_TRUCK = 12,    // no turret to traverse
    VEHICLE_TYPE_DUNE_BUGGY  = 13,    // no turret to traverse
    VEHICLE_TYPE_POLICE_CAR  = 177,   // siren
    VEHICLE_TYPE_POLICE_VAN  = 181,   // siren
    VEHICLE_TYPE_TRAVELLER   = 183,   // moves along z and wraps; no weapon, horn or traffic
};

// Treaded vehicle states (m_State).
enum TreadedVehicleState : int32_t
{
    VEHICLE_STATE_STANDING   = 0,
    VEHICLE_STATE_DRIVING    = 2,
    VEHICLE_STATE_ORDERED    = 3,   // set by the order code, followed like driving
    VEHICLE_STATE_IN_RANGE   = 4,   // an armed AI vehicle that cannot traverse, in range
};

const float  kVehicleGroundHeight    = 1523.5f;
const float  kTravellerGroundHeight  = 1586.5f;
const float  kTravellerSpeed         = 100.0f;     // units a second along z
const float  kTravellerWrapZ         = 3300.0f;
const float  kTravellerRestartZ      = -3000.0f;
const double kSettleEaseMs           = 350.0;
const double kBlockedTestMs          = 250.0;
const float  kTrafficSpeed           = 40.0f;      // times gv_vehicle_traffic_speed_scale
const float  kTrafficCruiseFactor    = 1.75f;
const float  kSteeringDeadBand       = 0.05f;
const double kTurretTargetSearchMs   = 3500.0;
const int    kTargetSearchesPerFrame = 100;
const float  kTargetSearchRange      = 600.0f;
const float  kTurretDegreesPerSecond = 120.0f;

// Milliseconds between two shots of the type's turret weapon.
double GetWeaponFireInterval(int32_t type);
// The dust burst interval for a speed: (1 - speed / 50) x 100 ms within 60..100.
double GetDustInterval(float throttle);

// Searches of the turret AI run in this frame (one counter for every
// searcher); the first search of a new frame (a new clock reading) clears it.
extern int32_t g_VehicleTargetSearches;

// A received vehicle state: position, linear and angular velocity, rotation.
struct VehicleNetworkState
{
    D3DXVECTOR3    m_vPosition;
    D3DXVECTOR3    m_vLinearVelocity;
    D3DXVECTOR3    m_vAngularVelocity;
    D3DXQUATERNION m_Rotation;
};

class CTreadedVehicleEntity : public CBaseEntity
{
public:
    CTreadedVehicleEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    void    RenderHUD(uint8_t show) override;
    void    ProcessInput() override;
    void    UseItem(int32_t sendToServer, int32_t reserved, CServer* server, int32_t aiShot, float startX,
                    float startY, float startZ, float dirX, float dirY, float dirZ) override;
    int32_t GetEngineRPM() override;
    void    GetWeaponRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, D3DXVECTOR3* aimOrigin,
                         D3DXVECTOR3* aimDirection) override;
    int32_t GetPhysicsType() override;
    void    GetJointRotation(D3DXQUATERNION* out, int32_t joint) override;
    void    GetJointMatrix(D3DXMATRIX* out, int32_t joint) override;
    void    GetJointPosition(D3DXVECTOR3* out, int32_t joint) override;
    void    GetJointOffset(D3DXVECTOR3* out, int32_t joint) override;

    // Puts a vehicle without physics upright onto the ground plane.
    void SettleOnGround();
    // The client's blend of a received state into the physics vehicle.
    void BlendVehicleTowardsNetworkState(const VehicleNetworkState& state);
    // Player-driven: the controlled entity, or the controlled human's seat.
    bool IsPlayerDriven();
    // The vehicle's row of the vehicle table (row 0 when its type has none).
    const struct VehicleDefinition& Definition();

    void SetDriverInput(float acceleration, float steering, uint8_t handbrake)
    {
        m_Acceleration = acceleration;
        m_Steering = steering;
        m_bHandbrake = handbrake;
    }
    // A game server's hand-over of the input a player's game reports for the
    // vehicle it drives: the vehicle's own update keeps it (rather than
    // standing with the handbrake on) while its driver sits in it and the
    // reports keep coming.
    void SetRemoteDriverInput(float acceleration, float steering, uint8_t handbrake, double now)
    {
        SetDriverInput(acceleration, steering, handbrake);
        m_RemoteDriverTime = now;
    }
    bool IsRemotelyDriven(double now);
    // The physics carries it this frame: granted a vehicle, and the vehicle made.
    bool    HasPhysicsVehicle() const { return m_bUseVehicle && m_pVehicle != nullptr; }
    float   GetAcceleration() const { return m_Acceleration; }
    float   GetSteering() const { return m_Steering; }
    uint8_t GetHandbrake() const { return m_bHandbrake; }
    // The driver brakes: the handbrake is on or the brake pedal is pressed.
    bool    IsBraking() const { return m_bHandbrake != 0 || m_Acceleration > 0.0f; }

    D3DXVECTOR3       m_vUpVector;            // up axis of the vehicle settled without physics
    double            m_SettleTime;
    double            m_DustTime;             // last wheel dust burst
    float             m_Acceleration;         // driver input: -1 full drive .. +1 brake and reverse
    float             m_Steering;             // driver input, -1..1, positive to the left
    uint8_t           m_bHandbrake;
    VehicleJointState m_Joints[kMaxBones];    // per joint of the model; wheels filled by the physics
    float             m_VehicleSpeed;         // of the physics vehicle
    float             m_EngineRPM;
    float             m_Gear;                 // counted from 0
    uint8_t           m_bReverseGear;
    double            m_RPMTime;
    float             m_TargetRPM;            // reported by the physics vehicle
    float             m_WheelSpin;            // forward speed of the chassis; turns the wheels
    double            m_RemoteDriverTime = -1.0e9;   // the last remote driver's report (engine ms)

private:
    void   AimTurret(const struct VehicleControlInput& input, double now);
    void   UpdateDustTiming(int32_t a, bool* makeDust);
    void   UpdateJoints(bool makeDust);
    void   MakeWheelDust(const VehicleJointState& joint, const D3DXVECTOR3& point, const D3DXVECTOR3& local);
    double FrameStep();
    void   ApplyNetworkRow(double dt);
    void   DriveTraffic(double dt);
    bool   TestBlocked();
    void   FightTargets(double dt);
    void   SearchTarget();
    void   AimTurretAt(CBaseEntity* target, double dt);
    void   FollowPath();
    float  SteerTowards(const D3DXVECTOR3& point);
    void   FinishFrame(bool playerDriven);
    void   PassDriverInput();
    void   ReadVehicleState();
    D3DXVECTOR3 ForwardAxis() const;
    D3DXVECTOR3 SideAxis() const;
};
