/*
 * Fills the city with entities whenever a world is placed. PlaceCityEntities levels the team spawn
 * points, clears the decals and all entities, and forgets the previous run's placed entities. It
 * then places the environment: saved world state, special buildings, effect-volume render records,
 * static geometry, navigation mesh, triggers, lights, weather and skins. Only when no server is
 * connected and the editor is off does it populate the city by gameplay mode and add the closing
 * entities. Every population service is optional; a missing one is logged and skipped, and the
 * placement goes on.
 */
#include "entities/WorldPopulation.h"

#include "city/ProceduralBuildings.h"
#include "city/StreetNodes.h"
#include "city/Traffic.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DataFile.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/PoliceDispatch.h"
#include "models/EntityRenderRecord.h"
#include "physics/NavMeshSetFile.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "platform/system/Random.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/LineLists.h"
#include "world/SavedWorldState.h"
#include "world/WeaponDefinition.h"

#include <cmath>
#include <cstdio>

// Holds references to the entities placed in this run. It is reset before each placement, so a
// reference from an earlier run never resolves.
PlacedSpecialEntities g_PlacedSpecialEntities;
// Holds each gang's cash. PlaceGangs sets every entry, including the entries of gangs it does not
// populate.
int32_t               g_GangCash[kGangs];

namespace
{
    const char  kCachedEnvironmentPath[] = "data\\cache\\CachedEnvironment.dat";
    const int   kMaxNavCacheSetAside = 16;   // refused caches kept beside the live one
    const int   kGetawayPoints = 2;
    // The getaway vehicle stands at one of these two ground points, drawn at random.
    const float kGetawayPointsXZ[kGetawayPoints][2] = { { -80.3f, -1253.4f }, { -851.0f, -1741.0f } };
    const float kTravellerX = -1099.0f;
    const float kReflectionTestHeight = 1533.5f;
    const float kRobberSpacing = 25.0f;
    const float kGangMarkerSize = 33.0f;
    const float kGangMarkerOffsetX = -10.0f;
    const float kGangMarkerOffsetZ = -25.0f;
    const int   kGangMarkerKind = 3;
    const int   kObjectiveMarkerKind = 5;
    const int   kGetawayMarkerRecord = 0;
    // The entity types that bring an effect volume with them.
    const int   kGravityFieldSmallType = 65;
    const int   kGravityFieldLargeType = 66;
    const int   kTeamBaseShieldType = 36;
    const float kBankRowOffsetX = -100.0f;
    const float kBankRowOffsetY = 4.0f;
    const float kBankRowOffsetsZ[4] = { 86.0f, 91.0f, 96.0f, 101.0f };
    // A gang's three members are the types at its base plus 0, 1 and 2.
    const int   kGangBaseTypes[kPopulatedGangs] = { POPULATION_GANG0_BASE, POPULATION_GANG1_BASE,
                                                    POPULATION_GANG2_BASE };
    // Member i of a gang is given weapon i.
    const int   kGangMemberWeapons[3] = { WEAPON_M4_RIFLE, WEAPON_USP_PISTOL, WEAPON_AK47_RIFLE };
    const uint8_t kNoTeam = 255;
    const uint8_t kPlayerTeam = 0;
    const uint8_t kCriminalTeam = 1;

    bool HasConnectedServer()
    {
        // A missing service counts as not connected, and likewise as not editing below.
        return g_EntityWorldServices.m_pfnIsConnected != nullptr && g_EntityWorldServices.m_pfnIsConnected();
    }

    bool IsEditing()
    {
        return g_EntityWorldServices.m_pfnIsEditorActive != nullptr && g_EntityWorldServices.m_pfnIsEditorActive();
    }

    // Calls a service of the reset, or logs that it has none.
    template <typename Fn, typename... Args>
    void CallService(Fn fn, const char* name, Args... args)
    {
        if (fn == nullptr)
        {
            g_Console.Printf("PlaceCityEntities::[No service for '%s', skipped]", name);
            return;
        }
        // The service's return value, if it has one, is dropped.
        fn(args...);
    }

    float GroundDistance(const D3DXVECTOR3& a, float x, float z)
    {
        return std::sqrt((a.x - x) * (a.x - x) + (a.z - z) * (a.z - z));
    }

