// One physics frame of a busy street: 64 driving cars (each with its four
// wheel rays and drivetrain) and 200 walking characters on the ground box,
// stepped at 30 frames a second with the movement rule run for every
// character after the step, as the frame does. Reports the time per frame.
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "physics/CharacterBody.h"
#include "physics/CharacterMoveState.h"
#include "physics/Havok.h"
#include "physics/VehicleInstance.h"

#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
    const int    kVehicles = 64;
    const int    kCharacters = 200;
    const double kStep = 1.0 / 30.0;

    VehicleDefinition MakeCar()
    {
        VehicleDefinition d = {};
        d.InUse = true;
        snprintf(d.VehicleName, sizeof(d.VehicleName), "BenchCar");
        d.ChassisMass = 1000.0;
        d.ChassisFriction = 0.5;
        d.ChassisTopSpeed = 130.0;
        d.ChassisCenterOfMass[1] = -1.0;
        d.ChassisNumWheels = 4;
        d.SteeringMaxAngleDegrees = 35.0;
        d.SteeringMaxSpeedFullSteeringAngle = 20.0;
        d.BrakeTorque = 8000.0;
        d.EngineMaxTorque = 300.0;
        d.EngineMinRPM = 1000.0;
        d.EngineOptRPM = 4500.0;
        d.EngineMaxRPM = 7500.0;
        d.EngineTorqueFactorAtMinRPM = d.EngineTorqueFactorAtMaxRPM = 0.8;
        d.EngineResistanceFactorAtOptRPM = 0.1;
        d.EngineClutchSlipRPM = 2000.0;
        d.TransmissionWheelRadiusScale = 2.5;
        d.TransmissionNumGears = 4;
        d.TransmissionDownshiftRPM = 2500.0;
        d.TransmissionUpshiftRPM = 6000.0;
        d.TransmissionClutchDelayTime = 0.2;
        d.TransmissionReverseGearRatio = 3.0;
        const double gears[4] = { 3.0, 2.0, 1.5, 1.0 };
        for (int i = 0; i < 4; ++i)
            d.TransmissionGearRatios[i] = gears[i];
        d.TorqueRollFactor = d.TorquePitchFactor = 0.5;
        d.TorqueYawFactor = 1.0;
        d.InertiaTensorHalfExtents[0] = 40.0;
        d.InertiaTensorHalfExtents[1] = 15.0;
        d.InertiaTensorHalfExtents[2] = 80.0;
        const float corners[4][2] = { { -7.0f, 12.0f }, { 7.0f, 12.0f }, { -7.0f, -12.0f }, { 7.0f, -12.0f } };
        for (int i = 0; i < 4; ++i)
        {
            VehicleWheel& w = d.Wheels[i];
            w.Radius = 2.5f;
            w.Friction = 1.5f;
            w.TorqueRatio = 0.25f;
            w.AttachedToHandbrake = true;
            w.SuspensionLength = 2.0f;
            w.SpringStrength = 50.0f;
            w.DampingCompression = 4.0f;
            w.Hardpoint[0] = corners[i][0];
            w.Hardpoint[2] = corners[i][1];
            w.Steer = i < 2;
        }
        return d;
    }

    struct Street
    {
        std::vector<CVehicleInstance*>  vehicles;
        std::vector<CCharacterBody*>    characters;
        std::vector<CharacterMoveState> states;
        std::vector<CBaseEntity>        entities = std::vector<CBaseEntity>(kCharacters);
    };

    void Populate(Street* street)
    {
        const VehicleDefinition car = MakeCar();
        for (int i = 0; i < kVehicles; ++i)
        {
            const float x = static_cast<float>(i % 8) * 60.0f;
            const float z = static_cast<float>(i / 8) * 80.0f;
            street->vehicles.push_back(CHavok::BuildVehicleOnChassis(car, new btBoxShape(btVector3(9.0f, 3.4f, 18.0f)),
                                                                     0, -1, x, CHavok::kGroundHeight + 6.0f, z));
        }
        street->states.resize(kCharacters);
        for (int i = 0; i < kCharacters; ++i)
        {
            const int slot = 500 + i;
            street->entities[i].m_ID = slot;
            g_pEntities[slot] = &street->entities[i];
            CCharacterBody* body = nullptr;
            CHavok::CreateCharacterBody(&body, slot, -200.0f - static_cast<float>(i % 20) * 10.0f,
                                        CHavok::kGroundHeight + 6.0f, static_cast<float>(i / 20) * 10.0f);
            street->characters.push_back(body);
        }
    }

    void Frame(Street* street, int frame)
    {
        const float steering = (frame / 60) % 2 == 0 ? 0.3f : -0.3f;
        for (CVehicleInstance* vehicle : street->vehicles)
            CHavok::SetVehicleDriverInput(vehicle, steering, 0.8f, false);
        CHavok::StepBy(kStep);
        for (int i = 0; i < kCharacters; ++i)
            CHavok::UpdateCharacterMovement(&street->states[i], street->characters[i], 20.0f, 0.0f,
                                            (frame / 45) % 2 == 0 ? 20.0f : -20.0f, 0.0f, 0.0f, 0.0f, false);
    }

    void BM_StepVehiclesAndCharacters(benchmark::State& state)
    {
        g_Engine.m_LoggingOn = false;
        CHavok::Init();
        CHavok::ResetWorld();
        Street street;
        Populate(&street);
        int frame = 0;
        for (int i = 0; i < 30; ++i)
            Frame(&street, frame++);   // settle onto the ground
        for (auto _ : state)
            Frame(&street, frame++);
        state.counters["bodies"] = CHavok::CountBodies();
        CHavok::Shutdown();
        for (int i = 0; i < kCharacters; ++i)
            g_pEntities[500 + i] = nullptr;
    }
}

BENCHMARK(BM_StepVehiclesAndCharacters)->Unit(benchmark::kMillisecond)->MinTime(2.0);
