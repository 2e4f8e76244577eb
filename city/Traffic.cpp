/*
 * Keeps city traffic and pedestrians populated around the viewer, with one pass every
 * kTrafficPassMs of timer time, and only while IsConnected and IsDedicatedServer both report
 * false. A pass removes traffic beyond the population distances and counts what remains against
 * the requested goals. It then marks the street nodes in range, fills the vehicle and human
 * candidate lists, and spawns from those lists until the goals are met or the entity table
 * refuses. Marking must come before spawning, since spawn attempts pick only from the candidate
 * lists the marking just rebuilt. Vehicles spawn first, and a full table skips the pedestrians.
 */
#include "city/CityFloatRules.h"

#include "city/Traffic.h"

#include "city/ProceduralBuildings.h"
#include "city/RoadSystem.h"
#include "city/StreetNodes.h"
#include "city/TrafficServices.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "engine/EngineTimer.h"
#include "engine/FloatToInt.h"
#include "platform/system/Random.h"

#include <cmath>

// Timer time of the last pass; only IsPassDue writes it.
double            g_TrafficLastPassTime = 0.0;
// A copy of the latest pass's counts, stored whether or not the pass is logged.
TrafficPassCounts g_TrafficLastPass = {};

namespace
{
    const int kArmedPedestrianRoll = 17;   // one in 17 pedestrians is armed (outside Gang War)
    // A pedestrian is armed when the draw modulo kArmedPedestrianRoll equals this value.
    const int kArmedPedestrianHit  = 2;
    const int kMaxTrafficGoal      = 1024;   // no goal beyond the entity table's slots

    float DistanceXZ(float ax, float az, float bx, float bz)
    {
        const float dx = ax - bx, dz = az - bz;
        return std::sqrt(dx * dx + dz * dz);
    }

    // Within +-scale of the value, from one draw of the generator.
    float Jitter(float value, float scale)
    {
        // The result lies in [value - scale, value + scale). Example: scale 1 and a draw of a
        // quarter of kRandMax give value + 0.25 x 2 - 1 = value - 0.5.
        return value + static_cast<float>(sys::rand() % sys::kRandMax) / static_cast<float>(sys::kRandMax) * 2.0f *
                           scale - scale;
    }

    bool IsGameMode(TrafficGameMode mode)
    {
        return g_TrafficServices.m_pfnGetGameplayMode() == mode;
    }

    D3DXVECTOR3 Viewer()
    {
        return -g_pEngineCore->m_vViewPosition;   // the engine keeps the eye negated
    }

    // Traffic the viewer left behind: vehicles beyond the vehicle distance,
    // pedestrians and armed pedestrians beyond the civilian distance.
    void RemoveFarTraffic(const D3DXVECTOR3& viewer, float vehicleDistance, float civilianDistance)
    {
        for (int32_t slot = 0; slot < kTrafficEntitySlots; ++slot)
        {
            TrafficEntity e;
            // Only entities flagged as traffic are removed; all others are left alone.
            if (!g_TrafficServices.m_pfnGetEntity(slot, &e) || !e.traffic)
                continue;
            const float d = DistanceXZ(e.x, e.z, viewer.x, viewer.z);
            // Crew types, which armed pedestrians spawn as, are removed by the civilian distance,
            // the same as pedestrians.
            const bool walker = IsTrafficPedestrianType(e.type) || IsTrafficCrewType(e.type);
            if ((IsTrafficVehicleType(e.type) && d > vehicleDistance) || (walker && d > civilianDistance))
                g_TrafficServices.m_pfnRemoveEntity(slot);
        }
    }

    void CountTraffic(TrafficPassCounts* counts)
    {
        for (int32_t slot = 0; slot < kTrafficEntitySlots; ++slot)
        {
            TrafficEntity e;
            if (!g_TrafficServices.m_pfnGetEntity(slot, &e) || !e.traffic)
                continue;
            // Runs after RemoveFarTraffic, so the counts cover only what stayed.
            counts->vehicles += IsTrafficVehicleType(e.type) ? 1 : 0;
            counts->pedestrians += IsTrafficPedestrianType(e.type) ? 1 : 0;
        }
    }

