// city/BuildingMarkers.h
//
// The step that turns the procedural city into building markers for the GPU
// buildings (terrain/GPUBuildings.h): after the city's buildings and street
// nodes are generated, every building that stands clear of the special
// buildings becomes a marker of its type, and a fixed row of parking garages
// and malls stands along x = -1052 wherever no intersection lies within 139
// of it. Installed as the city's building-marker step
// (g_pGenerateBuildingMarkers, city/CityLots.h) at start-up.
//
// When asked to overwrite, the step says so in the log and hands the cached
// environment file to g_pLoadCachedEnvironment (LoadCachedEnvironment,
// city/EnvironmentCache.h; tests may put another there), whose city data
// then replaces the generated data before the markers are made; with no
// loader installed nothing is replaced.
//
// Threads: main thread only.
#pragma once

const float kFixedRowX         = -1052.0f;
const float kFixedRowSpacing   = 280.0f;
const float kFixedRowClearance = 139.0f;
const char  kCachedEnvironmentPath[] = "data\\cache\\CachedEnvironment.dat";

extern void (*g_pLoadCachedEnvironment)(const char* path);

void GenerateBuildingMarkers(bool overwrite);
