// physics/VehicleSetup.cpp
#include "physics/VehicleSetup.h"

#include "physics/Havok.h"
#include "physics/VehicleComponents.h"
#include "physics/VehicleInstance.h"
#include "physics/VehicleTuning.h"
#include "physics/VehicleWheelCollide.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <algorithm>

namespace
{
    // Degrees-to-radians factor for the steering angle and the engine's RPM-to-radians conversion.
    const float kPi = 3.14159265358979f;
    // Each wheel's maximum friction is this multiple of its own friction value.
    const float kMaxFrictionFactor = 2.0f;
    const float kForceFeedbackMultiplier = 0.1f;
    // Input position where the driver input curve changes slope; with the 0.7 initial slope below,
    // full-throttle 0.8 gives 0.56 before the straight line climbs to 1 at full input.
    const float kSlopeChangePointX = 0.8f;
    const float kInitialSlope = 0.7f;

    // With no current definition, every part is built from a zeroed record, so the vehicle gets no
    // wheels and every tuning number is 0.
    const VehicleDefinition& Definition()
    {
        static const VehicleDefinition kEmpty = {};
        return CHavok::m_pCurrentVehicleDefinition != nullptr ? *CHavok::m_pCurrentVehicleDefinition : kEmpty;
    }

    // Clamping keeps every per-wheel loop within the fixed wheel arrays.
    int WheelCount()
    {
        return std::clamp(Definition().ChassisNumWheels, 0, kMaxVehicleWheels);
    }

    // The lower bound of 1 keeps the top-gear index m_NumGears - 1 valid in SetupTransmission,
    // even for a definition with zero gears.
    int GearCount()
    {
        return std::clamp(Definition().TransmissionNumGears, 1, kMaxVehicleGears);
    }
}

// Gives the ratio that makes the engine reach maxEngineRPM exactly at topSpeed in the top gear.
// Example: 180 km/h is 50 units/s; with top gear 1.0, 6000 RPM (628.3 rad/s) and radius 0.5, the
// ratio is 628.3 × 0.5 / 50 ≈ 6.28.
float CalculatePrimaryTransmissionRatio(float topSpeed, float wheelRadius, float maxEngineRPM, float topGearRatio)
{
    const float wheelSpeed = topSpeed * kKmhToMetresPerSecond;   // units per second
    const float denominator = wheelSpeed * topGearRatio;
    // A zero or negative top speed or top-gear ratio yields a ratio of 0 rather than a division by
    // zero or a negative ratio.
    if (denominator <= 0.0f)
        return 0.0f;
    const float engineRadiansPerSecond = maxEngineRPM * 2.0f * kPi / 60.0f;
    return engineRadiansPerSecond * wheelRadius / denominator;
}

CVehicleSetup::CVehicleSetup()
{
}

CVehicleSetup::~CVehicleSetup()
{
}

// Order matters: SetupVehicleData fills m_NumWheels, which every later per-wheel setup reads, and
// Init runs last on the fully filled parts.
void CVehicleSetup::BuildVehicle(btDiscreteDynamicsWorld* world, CVehicleInstance* vehicle)
{
    if (vehicle == nullptr)
        return;
    // The vehicle owns its wheel collide, so a rebuild releases the previous one before allocating
    // the new one.
    delete vehicle->m_pWheelCollide;
    vehicle->m_pWheelCollide = new CVehicleWheelCollide();
    SetupVehicleData(world, &vehicle->m_Data);
    vehicle->m_Tyremarks.m_NumPointsPerWheel = kTyremarkPointsPerWheel;
    const VehicleData& data = vehicle->m_Data;
    SetupDriverInput(data, &vehicle->m_DriverInput);
    SetupSteering(data, &vehicle->m_Steering);
    SetupEngine(data, &vehicle->m_Engine);
    SetupTransmission(data, &vehicle->m_Transmission);
    SetupBrake(data, &vehicle->m_Brake);
    SetupSuspension(data, &vehicle->m_Suspension);
    SetupAerodynamics(data, &vehicle->m_Aerodynamics);
    SetupVelocityDamper(data, &vehicle->m_VelocityDamper);
    SetupWheelCollide(world, *vehicle, vehicle->m_pWheelCollide);
    SetupTyremarks(data, &vehicle->m_Tyremarks);
    // Driver status starts from its defaults on every build, so no pedal or gear state carries
    // over into the rebuilt vehicle.
    vehicle->m_DriverStatus = VehicleDriverInputStatus();
    vehicle->Init(world);
}

