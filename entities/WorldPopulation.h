// entities/WorldPopulation.h
//
// The world reset and the population of the city. Whenever a world starts,
// an offline round restarts or a menu action reloads the world,
// PlaceCityEntities empties the entity table, applies the saved world state
// and places the environment and the special city buildings
// (PlaceEnvironmentEntities, PlaceSpecialBuildingEntities), and then, unless
// a server provides the entities or the world editor is editing, populates
// the city for the game mode:
//
//   Vigilante   the player's vigilante at the vigilante headquarters, under
//               direct control, and six criminals;
//   Bank Heist  four robbers beside the bank (the first under direct
//               control, the others following it), seven police cars around
//               the bank and the getaway vehicle at one of two points;
//   Gang War    three members for each of the gangs 0 to 2 whose
//               headquarters stand, near them, and every gang's cash;
//   Open City   six criminals.
//
// A criminal stands at a pedestrian node drawn at random; while somebody is
// under control the node is drawn again (at most 500 times) until it lies
// 500 to 1000 units from him on the ground, so the criminals are neither on
// top of the player nor out of reach. A city without pedestrian nodes gets
// no criminals (logged).
//
// The entities this placement singles out (the special buildings, the
// getaway vehicle) are kept as EntityRefs: they resolve to null once that
// entity is gone, whatever the slot holds later. Police are sent around the
// bank only when this run placed one.
//
// What the reset asks of the subsystems it cannot reach, or that tests must
// see and replace (the saved world, physics geometry, navigation mesh,
// triggers, lights, weather, skins, visibility cells, city markers, the
// cached environment, decals), goes through g_PopulationServices; the
// program's answers are filled in program/GameHooksPopulation.cpp.
//
// Threads: main thread only. Lifetime: the values below live for the whole
// run; every reset starts them afresh.
#pragma once

#include "entities/EntityTable.h"

#include <cstdint>

struct SavedWorldState;

// Entity types the population places (entity description numbers).
enum PopulationType : int32_t
{
    POPULATION_VIGILANTE_HQ     = 138,
    POPULATION_CRIMINAL         = 139,
    POPULATION_GANG0_BASE       = 140,   // gang g's members are base, base + 1, base + 2
    POPULATION_GANG1_BASE       = 143,
    POPULATION_GANG2_BASE       = 146,
    POPULATION_ROBBER_LEADER    = 149,
    POPULATION_ROBBER_EAST      = 150,   // 25 units east of the leader
    POPULATION_ROBBER_FAR_EAST  = 153,   // 50 units east
    POPULATION_ROBBER_WEST      = 154,   // 25 units west
    POPULATION_VIGILANTE        = 159,
    POPULATION_GETAWAY_VEHICLE  = 179,
    POPULATION_TRAVELLER        = 183,
    POPULATION_BANK             = 185,
    POPULATION_SECOND_BUILDING  = 186,
    POPULATION_GAS_STATION      = 187,
    POPULATION_GANG_HQ          = 199,
    POPULATION_BANK_ROW_ITEM    = 225,   // four in a row beside the bank
    POPULATION_REFLECTION_TEST  = 264,
};

const int   kGangs                    = 7;        // gang cash values, gang headquarters
const int   kPopulatedGangs           = 3;        // gangs 0..2 get members
const int   kGangStartingCash         = 10000;
const int   kVigilanteStartingCash    = 2500;
const int   kCriminals                = 6;
const int   kCriminalRedraws          = 500;
const float kCriminalMinDistance      = 500.0f;   // from the controlled entity, on the ground, inclusive
const float kCriminalMaxDistance      = 1000.0f;
const float kGangMemberNodeRadius     = 500.0f;
const float kPopulationGroundHeight   = 1523.5f;
const float kVigilanteHeight          = 1529.5f;
const float kTeamSpawnHeight          = 1533.5f;
const float kVigilanteDefaultX        = 52.6f;    // without a vigilante headquarters
const float kVigilanteDefaultZ        = 214.7f;
const float kRobberOffsetZ            = 30.0f;    // north of the bank
const int   kBankPolice               = 7;
const float kBankPoliceClearance      = 50.0f;
const float kBankPoliceMinDistance    = 50.0f;
const float kBankPoliceMaxDistance    = 350.0f;

// What the world reset asks of the world around it, in the order it asks.
struct PopulationServices
{
    void (*m_pfnResetSpawnZoneOutlines)();
    void (*m_pfnClearDecalPool)();
    void (*m_pfnApplyWorldState)(const SavedWorldState& state);
    void (*m_pfnAddStaticGeometry)();                 // only while a physics world exists
    bool (*m_pfnHasPhysicsWorld)();
    bool (*m_pfnImportNavMesh)(const char* path);     // true when the file gave a mesh
    void (*m_pfnComputeNavMesh)();
    void (*m_pfnRebuildEventTriggers)();
    void (*m_pfnGenerateInteriorLights)();
    void (*m_pfnSetWeatherCondition)();
    void (*m_pfnSetTeamSkins)();
    void (*m_pfnLinkEntitiesToCells)();
    void (*m_pfnGenerateCityMarkers)();
    void (*m_pfnLoadCachedEnvironment)(const char* path);
    // Direct control of the entity in the slot.
    void (*m_pfnEnterFPSMode)(int32_t slot);
};

extern PopulationServices       g_PopulationServices;
extern const PopulationServices kGamePopulationServices;

// The slots of this run's special buildings and getaway vehicle.
struct PlacedSpecialEntities
{
    EntityRef m_Bank;
    EntityRef m_SecondBuilding;
    EntityRef m_GasStation;
    EntityRef m_VigilanteHq;
    EntityRef m_GangHq[kGangs];
    EntityRef m_GetawayVehicle;
};

extern PlacedSpecialEntities g_PlacedSpecialEntities;
extern int32_t               g_GangCash[kGangs];   // shown by the HUD

// The world reset and population, in its order.
void PlaceCityEntities(SavedWorldState state);
// Applies the state and places the environment (a step of the reset).
void PlaceEnvironmentEntities(SavedWorldState state);
// Spawns the entities of the special buildings the city placed.
void PlaceSpecialBuildingEntities();
// Fills the entity render records (models/EntityRenderRecord.h) afresh
// from the placed entities: one record per field generator and base shield,
// from record 0 upward (a step of placing the environment).
void BuildEntityRenderRecords();