    // The active mark and the candidate lists: a node becomes a candidate
    // when it enters the range, and again while it lies on the rim.
    template <typename Node>
    bool MarkNode(Node* node, float d, float distance, int32_t index, std::vector<int32_t>* candidates)
    {
        // Out of range the mark is cleared, so the node counts as newly entering when it comes
        // back.
        if (d >= distance)
        {
            node->active = 0;
            return false;
        }
        if (node->active == 0)
        {
            node->active = 1;
            candidates->push_back(index);
        }
        else if (d >= kTrafficRimShare * distance)
            candidates->push_back(index);
        // True for every node in range, whether or not it became a candidate, so the in-range
        // count includes nodes that were not added.
        return true;
    }

    // The x-z distance to the nearest intersection; negative without any.
    float NearestIntersectionXZ(float x, float z)
    {
        float best = -1.0f;
        for (const RoadIntersection& intersection : g_RoadIntersections)
        {
            const float d = DistanceXZ(x, z, intersection.position.x, intersection.position.z);
            // A negative best marks that no intersection has been seen yet.
            if (best < 0.0f || d < best)
                best = d;
        }
        return best;
    }

    void MarkHumanNodes(const D3DXVECTOR3& viewer, float distance, TrafficPassCounts* counts)
    {
        // Rebuilt from scratch on every pass, so the previous pass's candidates are dropped.
        g_TrafficHumanCandidates.clear();
        for (size_t i = 0; i < g_HumanNodes.size(); ++i)
        {
            HumanNode& node = g_HumanNodes[i];
            const float d = DistanceXZ(node.x, node.z, viewer.x, viewer.z);
            if (MarkNode(&node, d, distance, static_cast<int32_t>(i), &g_TrafficHumanCandidates))
                ++counts->humanNodesInRange;
        }
    }

    // Lane nodes near a crossing never spawn. The clearance is measured in
    // the ground plane: nodes and intersections both lie on the ground.
    void MarkVehicleNodes(const D3DXVECTOR3& viewer, float distance, TrafficPassCounts* counts)
    {
        g_TrafficVehicleCandidates.clear();
        const float clearance = kTrafficIntersectionClearance * g_fRoadWidth;
        for (size_t i = 0; i < g_VehicleNodes.size(); ++i)
        {
            VehicleNode& node = g_VehicleNodes[i];
            const float d = DistanceXZ(node.x, node.z, viewer.x, viewer.z);
            // The intersection test runs only for nodes in range; nodes out of range go straight
            // to MarkNode, which clears them.
            if (d < distance)
            {
                const float crossing = NearestIntersectionXZ(node.x, node.z);
                // A node near a crossing is cleared and skipped, so it is neither counted in range
                // nor made a candidate.
                if (crossing >= 0.0f && crossing <= clearance)
                {
                    node.active = 0;
                    continue;
                }
            }
            if (MarkNode(&node, d, distance, static_cast<int32_t>(i), &g_TrafficVehicleCandidates))
                ++counts->vehicleNodesInRange;
        }
    }

    bool IsNearBankInBankHeist(float x, float z)
    {
        // Applies only in Bank Heist and only when a bank exists.
        if (!IsGameMode(TRAFFIC_MODE_BANK_HEIST) || g_SpecialBuildings.bankIndex < 0)
            return false;
        const D3DXVECTOR3& bank = g_SpecialBuildings.bankPosition;
        return DistanceXZ(x, z, bank.x, bank.z) < kTrafficBankClearance;
    }

