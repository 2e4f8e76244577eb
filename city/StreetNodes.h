// city/StreetNodes.h
//
// The street nodes: the points along the roads where traffic drives (vehicle
// nodes, chained lane by lane) and pedestrians walk (human nodes, chained
// along each pavement). They are laid at the end of every city generation by
// walking the road splines with a road template model; the traffic manager
// marks the ones near the viewer active and spawns traffic on them.
//
// The road template (entity model 233) is laid across the road every 25
// units along each spline, from the spline's start, leaving out the samples
// within 1.1 road widths of an intersection (so lanes stop short of every
// crossing, and a plan without intersections gets no nodes). Its joints say
// what each sample makes: a joint named with "traffic" a vehicle node, one
// named with "human" a human node, at the joint's offset from the road
// centre (+x to the right of the spline's direction, +z along it; the
// offset is the joint's first position key, or its rest position when it
// has no keys). Lanes on the left (x < 0) run against the spline.
//
// Links. The template has four "traffic" and two "human" joints, so the node
// of the same lane at the next sample point is 4 (2 for pavements) further
// in the list: lanes with the spline link forward (+4), lanes against it
// backward (-4, from their road's second sample point on), pavements both
// ways (+-2). The first and last sample points of a road have no forward
// links, their pavements no links at all; nodes of different roads are never
// linked. Every link is -1 or inside its list: a template of another shape,
// or nodes read from a file, cannot send a follower outside the list
// (CheckStreetNodeLinks cuts the links that would).
//
// Both records are stored byte for byte in the environment cache, so their
// layouts are fixed (48 and 44 bytes). Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

const int   kRoadTemplateModel          = 233;
const float kStreetNodeSpacing          = 25.0f;      // x-z distance between sample points
const float kStreetNodeClearance        = 1.1f;       // x the road width, to the nearest intersection
const float kStreetNodeStep             = 0.0001f;    // spline parameter step of the walk
const int   kVehicleNodesPerSample      = 4;
const int   kHumanNodesPerSample        = 2;
const float kStreetNodeGroundHeight     = 1523.5f;
const double kStreetNodeCellSize        = 25.01220703125;
const int   kNoStreetNode               = -1;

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

// Vehicle node sides: which side of the sample point the node lies on.
enum VehicleNodeSide : int32_t
{
    VEHICLE_NODE_SIDE_LOWER_Z = 0,   // road along x, node below the centre in z
    VEHICLE_NODE_SIDE_LOWER_X = 1,   // road along z, node below the centre in x
    VEHICLE_NODE_SIDE_UPPER_Z = 2,
    VEHICLE_NODE_SIDE_UPPER_X = 3,
};

// Lays the street nodes of every road; the last step of the city
// generation. Both lists are emptied first.
void GenerateStreetNodes();

// The world grid cell of a coordinate (the terrain's cells, centred at 1024).
int32_t StreetNodeGridCell(float v);

// The lane number of a template joint name: 1 for "left1" or "right1", 2 for
// "left2" or "right2", else 0.
uint8_t LaneFromJointName(const char* name);

// Sets every link outside its list to -1, with a line per cut link; the
// number of links cut. For nodes read from a file.
int CheckStreetNodeLinks();

// A human node within radius (straight-line) of the point, drawn at random
// (2 x count tries); node 0, with an error line, when no try finds one, and
// -1 (with a line) when there are no human nodes at all.
int32_t FindHumanNodeInRadius(float x, float y, float z, float radius);
// The position of that node; false (nothing written) when there is none.
bool GetHumanNodePosition(D3DXVECTOR3* outPosition, float x, float y, float z, float radius);

// Clears the traffic manager's active mark on every node.
void ClearCityNodeFlags();

// Follows the lane from node (its forward link, else its backward link) one
// node per step until steps reaches limit, and tells whether the node then
// reached lies within radius (x-z) of (x, z). False for node -1, for a lane
// that ends first, and for a node or link outside the list. y is not used.
bool IsLaneNodeAheadNear(int32_t steps, int32_t node, float x, float y, float z, float radius, int32_t limit);

// Whether traffic may drive at double speed towards the node. No vehicle
// node carries a fast mark, so this is false for every node (and, with a
// line, for a node outside the list).
bool IsVehicleNodeFast(int32_t node);
