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

#include "entities/VehicleDefinition.h"   // kMaxVehicleWheels and kMaxVehicleGears of a description
#include "platform/d3d9/D3D9Types.h"

const int kTyremarkPointsPerWheel = 128;

struct VehicleWheelParams
{
    float m_Radius;
    float m_Mass;
    float m_Width;
    float m_Friction;
    float m_SlipAngle;
    float m_ViscosityFriction;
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
    float              m_FrictionEqualizer;
    float              m_NormalClippingAngle;
    float              m_TorqueRollFactor;
    float              m_TorquePitchFactor;
    float              m_TorqueYawFactor;
    float              m_ChassisUnitInertiaYaw;
    float              m_ChassisUnitInertiaRoll;
    float              m_ChassisUnitInertiaPitch;
    float              m_ExtraTorqueFactor;
    float              m_MaxVelocityForPositionalFriction;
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

struct VehicleTyremarks
{
    float m_MinTyremarkEnergy;   // 0
    float m_MaxTyremarkEnergy;   // 255
    int   m_NumPointsPerWheel;   // kTyremarkPointsPerWheel
};

// What the driver asks of the vehicle this frame.
struct VehicleDriverInputStatus
{
    float m_PositionX;                // steering, -1..1
    float m_PositionY;                // accelerator (positive) and brake (negative)
    bool  m_HandbrakeButtonPressed;
    bool  m_ReverseButtonPressed;
};
