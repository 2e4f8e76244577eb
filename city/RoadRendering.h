// city/RoadRendering.h
//
// Draws the road and ground-surface buffers (city/RoadMeshes.h) with the road
// and fence-wall techniques of the terrain's effect, so that roads, alleys,
// grass, plazas, junctions, corners, extras and fence walls share the
// terrain's sun, shadow, fog, rain and snow. SetRoadShaderParameters fills
// the effect's shared road values once per world pass; then one small pass
// per buffer draws it. A buffer of fewer than three vertices, a missing
// buffer, declaration or effect skips the pass; a failed draw is logged and
// the pass goes on.
//
// The passes take the engine and the cube-map byte (1 in the environment
// cube-map pass). The world pass calls the parameters, then alleys, grass,
// plazas, roads, intersections, corners and extras, then the fence walls
// (0, 0, -1, 0); nothing calls the parking-lot pass.
//
// State: the rain drops' random offset and blend values with the times of
// their last changes, kept for the whole run; they hold still while paused.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CEngineCore;

// One buffer pass: its buffer, its technique triple, what chooses the
// ground-water technique, its texture source, cull mode and error line.
struct RoadPassInfo
{
    int         buffer;           // RoadMeshBufferId
    const char* plain;
    const char* groundWater;
    const char* cubeMap;
    bool        snowSelects;      // the snow amount (else the puddle strength) selects ground water
    int         textureModel;     // entity model of the maps; 0 = the grass maps
    uint32_t    cull;             // D3DCULL_CW or D3DCULL_CCW
    const char* error;
};

enum RoadPassId : int
{
    ROAD_PASS_ALLEYS, ROAD_PASS_GRASS, ROAD_PASS_PLAZAS, ROAD_PASS_PARKING_LOTS, ROAD_PASS_ROADS,
    ROAD_PASS_INTERSECTIONS, ROAD_PASS_CORNERS, ROAD_PASS_EXTRAS, ROAD_PASS_COUNT,
};
extern const RoadPassInfo kRoadPasses[ROAD_PASS_COUNT];

// The technique a pass draws with for the weather and the cube-map byte.
const char* ChooseRoadTechnique(const RoadPassInfo& pass, bool cubeMap, float puddleStrength, float snowAmount);

// The fence-wall technique of a type, or null when the type is skipped (type
// 1 stays out of the global shadow map).
const char* ChooseFenceWallTechnique(int type, bool shadow, bool postProcess, int localShadow);

struct RainDropState
{
    float  offset[2] = { 0.0f, 0.0f };
    float  blend[3] = { 0.0f, 0.0f, 0.0f };
    double lastOffsetTime = 0.0;
    double lastBlendTime = 0.0;
};
extern RainDropState g_RoadRainDrops;

// Moves the rain drops on (unless paused): a new random offset every 100 ms,
// the blend values 20 % of the way to (0, 1, 0) every 30 ms.
void AdvanceRainDrops(RainDropState* state, double now, bool paused);

void SetRoadShaderParameters(CEngineCore* engine);
void RenderRoadAlleys(CEngineCore* engine, uint8_t cubeMap);
void RenderRoadGrass(CEngineCore* engine, uint8_t cubeMap);
void RenderPlazas(CEngineCore* engine, uint8_t cubeMap);
void RenderParkingLots(CEngineCore* engine, uint8_t cubeMap);
void RenderRoads(CEngineCore* engine, uint8_t cubeMap);
void RenderRoadIntersections(CEngineCore* engine, uint8_t cubeMap);
void RenderRoadCorners(CEngineCore* engine, uint8_t cubeMap);
void RenderRoadExtras(CEngineCore* engine, uint8_t cubeMap);
void RenderFenceWalls(CEngineCore* engine, uint8_t shadow, uint8_t postProcess, int32_t localShadow, uint8_t lowDetail);

// The alleys, plazas, roads, junctions, kerbs and fence walls draw with the
// street surface maps of the data tree ("RoadSurface_*.tga" and
// "FenceSurface_*.tga" in "data\textures\environment") in place of their
// models' colour maps when the tree has them; each is loaded at its first draw (a
// missing one logged once). Released with the road buffers.
void ReleaseStreetSurfaceMaps();
