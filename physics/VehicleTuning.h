// physics/VehicleTuning.h
//
// What a physics vehicle is built from: chassis, wheels, suspension, engine,
// transmission, steering and aerodynamics, plus the seat and eye positions,
// weapon joints, price and shop colours its owner keeps beside them. The
// game reads these records from its vehicle descriptions and hands one to
// the physics when it creates the vehicle body; the physics copies what it
// needs and keeps no pointer to it.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

const int kMaxVehicleWheels = 16;
const int kVehicleNameLength = 128;
const int kWheelJointNameLength = 32;
const int kMaxVehicleGears = 6;

// One wheel of a chassis, assembled from a model joint and the row's wheel
// values.
struct VehicleWheel
{
    char    JointName[kWheelJointNameLength];
    int32_t JointIndex;
    float   Radius;
    float   Width;
    float   Mass;
    float   Friction;
    float   TorqueRatio;
    bool    AttachedToHandbrake;
    float   SuspensionLength;
    float   SpringStrength;
    float   DampingCompression;
    float   Hardpoint[3];
    bool    Steer;
    int32_t Axle;                  // 0 or 1
    int32_t Side;                  // 0 left, 1 right, -1 neither
    float   SlipAngle;
    float   ViscosityFriction;
    float   MaxContactBodyAcceleration;
};

// The table lives in zero-initialised static storage: a row starts with
// every number 0 and an empty colour list.
struct VehicleDefinition
{
    bool    InUse;
    char    VehicleName[kVehicleNameLength];
    char    VisualModelName[kVehicleNameLength];
    char    AudioFXTurboBoostName[kVehicleNameLength];
    int16_t VisualModelIndex;
    double  ChassisMass;
    double  ChassisFriction;
    double  ChassisTopSpeed;
    double  ChassisFrontalArea;
    double  ChassisDragCoefficient;
    double  ChassisLiftCoefficient;
    double  ExtraGravity;
    double  ChassisCenterOfMass[3];
    double  ChassisNormalClippingAngle;
    double  ChassisFrictionEqualizer;
    double  ChassisNormalSpinDamping;
    double  ChassisCollisionSpinDamping;
    double  ChassisCollisionThreshold;
    int32_t ChassisNumWheels;              // 0..16: the loader cuts larger counts
    VehicleWheel Wheels[kMaxVehicleWheels];
    int32_t ChassisNumAxles;
    int32_t WheelsPerAxle[kMaxVehicleWheels];
    double  SteeringMaxAngleDegrees;
    double  SteeringMaxSpeedFullSteeringAngle;
    double  BrakeTorque;
    double  EngineMaxTorque;
    double  EngineMaxRPM;
    double  EngineMinRPM;
    double  EngineOptRPM;
    double  EngineTorqueFactorAtMinRPM;
    double  EngineTorqueFactorAtMaxRPM;
    double  EngineResistanceFactorAtMinRPM;
    double  EngineResistanceFactorAtOptRPM;
    double  EngineResistanceFactorAtMaxRPM;
    double  EngineClutchSlipRPM;
    double  TransmissionWheelRadiusScale;
    int32_t TransmissionNumGears;
    double  TransmissionDownshiftRPM;
    double  TransmissionUpshiftRPM;
    double  TransmissionClutchDelayTime;
    double  TransmissionReverseGearRatio;
    double  TransmissionGearRatios[kMaxVehicleGears];   // first to sixth gear
    double  TorqueRollFactor;
    double  TorquePitchFactor;
    double  TorqueYawFactor;
    double  InertiaTensorHalfExtents[3];
    double  InteriorEye[3];
    double  DriverSeat[3];
    double  UnitInertiaRoll;
    double  UnitInertiaPitch;
    double  UnitInertiaYaw;
    double  ModelSpawnHeight;
    double  SpawnHeightOffset;
    double  ExtraTurningTorqueFactor;
    double  MaxVelocityForPositionalFriction;
    double  AirDensity;
    double  AudioRPMScale;
    double  TurboBoostScale;
    double  WheelSkidMarkOffset;
    bool    HasWeapon;
    int32_t TurretJoint;
    int32_t BarrelJoint;
    int32_t MuzzleFlashJoint;
    int32_t MuzzleFlashParticleIndex;
    double  VehicleCost;
    std::vector<D3DXCOLOR> Colors;          // the shop's colours, "VehicleColor%dRGB"
};
