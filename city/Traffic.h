// city/Traffic.h
//
// The traffic manager keeps the streets around the viewer populated while the
// game runs offline: twice a second it removes traffic that fell too far
// behind, marks the street nodes inside the population distances and spawns
// vehicles on lane nodes and pedestrians on pavement nodes until the
// requested numbers are reached. GenerateTraffic clears the traffic and can
// start a burst of armed traffic around the viewer (the console commands
// `generate_traffic` and `bring_the_heat`).
//
// The viewer is the engine's camera. Distances are in the ground plane.
//
// Spawn points. A node is a spawn point when it enters the population
// distance, or while it lies in the outer 7.5 % of it; nodes already inside
// do not spawn again, so traffic appears at the rim of the populated area
// rather than in front of the viewer. Vehicle nodes within 1.5 road widths of
// an intersection (x-z) never spawn, so no vehicle starts inside a crossing.
// A vehicle keeps 50 units from every other traffic car (police vans aside),
// a pedestrian 10 from every other pedestrian; in Bank Heist nothing spawns
// within 400 of the bank.
//
// Limits. Each pass tries (requested - counted) vehicles and as many
// pedestrians, each with at most 11 failed attempts; a spawn the entity table
// refuses ends that pass's spawning (the table is full), and what is missing
// is left to the next pass. GenerateTraffic and the burst spawner take at
// most kMaxGeneratedTraffic vehicles: a larger count is cut to it (logged), so
// that no count can keep the burst's 1000 tries per vehicle running for long.
//
// The random numbers come from the program's one generator (sys::rand), in a
// fixed order. The entities and the game mode are reached through
// g_TrafficServices (city/TrafficServices.h). Main thread only; nothing here
// spawns or removes while the client is connected or on a dedicated server.
#pragma once

#include <cstdint>
#include <vector>

const int    kMaxGeneratedTraffic         = 400;     // generate_traffic and bring_the_heat
const int    kTrafficEntitySlots      = 1024;    // the entity table's slots
const double kTrafficPassMs           = 500.0;
const float  kTrafficRimShare         = 0.925f;  // of the distance: the rim where active nodes spawn
const float  kTrafficIntersectionClearance = 1.5f;   // x the road width, x-z
const int    kTrafficMaxFailedAttempts = 11;
const float  kTrafficVehicleSpacing   = 50.0f;
const float  kTrafficPedestrianSpacing = 10.0f;
const float  kTrafficBankClearance    = 400.0f;
const int    kTrafficLookAheadCandidates = 30;   // at or below: the lane must lead back towards the viewer
const int    kTrafficLookAheadLimit   = 7;
const float  kTrafficModelScale       = 0.225f;
const int    kBurstTriesPerVehicle    = 1000;
const float  kBurstGroundHeight       = 1523.5f;
const uint8_t kNoTrafficTeam          = 255;
const uint8_t kBurstCrewTeam          = 1;

// The traffic's entity types (entity description numbers).
enum TrafficEntityType : int32_t
{
    TRAFFIC_TYPE_POLICE_OFFICER  = 160,   // crews and armed pedestrians 160..164
    TRAFFIC_TYPE_POLICE_SERGEANT = 161,
    TRAFFIC_TYPE_SWAT_OFFICER    = 162,
    TRAFFIC_TYPE_SWAT_SNIPER     = 163,
    TRAFFIC_TYPE_SWAT_LEADER     = 164,
    TRAFFIC_TYPE_CIVILIAN        = 165,   // pedestrians 165..169
    TRAFFIC_TYPE_CIVILIAN_WOMAN  = 166,
    TRAFFIC_TYPE_TOURIST         = 167,
    TRAFFIC_TYPE_WORKER          = 168,
    TRAFFIC_TYPE_ZOMBIE          = 169,
    TRAFFIC_TYPE_CAR             = 175,   // vehicles 175..182
    TRAFFIC_TYPE_SPORTS_CAR      = 176,
    TRAFFIC_TYPE_POLICE_CAR      = 177,
    TRAFFIC_TYPE_TAXI            = 178,
    TRAFFIC_TYPE_GETAWAY_VAN     = 179,
    TRAFFIC_TYPE_HATCHBACK       = 180,
    TRAFFIC_TYPE_POLICE_VAN      = 181,
    TRAFFIC_TYPE_PICKUP          = 182,
};

// The game modes the traffic treats apart (the rounds' mode numbers): Bank
// Heist keeps the bank clear, Gang War has no armed traffic.
enum TrafficGameMode : int32_t
{
    TRAFFIC_MODE_BANK_HEIST = 1,
    TRAFFIC_MODE_GANG_WAR   = 2,
};

// The weapons the traffic hands its armed units (weapon table rows).
enum TrafficWeapon : int32_t
{
    TRAFFIC_WEAPON_M4_RIFLE   = 14,
    TRAFFIC_WEAPON_USP_PISTOL = 15,
};

bool IsTrafficVehicleType(int32_t type);       // 175..182
bool IsTrafficPedestrianType(int32_t type);    // 165..169
bool IsTrafficCrewType(int32_t type);          // 160, 161

// The per-frame traffic step: runs the traffic manager. Not called while
// paused or while a menu screen is up.
void UpdateCityTraffic();

// The traffic manager's pass, at most every kTrafficPassMs.
void UpdateTrafficManager();

// Clears the node marks and every traffic vehicle and pedestrian (but the
// player's own entity, and seated vehicles); with spawnAroundViewer a burst
// of count police cars with armed crews 500 to 550 from the viewer, aimed at
// the player. The count is clamped to 0..kMaxGeneratedTraffic (logged).
void GenerateTraffic(int count, bool spawnAroundViewer);

// A burst of count traffic cars (police cars, and with allowPolice up to two
// police vans) on vehicle nodes between minDistance and maxDistance (x-z)
// from (x, z), each with its armed crew of team 1, who target the player
// when targetPlayer is set; none within clearance of another police car.
// Nothing in Gang War, for a count of 0 or less, or without vehicle nodes; a
// count above kMaxGeneratedTraffic is cut to it. Stops when the entity table
// refuses a spawn. y is not used. Returns the vehicles spawned.
int SpawnTrafficAroundPoint(float x, float y, float z, float clearance, float minDistance, float maxDistance,
                            int count, uint8_t allowPolice, uint8_t targetPlayer);

// True when a live entity of the type lies at an x-z distance below radius
// from (x, z); the table is searched in slot order.
bool IsEntityTypeNear(int32_t type, float x, float z, float radius);

// What the last pass counted and found (for the debug line and the tests).
struct TrafficPassCounts
{
    int32_t vehicles;          // live traffic vehicles before the pass's spawns
    int32_t vehicleGoal;
    int32_t vehicleNodesInRange;
    int32_t pedestrians;
    int32_t pedestrianGoal;
    int32_t humanNodesInRange;
    int32_t vehiclesSpawned;
    int32_t pedestriansSpawned;
};

// The manager's working state.
extern double               g_TrafficLastPassTime;      // timer milliseconds
extern std::vector<int32_t> g_TrafficVehicleCandidates;
extern std::vector<int32_t> g_TrafficHumanCandidates;
extern TrafficPassCounts    g_TrafficLastPass;