    // A networked entity of the type with the team, or null (logged by the
    // factory) when the table is full.
    CBaseEntity* SpawnAt(int32_t type, float x, float y, float z, uint8_t team, bool keepPlacement)
    {
        return SpawnTeamEntity(-1, type, x, y, z, team, keepPlacement);
    }

    // A soldier the rounds steer themselves: armed, not roaming.
    void ArmStationary(CBaseEntity* entity, int32_t weapon, int32_t cash)
    {
        entity->GiveWeapon(-1, weapon, false);
        entity->m_bMayRoam = false;
        entity->m_Cash = cash;
    }

    void TakeDirectControl(CBaseEntity* entity)
    {
        CallService(g_PopulationServices.m_pfnEnterFPSMode, "EnterFPSMode", static_cast<int32_t>(entity->m_ID));
    }

    // The two team spawn points stand at one height when both are set.
    void LevelTeamSpawnPoints()
    {
        // Each pair is levelled only when both of its points are set; otherwise both points keep
        // their heights.
        if (g_TeamSpawnSquares[0].m_vPoint.x != kSpawnPointUnset && g_TeamSpawnSquares[1].m_vPoint.x != kSpawnPointUnset)
        {
            g_TeamSpawnSquares[0].m_vPoint.y = kTeamSpawnHeight;
            g_TeamSpawnSquares[1].m_vPoint.y = kTeamSpawnHeight;
        }
        if (g_SpawnZones.m_vBlueSpawn.x != kSpawnPointNotSet && g_SpawnZones.m_vRedSpawn.x != kSpawnPointNotSet)
        {
            g_SpawnZones.m_vBlueSpawn.y = kTeamSpawnHeight;
            g_SpawnZones.m_vRedSpawn.y = kTeamSpawnHeight;
        }
    }

    void ForgetPlacedEntities()
    {
        // Because this runs before anything is placed, SendBankPolice resolves only a bank placed
        // by this run.
        g_PlacedSpecialEntities = PlacedSpecialEntities();
        g_GetawayVan = -1;
        for (int32_t& slot : g_GangHeadquarters)
            slot = -1;
    }

    // ------------------------------------------------------------------
    // Special buildings.

    // One building entity of the city's building, placed on the ground and
    // turned as the building is.
    EntityRef PlaceBuilding(int32_t type, const D3DXVECTOR3& position, const D3DXMATRIX& transform)
    {
        // The building stands at kPopulationGroundHeight whatever its own y is, and has no team.
        CBaseEntity* entity = SpawnAt(type, position.x, kPopulationGroundHeight, position.z, kNoTeam, false);
        if (entity == nullptr)
            return EntityRef();
        D3DXMATRIX orientation = transform;
        // The translation row is cleared so that only the building's rotation is copied; the
        // position comes from the spawn.
        orientation(3, 0) = orientation(3, 1) = orientation(3, 2) = 0.0f;
        entity->m_matOrientation = orientation;
        return MakeEntityRef(entity);
    }

    void PlaceBankRow(const D3DXVECTOR3& bank)
    {
        // This places four items at x - 100 and y + 4, at z offsets of 86, 91, 96 and 101 from the
        // bank.
        for (float dz : kBankRowOffsetsZ)
            SpawnAt(POPULATION_BANK_ROW_ITEM, bank.x + kBankRowOffsetX, bank.y + kBankRowOffsetY, bank.z + dz,
                    kNoTeam, true);
    }

    // ------------------------------------------------------------------
    // Population by mode.

    void PlaceVigilante()
    {
        const SpecialBuildings& city = g_SpecialBuildings;
        float x = kVigilanteDefaultX, z = kVigilanteDefaultZ;
        // Without a vigilante headquarters, the vigilante stands at the default point.
        if (city.vigilanteHqIndex >= 0)
        {
            x = city.vigilanteHqPosition.x;
            z = city.vigilanteHqPosition.z;
        }
        CBaseEntity* vigilante = SpawnAt(POPULATION_VIGILANTE, x, kVigilanteHeight, z, kPlayerTeam, true);
        if (vigilante == nullptr)
            return;
        vigilante->m_bMayRoam = false;
        vigilante->m_Cash = kVigilanteStartingCash;
        // The FPS-mode service takes the vigilante's ID and so hands the player direct control of
        // it.
        TakeDirectControl(vigilante);
    }

