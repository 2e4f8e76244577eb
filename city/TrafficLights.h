// city/TrafficLights.h
//
// One traffic-light controller per road intersection. A controller gathers
// the traffic lights that the city markers placed around its intersection (at
// most seven, each with up to four lamps and a stop zone) and cycles them
// through green, yellow and red on a fixed timetable. A vehicle whose box
// overlaps the stop zone of a yellow or red light is told to stop; the
// traffic-light sprites and the debug drawing read the lights too.
//
// The controllers are rebuilt during the city-marker generation, after the
// markers exist (GenerateTrafficLightControllers): a city marker whose
// foliage type draws the traffic-light model (entity model 243) belongs to
// every intersection within twice that intersection's radius (x-z). The
// model's joints named with "light" are the lamps; a model that names more
// than four keeps the first four (with a warning).
//
// Timetable (UpdateTrafficLights, at most every 100 ms, not while the round
// is over): 10 s after a controller's phase began its green lights turn
// yellow; 15 s after, every light moves on (green stays, yellow turns red,
// red turns green) and the phase restarts. Lights start green when they face
// one crossing direction and red when they face the other, so each group is
// green 10 s, yellow 5 s and red 15 s while the other is red. A phase starts
// when its controller is made; a controller without lights keeps its first
// phase start.
//
// The record is stored byte for byte in the environment cache, so its layout
// is fixed (1240 bytes, with 152-byte lights). Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

const int kMaxTrafficLights   = 8;   // the eighth entry is never filled
const int kUsedTrafficLights  = 7;
const int kMaxTrafficLamps    = 4;
const int kTrafficLightModel  = 243;

const double kTrafficLightUpdateMs = 100.0;
const double kTrafficLightYellowMs = 10000.0;   // green turns yellow after this
const double kTrafficLightPhaseMs  = 15000.0;   // every light moves on after this

// Light states.
const int32_t kTrafficLightRed    = 0;
const int32_t kTrafficLightYellow = 1;
const int32_t kTrafficLightGreen  = 2;

struct TrafficLight
{
    int32_t     state;                        // -1 in a new, unused entry
    D3DXVECTOR3 position;
    int32_t     lampCount;                    // 0..4
    D3DXVECTOR3 lamps[kMaxTrafficLamps];
    D3DXMATRIX  stopZoneTransform;            // rotation rows, centre in the last row
    D3DXVECTOR3 stopZoneHalfExtents;
    uint8_t     unused[8];
};

struct TrafficLightController
{
    int32_t      intersectionIndex;
    double       phaseStartTime;              // timer milliseconds
    int32_t      lightCount;                  // 0..7
    TrafficLight lights[kMaxTrafficLights];
};

static_assert(sizeof(TrafficLight) == 152, "the light record is stored byte for byte");
static_assert(sizeof(TrafficLightController) == 1240, "the controller record is stored byte for byte");

extern std::vector<TrafficLightController> g_TrafficLightControllers;

// One controller per road intersection, from the city markers; logs the
// count.
void GenerateTrafficLightControllers();

// Advances every controller's timetable; once per frame.
void UpdateTrafficLights();

// The time of the last accepted update (timer ms); the world start may set
// it back so that the first update runs at once.
extern double g_TrafficLightsLastUpdate;