    // Any traffic car but the police van within the spacing.
    bool IsTrafficCarNear(float x, float z)
    {
        for (int32_t slot = 0; slot < kTrafficEntitySlots; ++slot)
        {
            TrafficEntity e;
            // There is no traffic flag check here: any vehicle-type entity counts, except the
            // police van.
            if (g_TrafficServices.m_pfnGetEntity(slot, &e) && IsTrafficVehicleType(e.type) &&
                e.type != TRAFFIC_TYPE_POLICE_VAN && DistanceXZ(e.x, e.z, x, z) < kTrafficVehicleSpacing)
                return true;
        }
        return false;
    }

    bool IsWalkerNear(float x, float z)
    {
        for (int32_t slot = 0; slot < kTrafficEntitySlots; ++slot)
        {
            TrafficEntity e;
            // Pedestrians and crew of any origin block the spot.
            if (g_TrafficServices.m_pfnGetEntity(slot, &e) &&
                (IsTrafficPedestrianType(e.type) || IsTrafficCrewType(e.type)) &&
                DistanceXZ(e.x, e.z, x, z) < kTrafficPedestrianSpacing)
                return true;
        }
        return false;
    }

    int32_t ChooseVehicleType()
    {
        // The rolls run in order and each failure falls through, so every later type is rarer than
        // its own odds. A sports car comes 1 in 15 times, a hatchback 14/15 x 1/20, about 4.7%,
        // and the plain car takes whatever remains.
        if (sys::rand() % 15 == 0)
            return TRAFFIC_TYPE_SPORTS_CAR;
        if (sys::rand() % 20 == 0)
            return TRAFFIC_TYPE_HATCHBACK;
        if (sys::rand() % 14 == 0)
            return TRAFFIC_TYPE_PICKUP;
        if (sys::rand() % 8 == 0)
            return TRAFFIC_TYPE_TAXI;
        if (sys::rand() % 8 == 0)
            return TRAFFIC_TYPE_GETAWAY_VAN;
        if (sys::rand() % 8 == 0)
            return TRAFFIC_TYPE_POLICE_CAR;
        return TRAFFIC_TYPE_CAR;
    }

    enum SpawnOutcome
    {
        SPAWN_DONE,        // spawned, or the type has no model: the slot is done
        SPAWN_FAILED,      // this attempt failed; try again
        SPAWN_TABLE_FULL,  // the table refused: stop the pass
    };

    SpawnOutcome TrySpawnVehicle(const D3DXVECTOR3& viewer, float distance)
    {
        const std::vector<int32_t>& candidates = g_TrafficVehicleCandidates;
        // SpawnMissing never calls this with an empty list, so the modulo divisor is non-zero.
        const int32_t n = candidates[sys::rand() % static_cast<int>(candidates.size())];
        const VehicleNode& node = g_VehicleNodes[n];
        const float x = Jitter(node.x, 1.0f);
        const float z = Jitter(node.z, 1.0f);
        if (IsTrafficCarNear(x, z))
            return SPAWN_FAILED;
        // With few spawn points the lane must lead back into the populated
        // area, or the car would drive straight out of it.
        if (candidates.size() <= static_cast<size_t>(kTrafficLookAheadCandidates) &&
            !IsLaneNodeAheadNear(1, n, viewer.x, viewer.y, viewer.z, distance, kTrafficLookAheadLimit))
            return SPAWN_FAILED;
        if (IsNearBankInBankHeist(x, z))
            return SPAWN_FAILED;
        const int32_t type = ChooseVehicleType();
        float size = 0.0f;
        // With no model size the attempt reports SPAWN_DONE without spawning, and SpawnMissing
        // still counts it in vehiclesSpawned.
        if (!g_TrafficServices.m_pfnGetModelSize(type, &size))
            return SPAWN_DONE;
        // The car is raised by the absolute model size times kTrafficModelScale above the node's
        // height.
        const int32_t slot = g_TrafficServices.m_pfnSpawnEntity(type, x, node.y + std::fabs(size) * kTrafficModelScale,
                                                                z, kNoTrafficTeam);
        if (slot < 0)
        {
            g_Console.Printf("Dynamic traffic manager: no vehicle of type %d could be spawned, spawning stopped", type);
            return SPAWN_TABLE_FULL;
        }
        // Heading and node are set only after a spawn succeeds.
        g_TrafficServices.m_pfnSetHeading(slot, node.heading);
        g_TrafficServices.m_pfnSetTrafficNode(slot, n);
        return SPAWN_DONE;
    }