    void PlaceRobbers()
    {
        if (g_SpecialBuildings.bankIndex < 0)
        {
            g_Console.Printf("ERROR! No Dezu Vudo Bank found, while bank heist mode set!");
            return;
        }
        const float x = g_SpecialBuildings.bankPosition.x;
        // All robbers stand on one line at the bank's z plus kRobberOffsetZ.
        const float z = g_SpecialBuildings.bankPosition.z + kRobberOffsetZ;
        CBaseEntity* leader = SpawnAt(POPULATION_ROBBER_LEADER, x, kPopulationGroundHeight, z, kPlayerTeam, true);
        if (leader != nullptr)
        {
            ArmStationary(leader, WEAPON_M4_RIFLE, 0);
            TakeDirectControl(leader);
        }
        const struct { int32_t type; float dx; } followers[] = {
            { POPULATION_ROBBER_EAST, kRobberSpacing },
            { POPULATION_ROBBER_WEST, -kRobberSpacing },
            { POPULATION_ROBBER_FAR_EAST, 2.0f * kRobberSpacing },
        };
        for (const auto& f : followers)
        {
            CBaseEntity* robber = SpawnAt(f.type, x + f.dx, kPopulationGroundHeight, z, kPlayerTeam, true);
            if (robber == nullptr)
                continue;
            ArmStationary(robber, WEAPON_M4_RIFLE, 0);
            // Each follower locks onto the leader. The locked target is null when the leader
            // failed to spawn.
            robber->m_pLockedTarget = leader;
        }
    }

    // A pedestrian node within the radius of the point, drawn at random
    // among those that are; the point itself (logged) when none is.
    D3DXVECTOR3 HumanNodeNear(const D3DXVECTOR3& point, float radius)
    {
        // The search takes two passes: the first counts the nodes inside the radius, and the
        // second returns the pick-th of them, so each node inside is equally likely. With 3 nodes
        // inside and rand() giving 7, pick is 1 and the second node inside is returned.
        int32_t inside = 0;
        for (const HumanNode& node : g_HumanNodes)
            inside += GroundDistance(point, node.x, node.z) <= radius ? 1 : 0;
        if (inside == 0)
        {
            g_Console.Printf("ERROR! No pedestrian node within %0.1f of (%0.1f, %0.1f); placed at the point", radius,
                             point.x, point.z);
            return point;
        }
        int32_t pick = sys::rand() % inside;
        for (const HumanNode& node : g_HumanNodes)
            if (GroundDistance(point, node.x, node.z) <= radius && pick-- == 0)
                return D3DXVECTOR3(node.x, node.y, node.z);
        // This is reached only when the second pass meets fewer nodes than the first pass counted.
        return point;
    }

    void PlaceGangMembers(int gang, const D3DXVECTOR3& hq)
    {
        // The gang's marker uses the render record with the gang's index, placed at the
        // headquarters plus (-10, -25) and tagged with the gang as its team.
        g_EntityRenderRecords[gang].Set(-1, hq.x + kGangMarkerOffsetX, kPopulationGroundHeight,
                                        hq.z + kGangMarkerOffsetZ, kGangMarkerSize, kGangMarkerKind, 0,
                                        static_cast<uint8_t>(gang));
        for (int member = 0; member < 3; ++member)
        {
            // Each member draws its own node, so two members may share one.
            const D3DXVECTOR3 at = HumanNodeNear(hq, kGangMemberNodeRadius);
            CBaseEntity* entity =
                SpawnAt(kGangBaseTypes[gang] + member, at.x, at.y, at.z, static_cast<uint8_t>(gang), true);
            if (entity == nullptr)
                continue;
            entity->GiveWeapon(-1, kGangMemberWeapons[member], false);
            entity->m_bMayRoam = false;
        }
    }

    void PlaceGangs()
    {
        for (int32_t& cash : g_GangCash)
            cash = kGangStartingCash;
        // Only gangs 0..kPopulatedGangs-1 that have a headquarters get members.
        for (int gang = 0; gang < kPopulatedGangs; ++gang)
            if (g_SpecialBuildings.gangHqIndex[gang] >= 0)
                PlaceGangMembers(gang, g_SpecialBuildings.gangHqPositions[gang]);
    }

