/*
 * Builds the vehicle and human street node lists from the road template model and answers queries
 * on them. GenerateStreetNodes reads the template's joints once. For each road it then walks every
 * spline segment, picks sample points that are spaced along the spline and clear of intersections,
 * and turns each joint offset into a node at that point. LinkRoad then chains the road's nodes by
 * fixed index strides. The link arithmetic relies on each sample appending kVehicleNodesPerSample
 * vehicle and kHumanNodesPerSample human nodes in joint order, so the template's joint order
 * decides which list slots belong to the same lane. The query functions read only the two global
 * lists and the links stored in them.
 */
#include "city/CityFloatRules.h"

#include "city/StreetNodes.h"

#include "city/RoadSystem.h"
#include "engine/Console.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"

#include <cmath>
#include <cstring>

static_assert(sizeof(VehicleNode) == 48, "the vehicle node record is stored byte for byte");
static_assert(sizeof(HumanNode) == 44, "the human node record is stored byte for byte");

namespace
{
    const float kRadiansToDegrees = 57.29577951309679f;
    const float kDegreesToRadians = 3.141592653589f / 180.0f;

    // What one template joint makes, read once per generation.
    struct TemplateJoint
    {
        // Offset from the road centre in the template's own frame, before the sample's rotation is
        // applied.
        D3DXVECTOR3 offset;
        bool        vehicle;
        // A joint whose name holds both "traffic" and "human" sets both flags and yields one node
        // in each list.
        bool        human;
        uint8_t     lane;
    };

    // A sample point of a spline where nodes are laid.
    struct NodeSample
    {
        D3DXVECTOR3 centre;      // (A.x, ground, A.z)
        D3DXVECTOR3 direction;   // unit A - B
        float       theta;       // degrees of the road's right-hand normal
        D3DXMATRIX  rotation;
    };

    D3DXVECTOR3 JointOffset(const SkinnedJoint& joint)
    {
        // The first position key wins when the joint has any; otherwise the translation row (row
        // 3) of the local bind matrix is used, which is where D3DX row-vector matrices keep
        // translation.
        if (joint.m_NumPositionKeys > 0 && joint.m_pPositionKeys != nullptr)
            return joint.m_pPositionKeys[0].m_Position;
        return D3DXVECTOR3(joint.m_LocalBind(3, 0), joint.m_LocalBind(3, 1), joint.m_LocalBind(3, 2));
    }

    // The template's joints; false (logged) when the model is missing.
    bool ReadRoadTemplate(std::vector<TemplateJoint>* joints)
    {
        const CD3DSkinnedMesh* mesh = pEntityModels[kRoadTemplateModel][0];
        if (mesh == nullptr)
        {
            g_Console.Printf("WARNING: Road template model %d is missing, no street nodes generated!",
                             kRoadTemplateModel);
            return false;
        }
        // Every joint is kept, including ones that make no node, so LaySample must check the
        // flags; this order fixes the order of nodes within each sample.
        for (const SkinnedJoint& joint : mesh->m_Joints)
        {
            TemplateJoint t;
            t.offset = JointOffset(joint);
            t.vehicle = strstr(joint.m_Name, "traffic") != nullptr;
            t.human = strstr(joint.m_Name, "human") != nullptr;
            t.lane = LaneFromJointName(joint.m_Name);
            joints->push_back(t);
        }
        // Fails when no joint would yield a node, since generation would then lay nothing; the
        // joints read stay in the vector.
        for (const TemplateJoint& joint : *joints)
            if (joint.vehicle || joint.human)
                return true;
        g_Console.Printf("WARNING: Road template model %d has no traffic or human joints, no street nodes generated!",
                         kRoadTemplateModel);
        return false;
    }

