// city/StreetNodes.h
//
// The street nodes: the points along the roads where traffic drives (vehicle
// nodes, chained lane by lane) and pedestrians walk (human nodes, chained
// along each pavement). They are laid at the end of every city generation by
// walking the road splines with a road template model; the traffic manager
// marks the ones near the viewer active and spawns traffic on them.
//
// Both records are stored byte for byte in the environment cache, so their
// layouts are fixed (48 and 44 bytes). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct VehicleNode
{
    float   x;
    float   y;
    float   z;
    int32_t spare;          // -1
    int32_t forwardNode;    // next node of the lane in the road's direction, -1 = none
    int32_t backwardNode;   // for lanes against the road's direction, -1 = none
    float   heading;        // degrees
    int32_t index;
    int32_t side;           // 0..3
    uint8_t active;         // within the vehicle population distance
    uint8_t lane;           // 1, 2, or 0
    uint8_t padding[2];
    int32_t cellX;
    int32_t cellZ;
};

struct HumanNode
{
    float   x;
    float   y;
    float   z;
    int32_t spare;          // -1
    int32_t forwardNode;    // index + 2, -1 = none
    int32_t backwardNode;   // index - 2, -1 = none
    float   heading;        // 0
    int32_t index;
    uint8_t active;         // within the civilian population distance
    uint8_t padding[3];
    int32_t cellX;
    int32_t cellZ;
};

extern std::vector<VehicleNode> g_VehicleNodes;
extern std::vector<HumanNode>   g_HumanNodes;
