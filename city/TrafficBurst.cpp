// The traffic's burst spawner (police cars with armed crews around a point)
// and the clearing of all traffic that the console commands start.
#include "city/CityFloatRules.h"

#include "city/Traffic.h"

#include "city/StreetNodes.h"
#include "city/TrafficServices.h"
#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "engine/EngineTimer.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Spawn points are moved by a random amount in [-10, 10) along x and along z from their
    // vehicle node.
    const float kBurstJitter       = 10.0f;
    const float kBurstHeadingTurn  = 45.0f;
    const int   kMaxPoliceVans     = 2;
    // A draw divisible by 4 asks for a van: one chance in four.
    const int   kPoliceVanRoll     = 4;
    const float kViewerClearance   = 100.0f;
    const float kViewerMinDistance = 500.0f;
    const float kViewerMaxDistance = 550.0f;

    struct CrewSeat
    {
        int32_t vehicle;
        int32_t type;
        float   dx;
        float   dz;
        int32_t weapon;
    };

    // A police car gets the officer and sergeant with pistols, a van the three SWAT units with
    // rifles; a car at (1000, 2000) puts its officer at (975, 1975).
    const CrewSeat kCrew[] = {
        { TRAFFIC_TYPE_POLICE_CAR, TRAFFIC_TYPE_POLICE_OFFICER, -25.0f, -25.0f, TRAFFIC_WEAPON_USP_PISTOL },
        { TRAFFIC_TYPE_POLICE_CAR, TRAFFIC_TYPE_POLICE_SERGEANT, 25.0f, 25.0f, TRAFFIC_WEAPON_USP_PISTOL },
        { TRAFFIC_TYPE_POLICE_VAN, TRAFFIC_TYPE_SWAT_OFFICER, -25.0f, -25.0f, TRAFFIC_WEAPON_M4_RIFLE },
        { TRAFFIC_TYPE_POLICE_VAN, TRAFFIC_TYPE_SWAT_SNIPER, 25.0f, 25.0f, TRAFFIC_WEAPON_M4_RIFLE },
        { TRAFFIC_TYPE_POLICE_VAN, TRAFFIC_TYPE_SWAT_LEADER, 0.0f, 25.0f, TRAFFIC_WEAPON_M4_RIFLE },
    };

    float BurstJitter(float value)
    {
        // The fraction lies in [0, 1); times 20 minus 10 it gives [-10, 10), so a fraction of 0.75
        // moves 300 to 305.
        return value + static_cast<float>(sys::rand() % sys::kRandMax) / static_cast<float>(sys::kRandMax) * 2.0f *
                           kBurstJitter - kBurstJitter;
    }

    // The crew of a vehicle; false when the table refused one of them.
    bool SpawnCrew(int32_t vehicleType, float x, float z, uint8_t targetPlayer)
    {
        // Members already spawned stay when a later one is refused.
        for (const CrewSeat& seat : kCrew)
        {
            if (seat.vehicle != vehicleType)
                continue;
            const int32_t slot = g_TrafficServices.m_pfnSpawnEntity(seat.type, x + seat.dx, kBurstGroundHeight,
                                                                    z + seat.dz, kBurstCrewTeam);
            if (slot < 0)
            {
                g_Console.Printf("SpawnTrafficAroundPoint: no crew of type %d could be spawned, spawning stopped",
                                 seat.type);
                return false;
            }
            g_TrafficServices.m_pfnSetHeading(slot, static_cast<float>(sys::rand() % 360));
            g_TrafficServices.m_pfnGiveWeapon(slot, seat.weapon);
            if (targetPlayer)
                g_TrafficServices.m_pfnTargetPlayer(slot);
        }
        return true;
    }

    enum BurstOutcome
    {
        BURST_TRY_AGAIN,
        BURST_VEHICLE_DONE,   // spawned, or its type has no model
        BURST_STOP,           // the table is full
    };

    struct BurstRequest
    {
        float   x;
        float   z;
        int32_t clearance;
        float   minDistance;
        float   maxDistance;
        uint8_t allowPolice;
        uint8_t targetPlayer;
        int     vans;
        int     spawned;
    };

    // The node index and both jitters are drawn before any check, so every try uses three random
    // numbers, rejected or not; the distance is tested on the node itself, the spacing on the
    // jittered point.
    BurstOutcome TryBurstVehicle(BurstRequest* r)
    {
        // Needs a non-empty node list, which the caller checks before the loop.
        const int32_t n = sys::rand() % static_cast<int>(g_VehicleNodes.size());
        const VehicleNode& node = g_VehicleNodes[n];
        const float dx = node.x - r->x, dz = node.z - r->z;
        const float d = std::sqrt(dx * dx + dz * dz);
        const float jx = BurstJitter(node.x);
        const float jz = BurstJitter(node.z);
        if (d < r->minDistance || d > r->maxDistance)
            return BURST_TRY_AGAIN;
        // Only police cars are looked for, so vans never block a spot.
        if (IsEntityTypeNear(TRAFFIC_TYPE_POLICE_CAR, jx, jz, static_cast<float>(r->clearance)))
            return BURST_TRY_AGAIN;
        int32_t type = TRAFFIC_TYPE_POLICE_CAR;
        // The roll is drawn on every try that gets this far, since it comes before allowPolice and
        // the van count; with allowPolice 0, as GenerateTraffic passes, every vehicle is a police
        // car.
        if (sys::rand() % kPoliceVanRoll == 0 && r->allowPolice && r->vans < kMaxPoliceVans)
            type = TRAFFIC_TYPE_POLICE_VAN;
        float size = 0.0f;
        // A type without a model ends this vehicle's tries with nothing spawned, so fewer vehicles
        // than asked can come back.
        if (!g_TrafficServices.m_pfnGetModelSize(type, &size))
            return BURST_VEHICLE_DONE;
        const int32_t slot = g_TrafficServices.m_pfnSpawnEntity(type, jx, kBurstGroundHeight, jz, kNoTrafficTeam);
        if (slot < 0)
        {
            g_Console.Printf("SpawnTrafficAroundPoint: no vehicle of type %d could be spawned, spawning stopped", type);
            return BURST_STOP;
        }
        g_TrafficServices.m_pfnSetHeading(slot, node.heading + kBurstHeadingTurn);
        // The vehicle is counted before its crew, so a burst stopped by a refused crew member
        // still reports that vehicle.
        r->vans += type == TRAFFIC_TYPE_POLICE_VAN ? 1 : 0;
        ++r->spawned;
        return SpawnCrew(type, jx, jz, r->targetPlayer) ? BURST_VEHICLE_DONE : BURST_STOP;
    }

    void RemoveAllTraffic()
    {
        // Every slot of the table is read; empty or dead slots and the player's controlled entity
        // are skipped.
        for (int32_t slot = 0; slot < kTrafficEntitySlots; ++slot)
        {
            TrafficEntity e;
            if (!g_TrafficServices.m_pfnGetEntity(slot, &e) || e.controlled)
                continue;
            // Only pedestrian and crew types and unseated traffic vehicles are removed; entities
            // of any other type stay.
            const bool walker = IsTrafficPedestrianType(e.type) || IsTrafficCrewType(e.type);
            const bool vehicle = IsTrafficVehicleType(e.type);
            // Someone sits in a seated vehicle: it stays.
            if (walker || (vehicle && !e.seated))
                g_TrafficServices.m_pfnRemoveEntity(slot);
        }
    }

    int ClampTrafficCount(int count, const char* caller)
    {
        // A count of -5 becomes 0 and one of 1000 becomes 400, each with a log line.
        const int clamped = std::clamp(count, 0, kMaxGeneratedTraffic);
        if (clamped != count)
            g_Console.Printf("%s: traffic count %d cut to %d (0 to %d)", caller, count, clamped, kMaxGeneratedTraffic);
        return clamped;
    }
}

