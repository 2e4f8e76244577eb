// city/TrafficLights.h
//
// One traffic-light controller per road intersection. A controller gathers
// the traffic lights that the city markers placed around its intersection (at
// most seven, each with up to four lamps and a stop zone) and cycles them
// through green, yellow and red on a fixed timetable. A vehicle whose box
// overlaps the stop zone of a yellow or red light is told to stop; the
// traffic-light sprites and the debug drawing read the lights too.
//
// The controllers are rebuilt during the city-marker generation and updated
// once per frame (unless the game is paused) by UpdateTrafficLights. The
// record is stored byte for byte in the environment cache, so its layout is
// fixed (1240 bytes, with 152-byte lights). Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

const int kMaxTrafficLights   = 8;   // the eighth entry is never filled
const int kMaxTrafficLamps    = 4;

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
};

struct TrafficLightController
{
    int32_t      intersectionIndex;
    double       phaseStartTime;              // timer milliseconds
    int32_t      lightCount;                  // 0..7
    TrafficLight lights[kMaxTrafficLights];
};

extern std::vector<TrafficLightController> g_TrafficLightControllers;

// Advances every controller's timetable; once per frame.
void UpdateTrafficLights();
