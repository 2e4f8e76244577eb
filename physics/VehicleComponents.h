// physics/VehicleComponents.h
//
// The settings of a vehicle's parts, one record per part: chassis and wheel
// data, driver input, steering, engine, transmission, brake, suspension,
// aerodynamics, velocity damper and tyre marks. CVehicleSetup fills them from
// the vehicle description of the entity's type while CHavok::CreateVehicle
// builds the vehicle; the vehicle instance keeps them and drives its chassis
// by them every step. Members not filled from the description keep their
// defaults.
#pragma once

#include "physics/VehicleTuning.h"   // kMaxVehicleWheels and kMaxVehicleGears of a tuning record
#include "platform/d3d9/D3D9Types.h"

const int kTyremarkPointsPerWheel = 128;

struct VehicleWheelParams
{
    float m_Radius;
    float m_Mass;
    float m_Width;
    float m_Friction;
    float m_SlipAngle;                 // radians at which the tyre grips fully sideways; 0 grips at once
    float m_ViscosityFriction;         // friction added per unit of sliding speed, up to m_MaxFriction
    float m_MaxContactBodyAcceleration;
    int   m_Axle;
    float m_MaxFriction;               // twice the wheel friction
    float m_ForceFeedbackMultiplier;   // 0.1
};

struct VehicleData
{
    D3DXVECTOR3        m_Gravity;            // the world's gravity
    D3DXVECTOR3        m_ChassisUp;          // (0, 1, 0)
    D3DXVECTOR3        m_ChassisForward;     // (0, 0, 1)
    D3DXVECTOR3        m_ChassisRight;       // (-1, 0, 0)
    float              m_FrictionEqualizer;     // 0..1: how far an axle's wheel loads move to their mean
    float              m_NormalClippingAngle;   // least cosine between a wheel's ground normal and the chassis up
    float              m_TorqueRollFactor;
    float              m_TorquePitchFactor;
    float              m_TorqueYawFactor;
    float              m_ChassisUnitInertiaYaw;     // the chassis's inertia as the tyres see it, times its own
    float              m_ChassisUnitInertiaRoll;
    float              m_ChassisUnitInertiaPitch;
    float              m_ExtraTorqueFactor;
    float              m_MaxVelocityForPositionalFriction;   // below it, undriven, the wheels hold their places
    int                m_NumWheels;
    VehicleWheelParams m_WheelParams[kMaxVehicleWheels];
};

struct VehicleVelocityDamper
{
    float m_NormalSpinDamping;
    float m_CollisionSpinDamping;
    float m_CollisionThreshold;
};

struct VehicleAerodynamics
{
    float       m_AirDensity;
    float       m_FrontalArea;
    float       m_DragCoefficient;
    float       m_LiftCoefficient;
    D3DXVECTOR3 m_ExtraGravity;   // world space
};

struct VehicleSuspensionWheel
{
    D3DXVECTOR3 m_HardpointChassisSpace;
    D3DXVECTOR3 m_DirectionChassisSpace;   // (0, -1, 0)
    float       m_Length;
    float       m_Strength;
    float       m_DampingCompression;
    float       m_DampingRelaxation;
};

struct VehicleSuspension
{
    VehicleSuspensionWheel m_Wheels[kMaxVehicleWheels];
};

const float kBrakeMinPedalInputToBlock = 0.9f;
const float kBrakeWheelsMinTimeToBlock = 10000.0f;

struct VehicleBrakeWheel
{
    float m_MaxBreakingTorque;
    float m_MinPedalInputToBlock;
    bool  m_IsConnectedToHandbrake;
};

struct VehicleBrake
{
    VehicleBrakeWheel m_Wheels[kMaxVehicleWheels];
    float             m_WheelsMinTimeToBlock;
};

struct VehicleTransmission
{
    int   m_NumGears;
    float m_GearsRatio[kMaxVehicleGears];
    float m_WheelsTorqueRatio[kMaxVehicleWheels];
    float m_DownshiftRPM;
    float m_UpshiftRPM;
    float m_ClutchDelayTime;
    float m_ReverseGearRatio;
    float m_PrimaryTransmissionRatio;
};

// The primary ratio that turns the engine at its maximum RPM when the vehicle
// drives at its top speed in its top gear.
float CalculatePrimaryTransmissionRatio(float topSpeed, float wheelRadius, float maxEngineRPM, float topGearRatio);

struct VehicleEngine
{
    float m_MinRPM;
    float m_OptRPM;
    float m_MaxRPM;
    float m_MaxTorque;
    float m_TorqueFactorAtMinRPM;
    float m_TorqueFactorAtMaxRPM;
    float m_ResistanceFactorAtMinRPM;
    float m_ResistanceFactorAtOptRPM;
    float m_ResistanceFactorAtMaxRPM;
    float m_ClutchSlipRPM;
};

struct VehicleSteering
{
    float m_MaxSteeringAngle;            // radians
    float m_MaxSpeedFullSteeringAngle;
    bool  m_DoesWheelSteer[kMaxVehicleWheels];
};

// How the analog input maps to steering and pedals.
struct VehicleDriverInput
{
    float m_SlopeChangePointX;   // 0.8
    float m_InitialSlope;        // 0.7
    float m_DeadZone;            // 0
    bool  m_AutoReverse;         // true
};

// One point of a wheel's tyre mark: the two edges of the tyre's print on the
// ground, and how dark the mark is there (0 none, 255 the darkest).
struct VehicleTyremarkPoint
{
    D3DXVECTOR3 m_Left;
    D3DXVECTOR3 m_Right;
    float       m_Strength;
};

// The tyre marks of a vehicle: for every wheel a ring of its last points,
// one each time the wheel has rolled kTyremarkPointSpacing on from the last
// (a wheel that leaves the ground ends its mark with a point of strength 0).
// A point's strength grows from 0 at the minimum skid energy to 255 at the
// maximum. The vehicle adds the points after each step; whoever draws the
// marks reads them oldest first.
const float kTyremarkPointSpacing = 1.0f;   // world units a wheel rolls between two points

struct VehicleTyremarks
{
    float m_MinTyremarkEnergy;   // 0
    float m_MaxTyremarkEnergy;   // 255
    int   m_NumPointsPerWheel;   // kTyremarkPointsPerWheel

    // The wheel at its contact this step (the print's centre and the axle),
    // with the skid energy it had; nothing for a wheel index out of range.
    void AddWheelContact(int wheel, const D3DXVECTOR3& centre, const D3DXVECTOR3& axle, float width,
                         float skidEnergy);
    void LeaveGround(int wheel);
    int  GetNumPoints(int wheel) const;
    const VehicleTyremarkPoint* GetPoint(int wheel, int index) const;   // 0 the oldest; null out of range
    float GetStrength(float skidEnergy) const;

    VehicleTyremarkPoint m_Points[kMaxVehicleWheels][kTyremarkPointsPerWheel];
    int                  m_Next[kMaxVehicleWheels];       // where the next point goes
    int                  m_Count[kMaxVehicleWheels];      // points in the ring
    bool                 m_OnGround[kMaxVehicleWheels];   // the last point was on the ground
};

// What the driver asks of the vehicle this frame.
struct VehicleDriverInputStatus
{
    float m_PositionX;                // steering, -1..1
    float m_PositionY;                // accelerator (positive) and brake (negative)
    bool  m_HandbrakeButtonPressed;
    bool  m_ReverseButtonPressed;
};
