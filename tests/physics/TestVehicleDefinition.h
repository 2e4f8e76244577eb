// tests/physics/TestVehicleDefinition.h
//
// A four-wheeled car description in world units for the vehicle tests: a
// 1000-mass chassis about 18 x 7 x 36 units, wheels of radius 2.5 on 2-unit
// springs, front wheels steering, four gears, all wheels driven.
#pragma once

#include "entities/VehicleDefinition.h"

#include <cstdio>

inline VehicleDefinition MakeTestCarDefinition(const char* name)
{
    // Zero-initialised, so every field not set below is 0 or false.
    VehicleDefinition d = {};
    d.InUse = true;
    // snprintf cuts a name longer than the buffer and always ends it with a terminator.
    snprintf(d.VehicleName, sizeof(d.VehicleName), "%s", name);
    d.ChassisMass = 1000.0;
    d.ChassisFriction = 0.5;
    d.ChassisTopSpeed = 130.0;
    d.ChassisFrontalArea = 2.0;
    d.ChassisDragCoefficient = 0.7;
    // The centre of mass is moved 1 down along y; x and z stay 0.
    d.ChassisCenterOfMass[1] = -1.0;
    d.ChassisNumWheels = 4;
    d.SteeringMaxAngleDegrees = 35.0;
    d.SteeringMaxSpeedFullSteeringAngle = 20.0;
    d.BrakeTorque = 8000.0;
    d.EngineMaxTorque = 300.0;
    d.EngineMinRPM = 1000.0;
    d.EngineOptRPM = 4500.0;
    d.EngineMaxRPM = 7500.0;
    d.EngineTorqueFactorAtMinRPM = 0.8;
    d.EngineTorqueFactorAtMaxRPM = 0.8;
    d.EngineResistanceFactorAtMinRPM = 0.05;
    d.EngineResistanceFactorAtOptRPM = 0.1;
    d.EngineResistanceFactorAtMaxRPM = 0.3;
    d.EngineClutchSlipRPM = 2000.0;
    d.TransmissionWheelRadiusScale = 2.5;
    d.TransmissionNumGears = 4;
    d.TransmissionDownshiftRPM = 2500.0;
    d.TransmissionUpshiftRPM = 6000.0;
    d.TransmissionClutchDelayTime = 0.2;
    d.TransmissionReverseGearRatio = 3.0;
    // Six ratios are filled although TransmissionNumGears is 4; only the first four fall within
    // that count.
    const double gears[6] = { 3.0, 2.0, 1.5, 1.0, 0.8, 0.7 };
    for (int i = 0; i < 6; ++i)
        d.TransmissionGearRatios[i] = gears[i];
    d.TorqueRollFactor = 0.5;
    d.TorquePitchFactor = 0.5;
    d.TorqueYawFactor = 1.0;
    d.InertiaTensorHalfExtents[0] = 40.0;
    d.InertiaTensorHalfExtents[1] = 15.0;
    d.InertiaTensorHalfExtents[2] = 80.0;
    d.SpawnHeightOffset = 10.0;
    d.AirDensity = 1.3;
    d.ChassisNormalSpinDamping = 0.0;
    d.ChassisCollisionSpinDamping = 1.0;
    d.ChassisCollisionThreshold = 4.0;
    d.WheelSkidMarkOffset = 4.0;
    // Hard points at x ±7 and z ±12: entries 0 and 1 are the front pair at z 12, 2 and 3 the rear
    // pair at z -12; even indices are left (x -7), odd right.
    const float corners[4][2] = { { -7.0f, 12.0f }, { 7.0f, 12.0f }, { -7.0f, -12.0f }, { 7.0f, -12.0f } };
    for (int i = 0; i < 4; ++i)
    {
        VehicleWheel& w = d.Wheels[i];
        // Gives, for example, "WHEEL_LEFT_STEER 0" for wheel 0 and "WHEEL_RIGHT 1" for wheel 3;
        // the number is the axle.
        snprintf(w.JointName, sizeof(w.JointName), "WHEEL_%s%s %d", i % 2 ? "RIGHT" : "LEFT", i < 2 ? "_STEER" : "",
                 i < 2 ? 0 : 1);
        w.JointIndex = i;
        w.Radius = 2.5f;
        w.Width = 1.5f;
        w.Mass = 20.0f;
        w.Friction = 1.5f;
        // A quarter each, so the four ratios add up to 1.
        w.TorqueRatio = 0.25f;
        w.AttachedToHandbrake = true;
        w.SuspensionLength = 2.0f;
        w.SpringStrength = 50.0f;
        w.DampingCompression = 4.0f;
        w.Hardpoint[0] = corners[i][0];
        w.Hardpoint[1] = 0.0f;
        w.Hardpoint[2] = corners[i][1];
        w.Steer = i < 2;
        w.Axle = i < 2 ? 0 : 1;
        w.Side = i % 2;
    }
    // -1 for each of the four turret and muzzle fields.
    d.TurretJoint = d.BarrelJoint = d.MuzzleFlashJoint = d.MuzzleFlashParticleIndex = -1;
    return d;
}