    float DistanceXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const float dx = a.x - b.x, dz = a.z - b.z;
        return std::sqrt(dx * dx + dz * dz);
    }

    // Nodes keep clear of every crossing; with no intersections at all there
    // is nothing to measure from and no sample qualifies.
    bool IsClearOfIntersections(const D3DXVECTOR3& centre)
    {
        // FindNearestIntersection leaves nearest at -1 when there is no intersection, and that -1
        // is what makes an empty intersection list reject every sample.
        int nearest = -1;
        const float distance = FindNearestIntersection(centre, &nearest);
        // Strictly greater: with a road width of 10 the limit is 1.1 x 10 = 11, so a sample
        // exactly 11 away is rejected.
        return nearest >= 0 && distance > kStreetNodeClearance * g_fRoadWidth;
    }

    NodeSample MakeSample(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        NodeSample s;
        // The spline's own height is dropped for the fixed ground height.
        s.centre = D3DXVECTOR3(a.x, kStreetNodeGroundHeight, a.z);
        const D3DXVECTOR3 p = GetRoadPerpendicular(a, b);
        // Points from the later point b back to a, that is, against increasing t.
        D3DXVECTOR3 back = a - b;
        D3DXVec3Normalize(&s.direction, &back);
        // atan2 gives -180..180 degrees; for example, a perpendicular along +z gives 90.
        s.theta = std::atan2(p.z, p.x) * kRadiansToDegrees;
        // With D3DX row vectors, rotating by -theta sends the template's +x axis to (cos theta, 0,
        // sin theta), the perpendicular p, so +x offsets land on the road's right-hand side.
        D3DXMatrixRotationY(&s.rotation, -(s.theta * kDegreesToRadians));
        return s;
    }

    int VehicleNodeSide(const NodeSample& s, const D3DXVECTOR3& at)
    {
        // The dominant component of the direction picks the axis. A road running mostly along z,
        // such as direction (0.2, 0, -0.98), splits its nodes by x; any other road splits them by
        // z.
        if (std::fabs(s.direction.x) < std::fabs(s.direction.z))
            return at.x < s.centre.x ? VEHICLE_NODE_SIDE_LOWER_X : VEHICLE_NODE_SIDE_UPPER_X;
        return at.z < s.centre.z ? VEHICLE_NODE_SIDE_LOWER_Z : VEHICLE_NODE_SIDE_UPPER_Z;
    }

    void AddVehicleNode(const NodeSample& s, const TemplateJoint& joint, const D3DXVECTOR3& at, int roadFirst,
                        int roadSamples)
    {
        // Zero-initialised so padding bytes are zero in the stored record.
        VehicleNode node = {};
        node.x = at.x;
        node.y = at.y;
        node.z = at.z;
        node.spare = -1;
        node.forwardNode = kNoStreetNode;
        node.backwardNode = kNoStreetNode;
        node.index = static_cast<int32_t>(g_VehicleNodes.size());
        // Right-hand lanes face theta, the perpendicular's angle; left lanes turn it by 180 below.
        node.heading = s.theta;
        if (joint.offset.x < 0.0f)
        {
            // Lanes on the left run against the spline: their next node is
            // the one of the previous sample point.
            node.heading = s.theta + 180.0f;
            // Example: the road's first vehicle node is 100 and the second sample (roadSamples 1)
            // lays node 105. Then back is 101, the same joint one sample earlier, as long as that
            // sample appended exactly kVehicleNodesPerSample nodes. On the first sample
            // roadSamples is 0 and no link is set.
            const int32_t back = node.index - kVehicleNodesPerSample;
            if (roadSamples > 0 && back >= roadFirst)
                node.backwardNode = back;
        }
        node.side = VehicleNodeSide(s, at);
        // Starts clear; the traffic manager's marking pass sets it.
        node.active = 0;
        node.lane = joint.lane;
        node.cellX = StreetNodeGridCell(at.x);
        node.cellZ = StreetNodeGridCell(at.z);
        g_VehicleNodes.push_back(node);
    }

    void AddHumanNode(const D3DXVECTOR3& at)
    {
        HumanNode node = {};
        node.x = at.x;
        node.y = at.y;
        node.z = at.z;
        node.spare = -1;
        node.forwardNode = kNoStreetNode;
        node.backwardNode = kNoStreetNode;
        // Human nodes carry no direction; TrySpawnPedestrian gives each pedestrian a random
        // heading instead.
        node.heading = 0.0f;
        node.index = static_cast<int32_t>(g_HumanNodes.size());
        node.active = 0;
        node.cellX = StreetNodeGridCell(at.x);
        node.cellZ = StreetNodeGridCell(at.z);
        g_HumanNodes.push_back(node);
    }

    void LaySample(const NodeSample& s, const std::vector<TemplateJoint>& joints, int roadFirst, int roadSamples)
    {
        for (const TemplateJoint& joint : joints)
        {
            // Rotates the offset into the sample's frame, then moves it to the sample's centre.
            D3DXVECTOR3 turned;
            D3DXVec3TransformCoord(&turned, &joint.offset, &s.rotation);
            const D3DXVECTOR3 at = s.centre + turned;
            if (joint.vehicle)
                AddVehicleNode(s, joint, at, roadFirst, roadSamples);
            if (joint.human)
                AddHumanNode(at);
        }
    }

    // Walks one spline in steps of the parameter, laying the template at
    // every sample point 25 units on from the last one (the spacing restarts
    // at each spline's own start).
    void WalkSpline(const RoadSegment& segment, const std::vector<TemplateJoint>& joints, int roadFirst,
                    int* roadSamples)
    {
        // previous starts at the spline's start, so the first sample is the first point at least
        // kStreetNodeSpacing away from it, never the start itself.
        D3DXVECTOR3 previous = SvgToWorld(0.0f, segment);
        float t = 0.0f;
        // t advances by kStreetNodeStep on every pass whether or not a sample is laid; b, one step
        // ahead, gives the local direction.
        while (t <= 1.0f)
        {
            const D3DXVECTOR3 a = SvgToWorld(t, segment);
            t += kStreetNodeStep;
            const D3DXVECTOR3 b = SvgToWorld(t, segment);
            // Spacing is measured from the last laid sample, so points skipped near intersections
            // do not reset it.
            if (DistanceXZ(a, previous) < kStreetNodeSpacing)
                continue;
            const D3DXVECTOR3 centre(a.x, kStreetNodeGroundHeight, a.z);
            if (!IsClearOfIntersections(centre))
                continue;
            LaySample(MakeSample(a, b), joints, roadFirst, *roadSamples);
            previous = centre;
            // The count runs across all segments of the road, so a backward link can reach the
            // last sample of the previous segment.
            ++*roadSamples;
        }
    }

    // Lanes with the road link to the same lane at the next sample point;
    // pavements link both ways. Only inside the road's own nodes.
    void LinkRoad(int firstVehicle, int firstHuman)
    {
        const int vehicles = static_cast<int>(g_VehicleNodes.size());
        // Starts one sample in and stops one sample short of the end. Neither the first nor the
        // last sample's nodes get a forward link, and n + 4 stays inside the list. Nodes that
        // already hold a backward link get no forward link. Example: road nodes 100..111 (three
        // samples) visit only 104..107.
        for (int n = firstVehicle + kVehicleNodesPerSample; n < vehicles - kVehicleNodesPerSample; ++n)
            if (g_VehicleNodes[n].backwardNode == kNoStreetNode)
                g_VehicleNodes[n].forwardNode = n + kVehicleNodesPerSample;
        const int humans = static_cast<int>(g_HumanNodes.size());
        // Same bounds for pavements: with human nodes 50..55, only 52 and 53 are linked, to 54/50
        // and 55/51.
        for (int j = firstHuman + kHumanNodesPerSample; j < humans - kHumanNodesPerSample; ++j)
        {
            g_HumanNodes[j].forwardNode = j + kHumanNodesPerSample;
            g_HumanNodes[j].backwardNode = j - kHumanNodesPerSample;
        }
    }

    bool IsLinkOutside(int32_t link, size_t count)
    {
        // -1 is allowed; any other negative value, or any value at or above count, lies outside.
        return link != kNoStreetNode && (link < 0 || link >= static_cast<int32_t>(count));
    }

    template <typename Node>
    int CutLinks(std::vector<Node>& nodes, const char* kind)
    {
        int cut = 0;
        // Both links of each node are reached through pointers so that a bad one can be reset in
        // place.
        for (size_t i = 0; i < nodes.size(); ++i)
            for (int32_t* link : { &nodes[i].forwardNode, &nodes[i].backwardNode })
                if (IsLinkOutside(*link, nodes.size()))
                {
                    g_Console.Printf("ERROR! %s node %d links to node %d outside the list (%d nodes)", kind,
                                     static_cast<int>(i), *link, static_cast<int>(nodes.size()));
                    *link = kNoStreetNode;
                    ++cut;
                }
        return cut;
    }
}