    int32_t ChoosePedestrianType(bool* armed)
    {
        // One of the four consecutive types starting at TRAFFIC_TYPE_CIVILIAN, drawn even in
        // zombie mode.
        const int32_t plain = TRAFFIC_TYPE_CIVILIAN + sys::rand() % 4;
        int32_t type = gv_zombie_mode >= 1.0f ? static_cast<int32_t>(TRAFFIC_TYPE_ZOMBIE) : plain;
        *armed = false;
        // Outside Gang War, about 1 in 17 pedestrians becomes a police officer or sergeant, and
        // this replaces the zombie type too.
        if (!IsGameMode(TRAFFIC_MODE_GANG_WAR) && sys::rand() % kArmedPedestrianRoll == kArmedPedestrianHit)
        {
            *armed = true;
            type = sys::rand() % 2 == 0 ? TRAFFIC_TYPE_POLICE_OFFICER : TRAFFIC_TYPE_POLICE_SERGEANT;
        }
        return type;
    }

    SpawnOutcome TrySpawnPedestrian()
    {
        const std::vector<int32_t>& candidates = g_TrafficHumanCandidates;
        const int32_t n = candidates[sys::rand() % static_cast<int>(candidates.size())];
        const HumanNode& node = g_HumanNodes[n];
        const float x = Jitter(node.x, 1.0f);
        const float z = Jitter(node.z, 1.0f);
        if (IsWalkerNear(x, z) || IsNearBankInBankHeist(x, z))
            return SPAWN_FAILED;
        bool armed = false;
        const int32_t type = ChoosePedestrianType(&armed);
        // Pedestrians stand at the node's height; only vehicles are raised by their model size.
        const int32_t slot = g_TrafficServices.m_pfnSpawnEntity(type, x, node.y, z, kNoTrafficTeam);
        if (slot < 0)
        {
            g_Console.Printf("Dynamic traffic manager: no pedestrian of type %d could be spawned, spawning stopped",
                             type);
            return SPAWN_TABLE_FULL;
        }
        // A random whole degree from 0 to 359.
        g_TrafficServices.m_pfnSetHeading(slot, static_cast<float>(sys::rand() % 360));
        g_TrafficServices.m_pfnSetTrafficNode(slot, n);
        if (armed)
            g_TrafficServices.m_pfnGiveWeapon(slot, TRAFFIC_WEAPON_USP_PISTOL);
        return SPAWN_DONE;
    }

    // Spawns up to `wanted` entities, each slot with at most 11 failed
    // attempts; false when the table refused one (the pass stops).
    template <typename Attempt>
    bool SpawnMissing(int wanted, const std::vector<int32_t>& candidates, int32_t* spawned, Attempt attempt)
    {
        // A wanted count of zero or less, when the goal is already met, spawns nothing; so does an
        // empty candidate list.
        for (int i = 0; i < wanted && !candidates.empty(); ++i)
        {
            // Only failures advance the counter. After kTrafficMaxFailedAttempts failures the slot
            // is given up and the loop moves on, so fewer than wanted may spawn.
            for (int failed = 0; failed < kTrafficMaxFailedAttempts;)
            {
                const SpawnOutcome outcome = attempt();
                // A full table aborts every remaining slot of this kind.
                if (outcome == SPAWN_TABLE_FULL)
                    return false;
                if (outcome == SPAWN_DONE)
                {
                    ++*spawned;
                    break;
                }
                ++failed;
            }
        }
        return true;
    }

