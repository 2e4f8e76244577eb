// city/Traffic.h
//
// The traffic manager keeps the streets around the viewer populated while the
// game runs offline: twice a second it removes traffic that fell too far
// behind, marks the street nodes inside the population distances and spawns
// vehicles on lane nodes and pedestrians on pavement nodes until the
// requested numbers are reached. GenerateTraffic clears the traffic and can
// start a burst of armed traffic around the viewer (the console commands
// `generate_traffic` and `bring_the_heat`).
//
// Main thread only; nothing here runs while the client is connected.
#pragma once

#include <cstdint>
#include <vector>

// Clears the traffic node marks and spawns count vehicles and pedestrians;
// with spawnAroundViewer a burst around the viewer.
void GenerateTraffic(int count, bool spawnAroundViewer);

// The per-frame traffic step: clears the pass's 256-entry table, then runs the
// traffic manager. Not called while paused or while a menu screen is up.
void UpdateCityTraffic();

// The manager's working state: the candidate nodes of the last pass.
extern double               g_TrafficLastPassTime;      // timer milliseconds
extern std::vector<int32_t> g_TrafficVehicleCandidates;
extern std::vector<int32_t> g_TrafficHumanCandidates;
