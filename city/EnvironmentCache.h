// city/EnvironmentCache.h
//
// The cached environment file ("data\cache\CachedEnvironment.dat"): the
// generated city data and the city's foliage markers, which a world loads
// instead of generating them again. The editor saves it; the city markers
// load it at every world start outside the editor, and the building markers
// when asked to overwrite the generated city.
//
// The file is the body below followed by the markers: uint32 M, then M x
// 40-byte foliage marker records (city/CityMarkers.h). It has no header, so
// its size is its integrity check: a file is read only when it is exactly
// 900 + 76 B + 44 P + 48 V + 1240 T + 40 M bytes with every count within
// its table (M at most 65536). The body and the markers are read into
// staging and committed together only when both are good; anything else
// logs "Load environment failed!" and changes nothing. A save builds the
// whole file in memory, writes it beside the old one and renames it over
// it, so a failed save leaves the old file whole and says so.
//
// The body, little-endian, field by field, in this order:
//
//   uint32 B, then B x 76-byte city building records (city/ProceduralBuildings.h,
//          the sub-lot reference written as 0)
//   uint32 P, then P x 44-byte pedestrian nodes
//   uint32 V, then V x 48-byte vehicle nodes
//   uint32 T, then T x 1240-byte traffic-light controllers (152-byte lights)
//   bank, second special building, gas station: int32 building index,
//          4 x 4 float transform, 3 float position (80 bytes each)
//   gang headquarters: 7 int32 indices, 7 transforms, 7 positions (560)
//   vigilante headquarters: as the bank (80)
//
// Records keep the layout the city holds them in, padding written as 0.
//
// Reading never trusts the file: every count is checked against the bytes
// left and its table's limit, and every stored index against its range
// (building types against the type table; node links against their list or
// -1; a controller's lights 0..7 and each light's lamps 0..4; its
// intersection against the road plan's intersections or -1; the special
// buildings against the building records or -1). The body is read into a
// staging record; only the caller commits it, so a refused file leaves
// every table as it was. Counts above the limits below are refused.
//
// Threads: main thread only.
#pragma once

#include "city/ProceduralBuildings.h"
#include "city/StreetNodes.h"
#include "city/TrafficLights.h"

#include <cstddef>
#include <cstdint>
#include <vector>

const uint32_t kMaxCachedBuildings   = 65536;
const uint32_t kMaxCachedNodes       = 1048576;
const uint32_t kMaxCachedControllers = 65536;
const size_t   kHumanNodeRecordBytes = 44;
const size_t   kVehicleNodeRecordBytes = 48;
const size_t   kControllerRecordBytes = 1240;
const size_t   kSpecialBuildingBytes = 80;
const size_t   kGangHeadquartersBytes = 560;
const size_t   kEnvironmentCacheFixedBytes = 16 + 4 * kSpecialBuildingBytes + kGangHeadquartersBytes;   // 896

struct EnvironmentCacheBody
{
    std::vector<ProceduralBuilding>     buildings;
    std::vector<HumanNode>              humanNodes;
    std::vector<VehicleNode>            vehicleNodes;
    std::vector<TrafficLightController> controllers;
    SpecialBuildings                    specials;
};

// Appends the body of the city's current data.
void WriteEnvironmentCache(std::vector<uint8_t>* out);

// Reads a body from the start of data; true with the body staged and
// *consumed its length, or false with a log line naming `name` and the
// first fault found.
bool ReadEnvironmentCache(const uint8_t* data, size_t size, const char* name, EnvironmentCacheBody* staged,
                          size_t* consumed);

// Replaces the city's buildings, nodes, controllers and special buildings
// with a staged body.
void CommitEnvironmentCache(EnvironmentCacheBody&& staged);

// ------------------------------------------------------------ the file

const size_t   kCachedEnvironmentMarkerCountBytes = 4;
const uint32_t kMaxCachedFoliageMarkers = 65536;

// Appends the whole file of the city's current data and markers.
void WriteCachedEnvironment(std::vector<uint8_t>* out);

// Checks a whole file's bytes and, when they are good, replaces the city's
// data and markers with them; false, logged, with nothing changed.
bool ReadCachedEnvironment(const uint8_t* data, size_t size, const char* name);

// Saves "data\cache\CachedEnvironment.dat"; logs the outcome.
void SaveCachedEnvironment();

// Loads a cached environment file; a null path does nothing. Logs the
// outcome ("Load environment failed!" when nothing was loaded).
void LoadCachedEnvironment(const char* path);
