// city/CityMarkers.h
//
// The city markers dress the generated city with foliage markers
// (terrain/GPUFoliage.h): street lights and street furniture along the
// roads, traffic lights at junctions of three roads or more, props and
// ground cover inside the parks, and trees with their undergrowth on the open
// ground of ordinary lots. They are instances drawn by the foliage, not
// entities.
//
// Placing them is the world editor's work. GenerateCityMarkers, called after
// a city is generated or a world is loaded, places them only while the
// editor is active; everywhere else it loads the cached environment file
// ("data\cache\CachedEnvironment.dat", city/EnvironmentCache.h), whose
// city data and markers replace the generated ones, and places nothing, even
// when the file is missing (the world then keeps its generated city and no
// markers, and the log says so). The demo tree ships that file for its plan
// and seed, made by the same generation and placement
// (tools/MakeCityMarkers.cpp). Either way the traffic-light controllers are
// built from the markers last.
//
// Placement draws from the program's one generator, seeded once per call
// from gv_procedural_map_seed (truncated to an integer), in a fixed order, so
// a seed and a city always give the same markers.
//
// A marker's record in that file is 40 bytes, little-endian, in the
// foliage's own layout (position, type as a float, type, distance, three
// flags, body handle stored as 0, angle in radians). A record whose type is
// not one of the 14 foliage types or whose place lies outside the world is
// refused.
//
// What the markers need of their neighbours (whether the editor is active,
// the traffic-light controllers) goes through g_CityMarkerServices, which
// the program fills in (program/GameHooksMarkers.cpp); tests replace it and
// put kGameCityMarkerServices back.
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CGameEngine;
struct FoliageMarker;

// The foliage types the city places, by what they show.
enum CityMarkerType : uint16_t
{
    CITY_MARKER_STREET_LIGHT          = 0,
    CITY_MARKER_TRAFFIC_LIGHT         = 2,
    CITY_MARKER_STREET_FURNITURE      = 3,    // 3..6, drawn as 3 + rand() % 4
    CITY_MARKER_PARK_PROP             = 7,    // 7 or 8
    CITY_MARKER_TREE                  = 9,
    CITY_MARKER_BUSH                  = 10,
    CITY_MARKER_UNDERGROWTH           = 11,   // five about every tree
    CITY_MARKER_PARK_GROUND_COVER     = 13,
};

const size_t kCityMarkerRecordBytes      = 40;

const float kCityMarkerGroundHeight      = 1523.5f;
const float kStreetMarkerSpacing         = 100.0f;   // road distance between two placements
const float kStreetMarkerOffset          = 87.0f;    // either side of the centre line
const int   kStreetFurnitureKinds        = 4;
const int   kMinTrafficLightExits        = 3;
const float kTrafficLightReach           = 0.825f;   // x the junction radius, back and aside
const float kTrafficLightFacingOffset    = 45.0f;    // degrees
const int   kParkPropTries               = 50;
const float kParkPropMargin              = 15.0f;
const float kParkGroundCoverMargin       = 22.0f;
const float kParkGroundCoverArea         = 324.0f;   // square metres per two tries
const float kOpenGroundMaxLotArea        = 280000.0f;
const int   kOpenGroundAttempts          = 45;
const int   kOpenGroundTries             = 1000;     // per attempt
const float kOpenGroundMargin            = 25.0f;
const int   kUndergrowthPerTree          = 5;
const float kUndergrowthSpread           = 20.0f;    // -10..10 about the tree

struct CityMarkerServices
{
    bool (*m_pfnIsWorldEditor)();
    // Gathers the traffic lights around every intersection into its controller.
    void (*m_pfnGenerateTrafficLightControllers)();
};
extern CityMarkerServices       g_CityMarkerServices;
extern const CityMarkerServices kGameCityMarkerServices;   // what the program fills in

// In the editor: clears the foliage markers and places the city's; logs the
// count. Elsewhere: reads the cache. Then builds the traffic-light
// controllers.
void GenerateCityMarkers(CGameEngine* engine);

// The editor's placement: clears every foliage marker, seeds the generator
// and places the markers of the current roads and lots. Returns how many this
// call placed (markers that did not fit the foliage array are not counted).
int PlaceCityMarkers();

// Empties the foliage markers: count 0, every record and type zeroed.
void ClearFoliageMarkers();

// Appends a foliage marker at (x, ground height, z) facing angleDegrees
// about the vertical; false, logged, when the array is full or the type is
// not a foliage type.
bool AddCityMarker(int type, float x, float z, float angleDegrees);

// The file record of one marker (the body handle written as 0), and its
// reading: false, logged with the file's name and the record's index, for a
// type that is not a foliage type or a place outside the world.
void AppendCityMarkerRecord(const FoliageMarker& marker, std::vector<uint8_t>* out);
bool ReadCityMarkerRecord(const uint8_t* in, int index, const char* name, FoliageMarker* out);