    // The criminal's node: drawn again, while somebody is under control,
    // until it lies 500 to 1000 from him or 500 re-draws are spent.
    const HumanNode& DrawCriminalNode()
    {
        // The modulo needs at least one node; PlaceCriminals returns early on an empty list before
        // calling this.
        const int32_t count = static_cast<int32_t>(g_HumanNodes.size());
        const HumanNode* node = &g_HumanNodes[static_cast<size_t>(sys::rand() % count)];
        // Without a controlled entity the first draw stands. Otherwise a node 300 away is drawn
        // again, and if no draw falls in range, the last one drawn is kept.
        for (int redraws = 0; g_pControlledEntity != nullptr && redraws < kCriminalRedraws; ++redraws)
        {
            const float d = GroundDistance(g_pControlledEntity->m_vPosition, node->x, node->z);
            if (d >= kCriminalMinDistance && d <= kCriminalMaxDistance)
                break;
            node = &g_HumanNodes[static_cast<size_t>(sys::rand() % count)];
        }
        return *node;
    }

    void PlaceCriminals()
    {
        if (g_HumanNodes.empty())
        {
            g_Console.Printf("WARNING: The city has no pedestrian nodes; no criminals placed!");
            return;
        }
        // A criminal that fails to spawn is skipped, and the later ones still try.
        for (int i = 0; i < kCriminals; ++i)
        {
            const HumanNode& node = DrawCriminalNode();
            CBaseEntity* criminal = SpawnAt(POPULATION_CRIMINAL, node.x, node.y, node.z, kCriminalTeam, true);
            if (criminal != nullptr)
                criminal->GiveWeapon(-1, WEAPON_USP_PISTOL, false);
        }
    }

    void PlaceGetawayVehicle()
    {
        const int point = sys::rand() % kGetawayPoints;
        CBaseEntity* vehicle = SpawnAt(POPULATION_GETAWAY_VEHICLE, kGetawayPointsXZ[point][0],
                                       kPopulationGroundHeight, kGetawayPointsXZ[point][1], kNoTeam, true);
        if (vehicle == nullptr)
            return;
        vehicle->SetHeading(0.0f);
        vehicle->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        g_PlacedSpecialEntities.m_GetawayVehicle = MakeEntityRef(vehicle);
        // Both the reference and the raw ID are kept. Unlike the gang markers, which pass -1, the
        // marker record carries the vehicle's ID.
        g_GetawayVan = vehicle->m_ID;
        const D3DXVECTOR3& p = vehicle->m_vPosition;
        g_EntityRenderRecords[kGetawayMarkerRecord].Set(vehicle->m_ID, p.x, p.y, p.z, 1.0f, kObjectiveMarkerKind, 0,
                                                        kNoTeam);
    }

    // Police around the bank of this run; none when the run placed no bank.
    void SendBankPolice()
    {
        CBaseEntity* bank = ResolveEntityRef(g_PlacedSpecialEntities.m_Bank);
        if (bank == nullptr)
        {
            g_Console.Printf("WARNING: No bank placed, no police sent around it!");
            return;
        }
        // The police use the bank position recorded for the city; the placed entity only confirms
        // that this run has a bank.
        const D3DXVECTOR3& p = g_SpecialBuildings.bankPosition;
        SpawnTrafficAroundPoint(p.x, p.y, p.z, kBankPoliceClearance, kBankPoliceMinDistance, kBankPoliceMaxDistance,
                                kBankPolice, 1, 0);
    }

    void PopulateForMode(int32_t mode)
    {
        // The two chains are independent. Bank heist gets robbers, police and the getaway vehicle;
        // vigilante gets the vigilante and criminals; open city gets only criminals; gang war gets
        // only gangs.
        if (mode == kGameModeVigilante)
            PlaceVigilante();
        else if (mode == kGameModeBankHeist)
            PlaceRobbers();
        else if (mode == kGameModeGangWar)
            PlaceGangs();

        if (mode == kGameModeBankHeist)
        {
            SendBankPolice();
            PlaceGetawayVehicle();
        }
        else if (mode == kGameModeVigilante || mode == kGameModeOpenCity)
            PlaceCriminals();
    }

    void PlaceClosingEntities()
    {
        g_Console.Printf("PLACING CITY ENTITIES...");
        // The reflection test sphere appears only in a game with no server connection and with the
        // console variable at 2 or more.
        if (!HasConnectedServer() && gv_sphere_reflection_test >= 2.0f)
        {
            CBaseEntity* sphere =
                SpawnAt(POPULATION_REFLECTION_TEST, 0.0f, kReflectionTestHeight, 0.0f, kNoTeam, true);
            g_ReflectionSphere = MakeEntityRef(sphere);
        }
        // The traveller is placed on every call of this function.
        SpawnAt(POPULATION_TRAVELLER, kTravellerX, kPopulationGroundHeight, 0.0f, kNoTeam, true);
    }

