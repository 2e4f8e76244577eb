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
#include "tools/fixtures/TestCarDefinition.h"

#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
    // Counts of cars and walking characters.
    const int    kVehicles = 64;
    const int    kCharacters = 200;
    // A fixed step of one thirtieth of a second per frame.
    const double kStep = 1.0 / 30.0;

    struct Street
    {
        std::vector<CVehicleInstance*>  vehicles;
        std::vector<CCharacterBody*>    characters;
        std::vector<CharacterMoveState> states;
        // Pre-sized and never resized, so the addresses stored in g_pEntities stay valid.
        std::vector<CBaseEntity>        entities = std::vector<CBaseEntity>(kCharacters);
    };

    void Populate(Street* street)
    {
        const VehicleDefinition car = MakeTestCarDefinition("BenchCar");
        for (int i = 0; i < kVehicles; ++i)
        {
            // Cars sit on a grid 8 columns wide, spaced 60 apart in x and 80 apart in z; for
            // example, car 9 is at x = 60, z = 80.
            const float x = static_cast<float>(i % 8) * 60.0f;
            const float z = static_cast<float>(i / 8) * 80.0f;
            // Each car gets its own newly allocated box chassis.
            street->vehicles.push_back(CHavok::BuildVehicleOnChassis(car, new btBoxShape(btVector3(9.0f, 3.4f, 18.0f)),
                                                                     0, -1, x, CHavok::kGroundHeight + 6.0f, z));
        }
        street->states.resize(kCharacters);
        for (int i = 0; i < kCharacters; ++i)
        {
            // Characters use entity slots 500 to 699, which are cleared again after the run.
            const int slot = 500 + i;
            street->entities[i].m_ID = slot;
            g_pEntities[slot] = &street->entities[i];
            CCharacterBody* body = nullptr;
            // Characters form a grid 20 wide at x -200 and below, away from the cars at x 0 and
            // above, spaced 10 apart.
            CHavok::CreateCharacterBody(&body, slot, -200.0f - static_cast<float>(i % 20) * 10.0f,
                                        CHavok::kGroundHeight + 6.0f, static_cast<float>(i / 20) * 10.0f);
            street->characters.push_back(body);
        }
    }

    void Frame(Street* street, int frame)
    {
        // Steering flips sign every 60 frames (2 s at 30 frames a second) while the throttle stays
        // at 0.8.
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
        // Thirty untimed frames, one simulated second, before timing starts.
        for (int i = 0; i < 30; ++i)
            Frame(&street, frame++);   // settle onto the ground
        for (auto _ : state)
            Frame(&street, frame++);
        // The body count is read before Shutdown tears the world down.
        state.counters["bodies"] = CHavok::CountBodies();
        CHavok::Shutdown();
        for (int i = 0; i < kCharacters; ++i)
            g_pEntities[500 + i] = nullptr;
    }
}

// Runs for at least 2 s so that enough frames are averaged.
BENCHMARK(BM_StepVehiclesAndCharacters)->Unit(benchmark::kMillisecond)->MinTime(2.0);