void CVehicleSetup::SetupVehicleData(btDiscreteDynamicsWorld* world, VehicleData* data)
{
    const VehicleDefinition& d = Definition();
    // Without a world, the gravity falls back to CHavok::kGravity along the y axis.
    const btVector3 gravity = world != nullptr ? world->getGravity() : btVector3(0.0f, CHavok::kGravity, 0.0f);
    data->m_Gravity = D3DXVECTOR3(gravity.x(), gravity.y(), gravity.z());
    // The chassis axes are fixed: y is up, +z is forward and -x is right, whatever the model.
    data->m_ChassisUp = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    data->m_ChassisForward = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    data->m_ChassisRight = D3DXVECTOR3(-1.0f, 0.0f, 0.0f);
    data->m_FrictionEqualizer = static_cast<float>(d.ChassisFrictionEqualizer);
    data->m_NormalClippingAngle = static_cast<float>(d.ChassisNormalClippingAngle);
    data->m_TorqueRollFactor = static_cast<float>(d.TorqueRollFactor);
    data->m_TorquePitchFactor = static_cast<float>(d.TorquePitchFactor);
    data->m_TorqueYawFactor = static_cast<float>(d.TorqueYawFactor);
    data->m_ChassisUnitInertiaYaw = static_cast<float>(d.UnitInertiaYaw);
    data->m_ChassisUnitInertiaRoll = static_cast<float>(d.UnitInertiaRoll);
    data->m_ChassisUnitInertiaPitch = static_cast<float>(d.UnitInertiaPitch);
    data->m_ExtraTorqueFactor = static_cast<float>(d.ExtraTurningTorqueFactor);
    data->m_MaxVelocityForPositionalFriction = static_cast<float>(d.MaxVelocityForPositionalFriction);
    // Only the first m_NumWheels entries of the wheel arrays are filled, here and in the later
    // setups; entries past that count keep their earlier contents.
    data->m_NumWheels = WheelCount();
    for (int i = 0; i < data->m_NumWheels; ++i)
    {
        const VehicleWheel& wheel = d.Wheels[i];
        VehicleWheelParams& params = data->m_WheelParams[i];
        params.m_Radius = wheel.Radius;
        params.m_Mass = wheel.Mass;
        params.m_Width = wheel.Width;
        params.m_Friction = wheel.Friction;
        params.m_SlipAngle = wheel.SlipAngle;
        params.m_ViscosityFriction = wheel.ViscosityFriction;
        params.m_MaxContactBodyAcceleration = wheel.MaxContactBodyAcceleration;
        params.m_Axle = wheel.Axle;
        // For example, a wheel friction of 1.2 allows at most 2.4.
        params.m_MaxFriction = kMaxFrictionFactor * wheel.Friction;
        params.m_ForceFeedbackMultiplier = kForceFeedbackMultiplier;
    }
}

void CVehicleSetup::SetupVelocityDamper(const VehicleData& /*data*/, VehicleVelocityDamper* damper)
{
    const VehicleDefinition& d = Definition();
    damper->m_NormalSpinDamping = static_cast<float>(d.ChassisNormalSpinDamping);
    damper->m_CollisionSpinDamping = static_cast<float>(d.ChassisCollisionSpinDamping);
    damper->m_CollisionThreshold = static_cast<float>(d.ChassisCollisionThreshold);
}

void CVehicleSetup::SetupAerodynamics(const VehicleData& /*data*/, VehicleAerodynamics* aerodynamics)
{
    const VehicleDefinition& d = Definition();
    aerodynamics->m_AirDensity = static_cast<float>(d.AirDensity);
    aerodynamics->m_FrontalArea = static_cast<float>(d.ChassisFrontalArea);
    aerodynamics->m_DragCoefficient = static_cast<float>(d.ChassisDragCoefficient);
    aerodynamics->m_LiftCoefficient = static_cast<float>(d.ChassisLiftCoefficient);
    aerodynamics->m_ExtraGravity = D3DXVECTOR3(0.0f, static_cast<float>(d.ExtraGravity), 0.0f);
}

void CVehicleSetup::SetupSuspension(const VehicleData& data, VehicleSuspension* suspension)
{
    const VehicleDefinition& d = Definition();
    for (int i = 0; i < data.m_NumWheels; ++i)
    {
        const VehicleWheel& wheel = d.Wheels[i];
        VehicleSuspensionWheel& entry = suspension->m_Wheels[i];
        entry.m_HardpointChassisSpace = D3DXVECTOR3(wheel.Hardpoint[0], wheel.Hardpoint[1], wheel.Hardpoint[2]);
        // Every suspension acts straight down the chassis's y axis from the wheel's hardpoint.
        entry.m_DirectionChassisSpace = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
        entry.m_Length = wheel.SuspensionLength;
        entry.m_Strength = wheel.SpringStrength;
        entry.m_DampingCompression = wheel.DampingCompression;
        entry.m_DampingRelaxation = wheel.DampingCompression;
    }
}

void CVehicleSetup::SetupBrake(const VehicleData& data, VehicleBrake* brake)
{
    const VehicleDefinition& d = Definition();
    for (int i = 0; i < data.m_NumWheels; ++i)
    {
        // Every wheel gets the same braking torque from the definition; only the handbrake link
        // differs per wheel.
        brake->m_Wheels[i].m_MaxBreakingTorque = static_cast<float>(d.BrakeTorque);
        brake->m_Wheels[i].m_MinPedalInputToBlock = kBrakeMinPedalInputToBlock;
        brake->m_Wheels[i].m_IsConnectedToHandbrake = d.Wheels[i].AttachedToHandbrake;
    }
    // One blocking time for the whole vehicle, next to each wheel's pedal threshold.
    brake->m_WheelsMinTimeToBlock = kBrakeWheelsMinTimeToBlock;
}