    // A refused cache keeps its bytes under a name of its own (the first
    // free of "<cache>.refused", "<cache>.refused2", ...), so that the mesh
    // computed next is written where the cache belongs.
    void SetAsideNavMeshCache()
    {
        char aside[128];
        // The names tried are .refused and then .refused2 up to .refused16; a name that already
        // exists is skipped.
        for (int attempt = 1; attempt <= kMaxNavCacheSetAside; ++attempt)
        {
            if (attempt == 1)
                snprintf(aside, sizeof aside, "%s.refused", kNavMeshCacheFile);
            else
                snprintf(aside, sizeof aside, "%s.refused%d", kNavMeshCacheFile, attempt);
            if (sys::FileExists(aside))
                continue;
            if (sys::RenameFile(kNavMeshCacheFile, aside))
            {
                g_Console.Printf("PlaceCityEntities::[The navigation cache '%s' was refused; set aside as '%s', "
                                 "the mesh is computed again]", kNavMeshCacheFile, aside);
                return;
            }
            // A failed rename ends the search instead of trying the next name.
            break;
        }
        // This is reached when every name is taken or the rename failed. The refused cache then
        // stays under its own name.
        g_Console.Printf("PlaceCityEntities::[The navigation cache '%s' was refused and could not be set aside; "
                         "the mesh is computed again]", kNavMeshCacheFile);
    }

    // The cached mesh when the cache is a file that gives one; otherwise the
    // cache is set aside and the mesh computed (and cached) again, as on a
    // first start.
    void LoadNavigationMesh()
    {
        DataFileStatus status = DATA_FILE_MISSING;
        // The file is opened only to check that it exists and passes OpenDataFile's checks. It is
        // closed again before the import reads it by name.
        FILE* file = OpenDataFile(kNavMeshCacheFile, kMaxDataFileBytes, &status);
        if (file != nullptr)
        {
            std::fclose(file);
            bool imported = false;
            if (g_PopulationServices.m_pfnImportNavMesh == nullptr)
                g_Console.Printf("PlaceCityEntities::[No service for '%s', skipped]", "ImportNavMesh");
            else
                imported = g_PopulationServices.m_pfnImportNavMesh(kNavMeshCacheFile);
            if (imported)
                return;
        }
        // The cache is set aside when the file opened but did not import, or when OpenDataFile
        // refused a file that exists. A missing file goes straight to computing the mesh.
        if (file != nullptr || status != DATA_FILE_MISSING)
            SetAsideNavMeshCache();
        CallService(g_PopulationServices.m_pfnComputeNavMesh, "ComputeNavMesh");
    }
}

void PlaceCityEntities(SavedWorldState state)
{
    const PopulationServices& s = g_PopulationServices;
    LevelTeamSpawnPoints();
    CallService(s.m_pfnResetSpawnZoneOutlines, "ResetSpawnZoneOutlines");
    CallService(s.m_pfnClearDecalPool, "ClearDecalPool");
    // All entities are removed before ForgetPlacedEntities clears the references, so no reference
    // outlives its entity.
    RemoveAllEntities();
    ForgetPlacedEntities();
    PlaceEnvironmentEntities(state);
    CallService(s.m_pfnLinkEntitiesToCells, "LinkEntitiesToCells");
    CallService(s.m_pfnGenerateCityMarkers, "GenerateCityMarkers");
    CallService(s.m_pfnLoadCachedEnvironment, "LoadCachedEnvironment", kCachedEnvironmentPath);
    // The environment above is placed in every case; only population is left out for a connected
    // client or the editor.
    if (HasConnectedServer() || IsEditing())
        return;
    PopulateForMode(g_CurrentGameplayMode);
    PlaceClosingEntities();
}

