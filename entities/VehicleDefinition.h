// entities/VehicleDefinition.h
//
// The drivable vehicle types. Each row holds what the physics vehicle of a
// vehicle entity is built from (chassis, wheels, suspension, engine,
// transmission, steering, aerodynamics), plus seat and eye positions, the
// weapon joints, a price and the colours the shop offers. A row belongs to
// the entity type whose identifier equals its VehicleName.
//
// The rows are read once, when the game is entered and after the entity
// models are loaded (the wheels come from the model's "WHEEL_" joints), from
// "data\VehicleDescriptions.xml" by LoadVehicleDefinitions. The physics layer
// copies a row when it builds a vehicle; the entities cache the row index.
// Lengths read from the file are turned into world lengths (x 0.225) as they
// are loaded.
//
// Threads: main thread only. Lifetime: the table is a static array that lives
// for the whole run; a row is in use while its InUse flag is set.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

class CGameEngine;

const int kMaxVehicleDefinitions = 24;
const int kMaxVehicleWheels = 16;
const int kVehicleNameLength = 128;
const int kWheelJointNameLength = 32;
const int kMaxVehicleColors = 16;          // "VehicleColor1RGB" .. "VehicleColor16RGB"
const int kMaxVehicleGears = 6;

// Lengths in the file are model lengths; entity models are drawn at this
// scale, so it turns them into world lengths as they are read.
const double kVehicleModelScale = 0.225;

// Joint kinds (given to model joints by name) that mark a vehicle's weapon.
const int kJointKindTurret = 3;
const int kJointKindBarrel = 4;
const int kJointKindMuzzleFlash = 28;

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

extern VehicleDefinition g_VehicleDefinitions[kMaxVehicleDefinitions];

// Reads "data\VehicleDescriptions.xml" into the table. Every failure is
// logged; the caller does not use the result. Wheel counts above 16 and
// models with more than 16 wheel joints are cut to the 16 wheel records with
// a warning.
bool LoadVehicleDefinitions(CGameEngine* engine);

// The last row in use whose VehicleName is the name; -1 when none.
int FindVehicleDefinition(const char* name);

// Appends a readable dump of one row to a text file (a debugging aid).
void DumpVehicleDefinition(const char* path, const VehicleDefinition* definition);