    void LogPass(const TrafficPassCounts& c)
    {
        // The "changed" columns print the candidate list sizes.
        g_Console.Printf("Dynamic traffic manager [ %d vehicles / %d goal / %d nodes / %d changed] [ %d humans / %d "
                         "goal / %d nodes / %d changed ]",
                         c.vehicles, c.vehicleGoal, c.vehicleNodesInRange,
                         static_cast<int>(g_TrafficVehicleCandidates.size()), c.pedestrians, c.pedestrianGoal,
                         c.humanNodesInRange, static_cast<int>(g_TrafficHumanCandidates.size()));
    }

    bool IsPassDue()
    {
        const double now = GetTimerTime();
        // A clock set back (a new timer) makes the pass due at once.
        if (now >= g_TrafficLastPassTime && now - g_TrafficLastPassTime < kTrafficPassMs)
            return false;
        // Stored only when a pass is due, so the interval is measured from the last pass.
        g_TrafficLastPassTime = now;
        return true;
    }
}

bool IsTrafficVehicleType(int32_t type)
{
    // Relies on the enum order from CAR to PICKUP; a type outside that range is not treated as a
    // vehicle.
    return type >= TRAFFIC_TYPE_CAR && type <= TRAFFIC_TYPE_PICKUP;
}

bool IsTrafficPedestrianType(int32_t type)
{
    return type >= TRAFFIC_TYPE_CIVILIAN && type <= TRAFFIC_TYPE_ZOMBIE;
}

bool IsTrafficCrewType(int32_t type)
{
    return type == TRAFFIC_TYPE_POLICE_OFFICER || type == TRAFFIC_TYPE_POLICE_SERGEANT;
}

void UpdateCityTraffic()
{
    UpdateTrafficManager();
}

void UpdateTrafficManager()
{
    // The network checks come first, so IsPassDue is not called and its time is not updated while
    // connected or on a dedicated server.
    if (g_TrafficServices.m_pfnIsConnected() || g_TrafficServices.m_pfnIsDedicatedServer() || !IsPassDue())
        return;
    const D3DXVECTOR3 viewer = Viewer();
    const float vehicleDistance = gv_traffic_vehicle_population_distance;
    const float civilianDistance = gv_traffic_civilian_population_distance;
    RemoveFarTraffic(viewer, vehicleDistance, civilianDistance);
    TrafficPassCounts counts = {};
    // The requested counts come from console variables and are converted by CheckedFloatToInt with
    // the bounds 0 and kMaxTrafficGoal.
    counts.vehicleGoal = CheckedFloatToInt(gv_traffic_num_vehicles_requested, 0, kMaxTrafficGoal);
    counts.pedestrianGoal = CheckedFloatToInt(gv_traffic_num_civilians_requested, 0, kMaxTrafficGoal);
    CountTraffic(&counts);
    MarkHumanNodes(viewer, civilianDistance, &counts);
    MarkVehicleNodes(viewer, vehicleDistance, &counts);
    // Each spawn count is the goal minus the current count; roomLeft is false when the vehicle
    // spawns hit a full table.
    const bool roomLeft = SpawnMissing(counts.vehicleGoal - counts.vehicles, g_TrafficVehicleCandidates,
                                       &counts.vehiclesSpawned,
                                       [&] { return TrySpawnVehicle(viewer, vehicleDistance); });
    if (roomLeft)
        SpawnMissing(counts.pedestrianGoal - counts.pedestrians, g_TrafficHumanCandidates, &counts.pedestriansSpawned,
                     [] { return TrySpawnPedestrian(); });
    g_TrafficLastPass = counts;
    if (gv_debug_dynamic_traffic >= 1.0f)
        LogPass(counts);
}

bool IsEntityTypeNear(int32_t type, float x, float z, float radius)
{
    for (int32_t slot = 0; slot < kTrafficEntitySlots; ++slot)
    {
        TrafficEntity e;
        // Matches any entity of exactly this type, traffic or not, by strict x-z distance.
        if (g_TrafficServices.m_pfnGetEntity(slot, &e) && e.type == type && DistanceXZ(e.x, e.z, x, z) < radius)
            return true;
    }
    return false;
}