void PlaceEnvironmentEntities(SavedWorldState state)
{
    const PopulationServices& s = g_PopulationServices;
    g_Console.Printf("PLACING ENVIRONMENT ENTITIES...");
    g_Console.Printf("Applying saved world state '%s'...", state.StateName.c_str());
    // The saved state is applied before the buildings are placed and the render records are built
    // from the entities present.
    if (s.m_pfnApplyWorldState != nullptr)
        s.m_pfnApplyWorldState(state);
    else
        g_Console.Printf("PlaceCityEntities::[No service for '%s', skipped]", "ApplyWorldState");
    PlaceSpecialBuildingEntities();
    BuildEntityRenderRecords();
    // Static geometry is added only when a physics world exists; a missing check service counts as
    // no world.
    if (s.m_pfnHasPhysicsWorld != nullptr && s.m_pfnHasPhysicsWorld())
        CallService(s.m_pfnAddStaticGeometry, "AddStaticGeometry");
    LoadNavigationMesh();
    CallService(s.m_pfnRebuildEventTriggers, "RebuildEventTriggers");
    CallService(s.m_pfnGenerateInteriorLights, "GenerateInteriorLights");
    CallService(s.m_pfnSetWeatherCondition, "SetWeatherCondition");
    CallService(s.m_pfnSetTeamSkins, "SetTeamSkins");
}

void PlaceSpecialBuildingEntities()
{
    const SpecialBuildings& city = g_SpecialBuildings;
    PlacedSpecialEntities& placed = g_PlacedSpecialEntities;
    if (city.bankIndex >= 0)
    {
        placed.m_Bank = PlaceBuilding(POPULATION_BANK, city.bankPosition, city.bankTransform);
        PlaceBankRow(city.bankPosition);
    }
    if (city.swishIndex >= 0)
        placed.m_SecondBuilding = PlaceBuilding(POPULATION_SECOND_BUILDING, city.swishPosition, city.swishTransform);
    if (city.gasStationIndex >= 0)
        placed.m_GasStation =
            PlaceBuilding(POPULATION_GAS_STATION, city.gasStationPosition, city.gasStationTransform);
    for (int gang = 0; gang < kGangs; ++gang)
    {
        if (city.gangHqIndex[gang] < 0)
            continue;
        // Only the first headquarters have a transform of their own.
        D3DXMATRIX transform;
        D3DXMatrixIdentity(&transform);
        // Headquarters at or beyond kGangHeadquarters keep the identity transform and so stand
        // unrotated.
        if (gang < kGangHeadquarters)
            transform = city.gangHqTransforms[gang];
        placed.m_GangHq[gang] = PlaceBuilding(POPULATION_GANG_HQ, city.gangHqPositions[gang], transform);
        // Only gangs below kGangTeams have their headquarters slot published in
        // g_GangHeadquarters.
        if (gang < kGangTeams)
            g_GangHeadquarters[gang] = placed.m_GangHq[gang].m_Slot;
    }
    if (city.vigilanteHqIndex >= 0)
        placed.m_VigilanteHq =
            PlaceBuilding(POPULATION_VIGILANTE_HQ, city.vigilanteHqPosition, city.vigilanteHqTransform);
}

// The table's end stops the build, and what did not fit is reported once.
void BuildEntityRenderRecords()
{
    // Every record is cleared first, so no record from an earlier build is left behind.
    for (CEntityRenderRecord& record : g_EntityRenderRecords)
        record = CEntityRenderRecord();
    int next = 0, dropped = 0;
    for (int slot = 0; slot < kMaxEntities; ++slot)
    {
        CBaseEntity* entity = g_pEntities[slot];
        if (!entity)
            continue;
        int type = entity->m_Type;
        if (type != kGravityFieldSmallType && type != kGravityFieldLargeType && type != kTeamBaseShieldType)
            continue;
        if (next >= kMaxEntityRenderRecords)
        {
            ++dropped;
            continue;
        }
        CEntityRenderRecord& record = g_EntityRenderRecords[next++];
        if (type == kGravityFieldSmallType)
            record.Set(slot, 0.0f, 0.0f, 0.0f, 20.0f, 1, sys::rand() % 2 + 1, 255);
        else if (type == kGravityFieldLargeType)
            record.Set(slot, 0.0f, 0.0f, 0.0f, 50.0f, 2, 2, 255);
        else
            record.Set(slot, 0.0f, 0.0f, 0.0f, 488.0f, 3, 0, entity->m_Team);
    }
    // Only the total is reported, once, after every slot has been scanned.
    if (dropped > 0)
        g_Console.Printf("WARNING: %d effect volumes do not fit the %d entity render records", dropped,
                                  kMaxEntityRenderRecords);
}
