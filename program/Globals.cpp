// The program's global objects, in their order of construction: the engine
// first, so that it is destroyed last. C++ orders construction only within one
// file, so every global object with a constructor or destructor is defined
// here, in this order. Plain tables without either live beside their code.
//
// Nothing here reaches another object at exit: main calls
// CGameEngine::Shutdown() while they are all alive.
#include "engine/GameEngine.h"
#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadSystem.h"
#include "city/StreetNodes.h"
#include "city/Traffic.h"
#include "city/TrafficLights.h"
#include "entities/AmbientObject.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/VehicleDefinition.h"
#include "models/EntityRenderRecord.h"
#include "models/MS3DAnimatedModel.h"
#include "models/TextureBank.h"
#include "net/Client.h"
#include "net/NetStatsHistory.h"
#include "net/SteamLeaderboards.h"
#include "net/Steamworks.h"
#include "physics/Havok.h"
#include "physics/NavBuildContext.h"
#include "render/Camera.h"
#include "render/ImposterSystem.h"
#include "render/ParticleRing.h"
#include "render/RenderTexture.h"
#include "render/VisibilityCells.h"
#include "terrain/GPUBuildings.h"
#include "terrain/ProceduralRocks.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainTables.h"
#include "terrain/VirtualTexture.h"
#include "terrain/Water.h"
#include "ui/EditorObjectBrowser.h"
#include "ui/GUI.h"
#include "ui/HelpPopups.h"
#include "world/Campaign.h"
#include "world/GameWorld.h"
#include "world/GameplayEventTriggers.h"
#include "world/MissileRecord.h"
#include "world/Robot.h"
#include "world/SavedWorldState.h"

CGameEngine g_Engine;

// The engine object's members of higher types, in the engine's member order.
CNetStatsHistory g_NetStatsHistory;
RingParticle     g_ParticleRing[kRingParticleCount];
CRenderTexture   g_ImposterRenderTexture[1];
CImposterSystem  g_ImposterSystem;
CGUI             g_GUI;

CGameWorld  g_GameWorld;
CClient     g_Client;
CCamera g_GlobalCamera;
CBaseEntity g_CameraEntity;
std::vector<EntityDescription> g_EntityDescriptions;
Terrain g_Terrain;
BuildingMarker g_BuildingMarkers[kMaxBuildingMarkers];
std::vector<HelpPopupEntry> g_HelpPopups;
std::vector<RoadPath>         g_RoadPaths;
std::vector<RoadIntersection> g_RoadIntersections;
std::vector<CityLot> g_CityLots;
std::vector<D3DXVECTOR3> WaterPhysicsTriangles;
std::vector<ProceduralBuilding> g_ProceduralBuildings;
std::vector<VehicleNode> g_VehicleNodes;
std::vector<HumanNode>   g_HumanNodes;
std::vector<int32_t> g_TrafficVehicleCandidates;
std::vector<int32_t> g_TrafficHumanCandidates;
std::vector<TrafficLightController> g_TrafficLightControllers;
SpecialBuildings                g_SpecialBuildings;
std::vector<VirtualTextureTile> g_VirtualTextureTiles;
MissileRecord g_MissileRecords[kMissileRecords];
AmbientObject g_AmbientObjects[kAmbientObjects];
std::vector<D3DXVECTOR3>      RoadSurfacePoints;
CRobot                       FirstPersonGunRobot;
RobotPartModel               g_RobotPartModels[kMaxRobotPartModels];
RockSettings          g_RockSettings;
std::vector<RockCube> g_RockCubes;
SteamLeaderboardState g_SteamLeaderboards;
SteamRemoteStorageState g_SteamRemoteStorage;
SavedWorldState g_SavedWorldState;
GameplayEventTriggerList g_GameplayEventTriggers;
std::vector<VisibilityCell> g_VisibilityCells;
std::string g_EditorSelectionText = "NONE";
Campaign g_Campaign;
VehicleDefinition g_VehicleDefinitions[kMaxVehicleDefinitions];