void CVehicleSetup::SetupTransmission(const VehicleData& data, VehicleTransmission* transmission)
{
    const VehicleDefinition& d = Definition();
    transmission->m_NumGears = GearCount();
    for (int gear = 0; gear < transmission->m_NumGears; ++gear)
        transmission->m_GearsRatio[gear] = static_cast<float>(d.TransmissionGearRatios[gear]);
    for (int i = 0; i < data.m_NumWheels; ++i)
        transmission->m_WheelsTorqueRatio[i] = d.Wheels[i].TorqueRatio;
    transmission->m_DownshiftRPM = static_cast<float>(d.TransmissionDownshiftRPM);
    transmission->m_UpshiftRPM = static_cast<float>(d.TransmissionUpshiftRPM);
    transmission->m_ClutchDelayTime = static_cast<float>(d.TransmissionClutchDelayTime);
    transmission->m_ReverseGearRatio = static_cast<float>(d.TransmissionReverseGearRatio);
    // The radius passed is the definition's wheel-radius scale, not any wheel's Radius, and the
    // top speed is taken in kilometres per hour.
    transmission->m_PrimaryTransmissionRatio = CalculatePrimaryTransmissionRatio(
        static_cast<float>(d.ChassisTopSpeed), static_cast<float>(d.TransmissionWheelRadiusScale),
        static_cast<float>(d.EngineMaxRPM), transmission->m_GearsRatio[transmission->m_NumGears - 1]);
}

void CVehicleSetup::SetupEngine(const VehicleData& /*data*/, VehicleEngine* engine)
{
    const VehicleDefinition& d = Definition();
    engine->m_MinRPM = static_cast<float>(d.EngineMinRPM);
    engine->m_OptRPM = static_cast<float>(d.EngineOptRPM);
    engine->m_MaxRPM = static_cast<float>(d.EngineMaxRPM);
    engine->m_MaxTorque = static_cast<float>(d.EngineMaxTorque);
    engine->m_TorqueFactorAtMinRPM = static_cast<float>(d.EngineTorqueFactorAtMinRPM);
    engine->m_TorqueFactorAtMaxRPM = static_cast<float>(d.EngineTorqueFactorAtMaxRPM);
    engine->m_ResistanceFactorAtMinRPM = static_cast<float>(d.EngineResistanceFactorAtMinRPM);
    engine->m_ResistanceFactorAtOptRPM = static_cast<float>(d.EngineResistanceFactorAtOptRPM);
    engine->m_ResistanceFactorAtMaxRPM = static_cast<float>(d.EngineResistanceFactorAtMaxRPM);
    engine->m_ClutchSlipRPM = static_cast<float>(d.EngineClutchSlipRPM);
}

void CVehicleSetup::SetupSteering(const VehicleData& data, VehicleSteering* steering)
{
    const VehicleDefinition& d = Definition();
    // For example, 30 degrees becomes about 0.524 radians.
    steering->m_MaxSteeringAngle = static_cast<float>(d.SteeringMaxAngleDegrees * kPi / 180.0f);
    steering->m_MaxSpeedFullSteeringAngle = static_cast<float>(d.SteeringMaxSpeedFullSteeringAngle);
    for (int i = 0; i < data.m_NumWheels; ++i)
        steering->m_DoesWheelSteer[i] = d.Wheels[i].Steer;
}

void CVehicleSetup::SetupDriverInput(const VehicleData& /*data*/, VehicleDriverInput* driverInput)
{
    driverInput->m_SlopeChangePointX = kSlopeChangePointX;
    driverInput->m_InitialSlope = kInitialSlope;
    // With a zero dead zone the input curve starts rising at once, and the auto-reverse flag is
    // set for every vehicle.
    driverInput->m_DeadZone = 0.0f;
    driverInput->m_AutoReverse = true;
}

void CVehicleSetup::SetupWheelCollide(btDiscreteDynamicsWorld* world, const CVehicleInstance& vehicle,
                                      CVehicleWheelCollide* wheelCollide)
{
    // The wheel rays are filtered with the vehicle's layer, and they use the world and chassis
    // passed here, so the chassis must be set on the vehicle before the build.
    wheelCollide->m_WheelCollisionFilterInfo = kLayerVehicle;
    wheelCollide->m_pWorld = world;
    wheelCollide->m_pChassis = vehicle.m_pChassis;
}

void CVehicleSetup::SetupTyremarks(const VehicleData& /*data*/, VehicleTyremarks* tyremarks)
{
    // Tyre-mark energies are mapped over the fixed range 0 to 255, whatever the vehicle definition
    // says.
    tyremarks->m_MinTyremarkEnergy = 0.0f;
    tyremarks->m_MaxTyremarkEnergy = 255.0f;
}