int SpawnTrafficAroundPoint(float x, float y, float z, float clearance, float minDistance, float maxDistance,
                            int count, uint8_t allowPolice, uint8_t targetPlayer)
{
    (void)y;
    // These checks come before the clamp, so a negative count returns 0 without a log line.
    if (g_TrafficServices.m_pfnGetGameplayMode() == TRAFFIC_MODE_GANG_WAR || count <= 0)
        return 0;
    count = ClampTrafficCount(count, "SpawnTrafficAroundPoint");
    if (g_VehicleNodes.empty())
    {
        g_Console.Printf("SpawnTrafficAroundPoint: the city has no vehicle nodes, no traffic spawned");
        return 0;
    }
    // The clearance is truncated here, so 100.9 acts as 100.
    BurstRequest request = { x, z, static_cast<int32_t>(clearance), minDistance, maxDistance, allowPolice,
                             targetPlayer, 0, 0 };
    // Each vehicle gets up to 1000 tries and is skipped if none lands, so a count of 3 makes at
    // most 3000 tries.
    for (int v = 0; v < count; ++v)
        for (int attempt = 0; attempt < kBurstTriesPerVehicle; ++attempt)
        {
            const BurstOutcome outcome = TryBurstVehicle(&request);
            if (outcome == BURST_STOP)
                return request.spawned;
            if (outcome == BURST_VEHICLE_DONE)
                break;
        }
    return request.spawned;
}

void GenerateTraffic(int count, bool spawnAroundViewer)
{
    count = ClampTrafficCount(count, "GenerateTraffic");
    const D3DXVECTOR3 viewer = -g_pEngineCore->m_vViewPosition;   // the engine keeps the eye negated
    ClearCityNodeFlags();
    // Restarting the pass timer makes the manager wait a full 500 ms before its next pass.
    g_TrafficLastPassTime = GetTimerTime();
    // Removal comes first so that the new burst survives this call.
    RemoveAllTraffic();
    if (spawnAroundViewer)
        SpawnTrafficAroundPoint(viewer.x, viewer.y, viewer.z, kViewerClearance, kViewerMinDistance,
                                kViewerMaxDistance, count, 0, 1);
}