void GenerateStreetNodes()
{
    // Emptied before the template is read, so a missing template leaves both lists empty rather
    // than holding the previous nodes.
    g_VehicleNodes.clear();
    g_HumanNodes.clear();
    std::vector<TemplateJoint> joints;
    if (!ReadRoadTemplate(&joints))
        return;
    for (const RoadPath& road : g_RoadPaths)
    {
        // The road's first indexes bound its links, so nodes of other roads are never linked to.
        const int firstVehicle = static_cast<int>(g_VehicleNodes.size());
        const int firstHuman = static_cast<int>(g_HumanNodes.size());
        int samples = 0;
        for (const RoadSegment& segment : road.segments)
            WalkSpline(segment, joints, firstVehicle, &samples);
        LinkRoad(firstVehicle, firstHuman);
    }
}

int32_t StreetNodeGridCell(float v)
{
    // Shifts by 1024 cells and adds 0.5 before truncation. Example: 50.0244140625 / 25.01220703125
    // = 2, plus 1024.5 gives 1026.5, which truncates to 1026.
    return static_cast<int32_t>(v / kStreetNodeCellSize + 1024.0 + 0.5);
}

uint8_t LaneFromJointName(const char* name)
{
    // Checks run in order and the first match wins; a name holding both "left1" and "right2" gets
    // 1.
    if (strstr(name, "left1") != nullptr || strstr(name, "right1") != nullptr)
        return 1;
    if (strstr(name, "left2") != nullptr || strstr(name, "right2") != nullptr)
        return 2;
    return 0;
}

