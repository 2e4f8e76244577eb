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
// Threads: main thread only.
#pragma once

#include "engine/Hash.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <string>
#include <vector>

const int kMd5TextLength = 128;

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
    int16_t        Slot = -1;              // entity table slot
    uint8_t        Type = 255;             // entity type; a world holds types 0 to 254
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

void InitSavedWorldState();
