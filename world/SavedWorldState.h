// world/SavedWorldState.h
//
// A saved world state: which data files a world was built with (with their
// MD5 digests), the world's settings (weather, indoor and arena flags, water,
// camera, team spawn areas, terrain, road-plan placement, vegetation
// coverage) and every entity placed in it. It is the in-memory form of
// "data\maps\%s.xml"; the world's trigger volumes, stored in the same file,
// live in the global world trigger list.
//
// The program keeps one global record, the current world's state, for the
// whole run: the world start loads it, the placement of the environment
// entities applies a copy of it. The map menu actions build fresh records of
// their own. A copy shares nothing with its source.
//
// The file is "data\maps\<world>.xml", named after the current world
// (SetCurrentWorldName), never after the record's StateName. A map may come
// from anybody, so the reader keeps only what is sound and logs the rest:
//   - entity ids 0 to 1023 (an absent id takes a free slot); a repeated id,
//     an unknown type name and more than 1024 entities are skipped;
//   - the weather type 0 to 6, the controlled entity -1 or 0 to 1023, finite
//     numbers only (anything else keeps the record's value), spawn-zone
//     sizes 0 to 2048 cells;
//   - digest texts cut to 127 characters; data-file names that would leave
//     the data tree (absolute, or with a ".." part) are dropped.
// Entity types are saved whole, by the type's identifier. A save writes a
// temporary file and renames it over the map, so a failed save keeps the
// previous map.
//
// Applying a state rebuilds the entity table here; the world around it
// (weather, water, spawn zones, physics, city markers, windows) is set
// through g_SavedWorldApplyServices, which holds the program's answers
// (kGameSavedWorldApplyServices) from the start; a test that wants others
// puts a table of its own there and the program's back afterwards.
//
// Threads: main thread only.
#pragma once

#include "engine/Hash.h"
#include "platform/d3d9/D3D9Types.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

class CGameEngine;

const int   kMd5TextLength = 128;
const float kMaxSpawnZoneSize = 2048.0f;     // cells; larger zones would take the zone builder forever
const int   kWorldStateEnvironments = 7;     // weather types 0 to 6

// A data file the world depends on, with the digest it had.
struct SavedWorldFileBlock
{
    std::string FileName;
    Md5Context  Md5;
    char        FileMD5[kMd5TextLength];   // 32 hex digits, or "NOT_FOUND_IN_FILE"
};

// One placed entity.
struct WorldStateEntity
{
    std::string    Name = "Entity_Name";
    int16_t        Slot = -1;              // entity table slot, -1 any free one
    uint16_t       Type = 255;             // entity description index, whole
    D3DXVECTOR3    Position;
    D3DXQUATERNION Rotation;               // identity
    uint8_t        Team = 255;             // 255 none
};

struct SavedWorldState
{
    SavedWorldState();    // InitSavedWorldState: empty texts and list, every value zero
    ~SavedWorldState();

    std::string         StateName;
    SavedWorldFileBlock EntityDescriptionFile;
    SavedWorldFileBlock BinaryWorldFile;
    SavedWorldFileBlock GameplayDefinitionFile;
    D3DXVECTOR3         CameraPosition;
    D3DXMATRIX          ViewMatrix;
    D3DXMATRIX          ProjMatrix;
    D3DXVECTOR3         BlueTeamSpawn;
    float               BlueTeamSpawnSize;
    D3DXVECTOR3         RedTeamSpawn;
    float               RedTeamSpawnSize;
    float               TerrainMaxElevation;
    float               TerrainSkirtYOffset;
    float               SVGRoadScale;
    float               SVGRoadTranslateX;
    float               SVGRoadTranslateY;
    int32_t             CoverageDensity;
    int8_t              CoverageBaseType;
    float               CoverageMinYAngle;
    float               CoverageMaxYAngle;
    int8_t              CoverageImposterTextureType;
    int32_t             EnvironmentSetting;          // the weather type
    bool                IsIndoorLevel;
    bool                IsArenaLevel;
    bool                HasWaterPlane;
    bool                ClipCenterTerrainCircle;
    bool                DynamicTimeOfDay;
    float               WaterHeight;
    float               FogDistance;
    int32_t             ControlledEntityIndex;       // -1 none
    float               Timestamp;                   // emptying Entities sets it to 0
    std::vector<WorldStateEntity> Entities;
};

extern SavedWorldState g_SavedWorldState;

// What applying a state asks of the world around the entity table, in the
// order it asks. A null entry is skipped with a log line.
struct SavedWorldApplyServices
{
    void (*m_pfnSetWorldSettings)(const SavedWorldState& state);   // weather type, level flags, water, camera, spawns
    void (*m_pfnResetPhysicsWorld)();
    void (*m_pfnRebuildWater)();
    void (*m_pfnApplyWeather)(CGameEngine* engine);                // also sets the fog distance
    void (*m_pfnGenerateCityMarkers)();
    bool (*m_pfnIsWorldEditor)();
    void (*m_pfnCloseAllWindows)();
    // Capture: the world's settings into the record (all but entities).
    void (*m_pfnCaptureWorldSettings)(SavedWorldState* state);
};

extern SavedWorldApplyServices       g_SavedWorldApplyServices;
extern const SavedWorldApplyServices kGameSavedWorldApplyServices;

void InitSavedWorldState();

// The current world's name, made safe for a file name; "City" at start.
void               SetCurrentWorldName(const char* name);
const std::string& GetCurrentWorldName();
std::string        GetWorldStatePath();        // "data\maps\<world>.xml"

// Empties the entity list and zeroes the timestamp.
void ClearWorldStateEntities(SavedWorldState* state);
// Fills the record from the running world and its entity table.
void CaptureWorldState(const char* name, const char* gameplayFile, SavedWorldState* state, float timestamp);
bool SaveWorldState(CGameEngine* engine, SavedWorldState* state);
bool LoadWorldState(CGameEngine* engine, SavedWorldState* state);
// Rebuilds the entity table and the world from a copy of a record.
void ApplyWorldState(CGameEngine* engine, SavedWorldState state);