int CheckStreetNodeLinks()
{
    return CutLinks(g_VehicleNodes, "Vehicle") + CutLinks(g_HumanNodes, "Human");
}

int32_t FindHumanNodeInRadius(float x, float y, float z, float radius)
{
    const int count = static_cast<int>(g_HumanNodes.size());
    if (count == 0)
    {
        g_Console.Printf("ERROR! No human nodes to find one within radius (%0.2f)! @ (%0.2f,%0.2f,%0.2f)", radius, x,
                         y, z);
        return kNoStreetNode;
    }
    const D3DXVECTOR3 point(x, y, z);
    // Draws with replacement, so some nodes may never be tried; a node inside the radius can be
    // missed even after 2 x count draws.
    for (int attempt = 0; attempt < 2 * count; ++attempt)
    {
        const int n = sys::rand() % count;
        // Full 3D distance including y, unlike the x-z checks elsewhere.
        const D3DXVECTOR3 gap = D3DXVECTOR3(g_HumanNodes[n].x, g_HumanNodes[n].y, g_HumanNodes[n].z) - point;
        if (D3DXVec3Length(&gap) < radius)
            return n;
    }
    g_Console.Printf("ERROR! Unable to find human node within radius (%0.2f)! @ (%0.2f,%0.2f,%0.2f)", radius, x, y,
                     z);
    return 0;
}

bool GetHumanNodePosition(D3DXVECTOR3* outPosition, float x, float y, float z, float radius)
{
    const int32_t n = FindHumanNodeInRadius(x, y, z, radius);
    // Only -1, an empty list, returns false; a failed search returns node 0, so this writes node
    // 0's position and returns true.
    if (n == kNoStreetNode)
        return false;
    *outPosition = D3DXVECTOR3(g_HumanNodes[n].x, g_HumanNodes[n].y, g_HumanNodes[n].z);
    return true;
}

void ClearCityNodeFlags()
{
    for (VehicleNode& node : g_VehicleNodes)
        node.active = 0;
    for (HumanNode& node : g_HumanNodes)
        node.active = 0;
}

bool IsLaneNodeAheadNear(int32_t steps, int32_t node, float x, float y, float z, float radius, int32_t limit)
{
    (void)y;
    const int32_t count = static_cast<int32_t>(g_VehicleNodes.size());
    if (node == kNoStreetNode)
        return false;
    while (true)
    {
        // Checked before every read, including the starting node.
        if (node < 0 || node >= count)
        {
            g_Console.Printf("ERROR! IsLaneNodeAheadNear() reached vehicle node %d outside the list (%d nodes)", node,
                             count);
            return false;
        }
        // The number of hops is limit minus the starting steps: steps 1 with limit 4 follows three
        // links, and steps at or above limit tests the starting node itself.
        if (steps >= limit)
            break;
        const VehicleNode& at = g_VehicleNodes[node];
        // The forward link is preferred; left lanes, which hold only a backward link, follow that
        // one.
        node = at.forwardNode != kNoStreetNode ? at.forwardNode : at.backwardNode;
        ++steps;
        if (node == kNoStreetNode)
            return false;
    }
    const float dx = g_VehicleNodes[node].x - x, dz = g_VehicleNodes[node].z - z;
    // Strict x-z distance.
    return std::sqrt(dx * dx + dz * dz) < radius;
}

bool IsVehicleNodeFast(int32_t node)
{
    if (node < 0 || node >= static_cast<int32_t>(g_VehicleNodes.size()))
    {
        g_Console.Printf("ERROR! IsVehicleNodeFast() given vehicle node %d (%d nodes)", node,
                         static_cast<int>(g_VehicleNodes.size()));
        return false;
    }
    // A node inside the list returns false as well.
    return false;
}
