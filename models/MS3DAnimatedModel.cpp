/*
 * Loads a skeletal model from an MS3D file, poses its joints at any frame and skins vertices and
 * normals on the CPU, then uses that to bake every frame of a crowd human into one vertex buffer
 * per slot. On each update a slot's clock advances, and the slot's humans are gathered from the
 * entity render records into an instance set (set 0 without a team, set 1 with one) and copied to
 * that set's dynamic instance buffer. Drawing picks the current frame's range of the baked buffer
 * by start index, either for all of a set's instances in one hardware-instanced draw or for each
 * human with its own transform. A slot must be loaded and baked before updates do anything, and an
 * update fills the instance counts that both draw paths read. The scene and the shot effects come
 * through a table of callbacks the game fills.
 */
#include "models/MS3DAnimatedModel.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/GeometryHelpers.h"
#include "models/D3DSkinnedMesh.h"
#include "models/EntityRenderRecord.h"
#include "models/MS3DReader.h"
#include "models/ModelOwner.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
    // Defaults that Clear restores, so an unloaded model still reports a frame rate and a frame
    // count; TakeRecords replaces them with the file's.
    const float kDefaultFramesPerSecond = 24.0f;
    const int32_t kDefaultTotalFrames = 30;
    // Any non-negative current time lets Skin blend joints; a negative one makes Skin return its
    // input unchanged.
    const float kDefaultCurrentTime = 1.0f;

    // A joint matrix is kept as three rows of a column-vector transform:
    // rotation in the first three columns, translation in the fourth. The
    // arithmetic is done on D3DX row-vector matrices, the transpose.
    void StoreRows(const D3DXMATRIX& m, float rows[3][4])
    {
        // Writes the transpose: D3DX keeps translation in row 3, so m(3,0..2) becomes the fourth
        // entry of rows 0..2; the projective column of m is dropped.
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                rows[r][c] = m(c, r);
            rows[r][3] = m(3, r);
        }
    }

    D3DXMATRIX LoadRows(const float rows[3][4])
    {
        // Starting from identity supplies the fourth column (0,0,0,1) that StoreRows did not keep,
        // so LoadRows of StoreRows gives back any affine matrix.
        D3DXMATRIX m = IdentityMatrix();
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                m(c, r) = rows[r][c];
            m(3, r) = rows[r][3];
        }
        return m;
    }

    D3DXMATRIX EulerMatrix(const float angles[3], const float position[3])
    {
        D3DXMATRIX rx, ry, rz;
        D3DXMatrixRotationX(&rx, angles[0]);
        D3DXMatrixRotationY(&ry, angles[1]);
        D3DXMatrixRotationZ(&rz, angles[2]);
        // With D3DX row vectors, rx * ry * rz applies the X rotation first, then Y, then Z; the
        // position goes in row 3 as the translation.
        D3DXMATRIX m = rx * ry * rz;
        m(3, 0) = position[0];
        m(3, 1) = position[1];
        m(3, 2) = position[2];
        return m;
    }

    D3DXVECTOR3 Vector(const float v[3]) { return D3DXVECTOR3(v[0], v[1], v[2]); }

    // Before the first key or after the last the end key holds.
    D3DXVECTOR3 InterpolatePosition(const CMS3DAnimatedModel::Joint& joint, float time)
    {
        const std::vector<MS3DKeyframe>& keys = joint.positionKeys;
        // A joint without position keys adds no offset to its rest pose.
        if (keys.empty())
            return D3DXVECTOR3(0, 0, 0);
        if (time <= keys.front().time)
            return Vector(keys.front().value);
        for (size_t k = 1; k < keys.size(); ++k)
        {
            // The scan stops at the first key whose time is not before time, so the keys must be
            // in ascending time order.
            if (time > keys[k].time)
                continue;
            float span = keys[k].time - keys[k - 1].time;
            // Two keys at the same time give s = 1, the later key; keys at frames 0 and 10 with
            // time 4 give s = 0.4.
            float s = span > 0.0f ? (time - keys[k - 1].time) / span : 1.0f;
            D3DXVECTOR3 p0 = Vector(keys[k - 1].value), p1 = Vector(keys[k].value);
            D3DXVECTOR3 t0(0, 0, 0), t1(0, 0, 0);
            // Tangents are used only when there is one per key, as SetUpJoints makes them; with
            // zero tangents the Hermite curve still eases in and out, so at s = 0.4 it gives 0.648
            // of p0 plus 0.352 of p1 rather than a straight 0.6/0.4 mix.
            if (joint.positionTangents.size() == keys.size())
            {
                t0 = Vector(joint.positionTangents[k - 1].tangentOut);
                t1 = Vector(joint.positionTangents[k].tangentIn);
            }
            D3DXVECTOR3 out;
            D3DXVec3Hermite(&out, &p0, &t0, &p1, &t1, s);
            return out;
        }
        return Vector(keys.back().value);
    }

    D3DXQUATERNION EulerQuaternion(const float angles[3])
    {
        // Rotation keys hold Euler angles, so each becomes a quaternion through the same
        // X-then-Y-then-Z matrix as the rest pose; the zero position keeps that matrix a pure
        // rotation.
        static const float kZero[3] = { 0, 0, 0 };
        D3DXMATRIX m = EulerMatrix(angles, kZero);
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &m);
        return q;
    }

    D3DXQUATERNION InterpolateRotation(const std::vector<MS3DKeyframe>& keys, float time)
    {
        // No rotation keys means the identity rotation, which leaves the rest orientation as it
        // is.
        if (keys.empty())
            return D3DXQUATERNION(0, 0, 0, 1);
        if (time <= keys.front().time)
            return EulerQuaternion(keys.front().value);
        for (size_t k = 1; k < keys.size(); ++k)
        {
            if (time > keys[k].time)
                continue;
            float span = keys[k].time - keys[k - 1].time;
            // Same bracketing and s as the position curve, but the two orientations are blended by
            // slerp.
            float s = span > 0.0f ? (time - keys[k - 1].time) / span : 1.0f;
            D3DXQUATERNION q0 = EulerQuaternion(keys[k - 1].value), q1 = EulerQuaternion(keys[k].value), out;
            D3DXQuaternionSlerp(&out, &q0, &q1, s);
            return out;
        }
        return EulerQuaternion(keys.back().value);
    }

    template <typename T>
    void ReleaseResource(T*& resource)
    {
        // Nulls the pointer after Release so a second call does nothing and the null checks in the
        // update and draw code treat the buffer as absent.
        if (resource)
        {
            resource->Release();
            resource = nullptr;
        }
    }
}

CMS3DAnimatedModel::CMS3DAnimatedModel()
{
    // A new model starts in the same state as one emptied by Clear.
    Clear();
}

CMS3DAnimatedModel::~CMS3DAnimatedModel()
{
}

void CMS3DAnimatedModel::Clear()
{
    // Empties every table and restores the default timing.
    m_Vertices.clear();
    m_Triangles.clear();
    m_Groups.clear();
    m_Materials.clear();
    m_Joints.clear();
    m_Comment.clear();
    m_AnimationFPS = kDefaultFramesPerSecond;
    m_TotalFrames = kDefaultTotalFrames;
    m_CurrentTime = kDefaultCurrentTime;
}

bool CMS3DAnimatedModel::LoadFile(const char* path)
{
    // Clearing first means a null path or a failed read leaves an empty model rather than part of
    // the previous one.
    Clear();
    MS3DFileData file;
    if (!path || !CMS3DReader::ReadFile(path, MS3DReadDepth::All, &file))
        return false;
    // TakeRecords must run first: SetUpJoints reads the joint names and the key times already
    // converted to frames.
    TakeRecords(file);
    SetUpJoints();
    return true;
}

void CMS3DAnimatedModel::TakeRecords(const MS3DFileData& file)
{
    m_Vertices.resize(file.vertices.size());
    for (size_t i = 0; i < file.vertices.size(); ++i)
    {
        Vertex& v = m_Vertices[i];
        v = Vertex{};
        // Copies the file's vertex fields into the base part; bone indices default to -1 (no
        // further joint) and the weights stay zero without vertex extras, which Skin reads as all
        // weight on the vertex's own bone.
        static_cast<MS3DVertex&>(v) = file.vertices[i];
        v.boneIndices[0] = v.boneIndices[1] = v.boneIndices[2] = -1;
        // Extras are matched to vertices by position in the list and are ignored past its end.
        if (file.hasVertexExtras && i < file.vertexExtras.size())
        {
            memcpy(v.boneIndices, file.vertexExtras[i].boneIndices, sizeof v.boneIndices);
            memcpy(v.weights, file.vertexExtras[i].weights, sizeof v.weights);
            v.extra = file.vertexExtras[i].extra;
        }
    }
    m_Triangles.resize(file.triangles.size());
    for (size_t i = 0; i < file.triangles.size(); ++i)
    {
        const MS3DTriangle& t = file.triangles[i];
        Triangle& out = m_Triangles[i];
        out = Triangle{};
        out.flags = t.flags;
        memcpy(out.vertexIndices, t.vertexIndices, sizeof out.vertexIndices);
        memcpy(out.normals, t.normals, sizeof out.normals);
        memcpy(out.u, t.u, sizeof out.u);
        memcpy(out.v, t.v, sizeof out.v);
        out.smoothingGroup = t.smoothingGroup;
        out.groupIndex = t.groupIndex;
    }
    for (const MS3DGroupRecord& g : file.groups)
    {
        Group group{};
        group.flags = g.flags;
        memcpy(group.name, g.name, sizeof group.name);
        // CountFrameCorners and BakeFrame walk triangleIndices, not this count.
        group.numTriangles = static_cast<uint16_t>(g.triangleIndices.size());
        group.triangleIndices = g.triangleIndices;
        group.materialIndex = g.materialIndex;
        m_Groups.push_back(group);
    }
    for (const MS3DMaterial& m : file.materials)
    {
        Material material{};
        static_cast<MS3DMaterial&>(material) = m;
        m_Materials.push_back(material);
    }
    // The file's timing replaces the defaults as it is; BakeAnimatedHumanFrames refuses a frame
    // count of zero or less.
    m_AnimationFPS = file.animation.framesPerSecond;
    m_CurrentTime = file.animation.currentTime;
    m_TotalFrames = file.animation.totalFrames;
    m_Joints.resize(file.joints.size());
    for (size_t i = 0; i < file.joints.size(); ++i)
    {
        const MS3DJointRecord& source = file.joints[i];
        Joint& joint = m_Joints[i];
        static_cast<MS3DJointHeader&>(joint) = source;
        joint.rotationKeys = source.rotationKeys;
        joint.positionKeys = source.positionKeys;
        // Key times are multiplied by the frame rate, turning seconds into frames: a key at 0.5 s
        // at 24 frames per second lands on frame 12, the unit EvaluateFrame and BakeFrame pass in.
        for (MS3DKeyframe& k : joint.rotationKeys)
            k.time *= m_AnimationFPS;   // frames from here on
        for (MS3DKeyframe& k : joint.positionKeys)
            k.time *= m_AnimationFPS;
        // A joint colour is kept only when the file has joint extras and one exists at this index.
        if (file.hasJointExtras && i < file.jointExtras.size())
            memcpy(joint.colour, file.jointExtras[i].colour, sizeof joint.colour);
    }
    // Each comment names its joint by index into the joint table.
    for (const MS3DComment& c : file.jointComments)
        m_Joints[static_cast<size_t>(c.index)].comment.assign(c.text.begin(), c.text.end());
    if (file.hasModelComment)
        m_Comment.assign(file.modelComment.begin(), file.modelComment.end());
    // The joint size, transparency mode and alpha reference change only when the file carries the
    // model extra; otherwise they are left as they were.
    if (file.hasModelExtra)
    {
        m_JointSize = file.modelExtra.jointSize;
        m_TransparencyMode = file.modelExtra.transparencyMode;
        m_AlphaReference = file.modelExtra.alphaReference;
    }
}

// Parents by exact name, rest matrices down the hierarchy, and the position
// tangents from the neighbouring keys (wrapping at both ends).
void CMS3DAnimatedModel::SetUpJoints()
{
    for (size_t i = 0; i < m_Joints.size(); ++i)
    {
        Joint& joint = m_Joints[i];
        // A joint with an empty parent name, or one that matches no joint name, stays a root (-1);
        // the first joint whose name matches wins.
        joint.parentIndex = -1;
        for (size_t p = 0; p < m_Joints.size() && joint.parentName[0]; ++p)
            if (strncmp(m_Joints[p].name, joint.parentName, kMS3DNameLength) == 0)
            {
                joint.parentIndex = static_cast<int32_t>(p);
                break;
            }
        D3DXMATRIX local = EulerMatrix(joint.rotation, joint.position);
        D3DXMATRIX global = local;
        // Only a parent earlier in the table is composed in, because its restGlobal is already
        // computed; a parent listed later leaves this joint's global equal to its local.
        if (joint.parentIndex >= 0 && static_cast<size_t>(joint.parentIndex) < i)
            global = local * LoadRows(m_Joints[joint.parentIndex].restGlobal);
        StoreRows(local, joint.restLocal);
        StoreRows(global, joint.restGlobal);
        // The current pose starts at rest, so a fully weighted vertex of a model that is never
        // evaluated skins back to its rest position.
        StoreRows(local, joint.currentLocal);
        StoreRows(global, joint.currentGlobal);

        const size_t n = joint.positionKeys.size();
        // Every joint gets one zeroed tangent per position key, which is what lets
        // InterpolatePosition use them; one or two keys keep zero tangents.
        joint.positionTangents.assign(n, KeyTangent{});
        if (n <= 2)
            continue;
        // Central differences with wrap-around: for key x values 0, 2 and 6 the tangent at key 1
        // is 0.5 * (6 - 0) = 3 and at key 0 it is 0.5 * (2 - 6) = -2; in and out tangents are
        // equal, so the curve has no corner at a key.
        for (size_t k = 0; k < n; ++k)
        {
            const float* next = joint.positionKeys[(k + 1) % n].value;
            const float* previous = joint.positionKeys[(k + n - 1) % n].value;
            for (int a = 0; a < 3; ++a)
                joint.positionTangents[k].tangentIn[a] = joint.positionTangents[k].tangentOut[a] =
                    0.5f * (next[a] - previous[a]);
        }
    }
}

void CMS3DAnimatedModel::EvaluateFrame(int32_t jointIndex, float time)
{
    // An index outside the joint table is ignored.
    if (jointIndex < 0 || static_cast<size_t>(jointIndex) >= m_Joints.size())
        return;
    Joint& joint = m_Joints[jointIndex];
    D3DXMATRIX local = LoadRows(joint.restLocal);
    // A negative time keeps the joint at its rest pose; otherwise the keyed rotation and offset
    // are applied before the rest transform (row-vector order key * local), so the keys act
    // relative to the rest pose.
    if (time >= 0.0f)
    {
        D3DXQUATERNION rotation = InterpolateRotation(joint.rotationKeys, time);
        D3DXVECTOR3 position = InterpolatePosition(joint, time);
        D3DXMATRIX key;
        D3DXMatrixRotationQuaternion(&key, &rotation);
        key(3, 0) = position.x;
        key(3, 1) = position.y;
        key(3, 2) = position.z;
        local = key * local;
    }
    D3DXMATRIX global = local;
    // The parent's currentGlobal is used as it stands, so joints must be evaluated in index order
    // for one time for a child to see its parent's pose at that time, as BakeFrame does.
    if (joint.parentIndex >= 0 && joint.parentIndex < jointIndex)
        global = local * LoadRows(m_Joints[joint.parentIndex].currentGlobal);
    StoreRows(local, joint.currentLocal);
    StoreRows(global, joint.currentGlobal);
}

D3DXVECTOR3 CMS3DAnimatedModel::TransformVertex(const Vertex* pVertex)
{
    const D3DXVECTOR3 position(pVertex->position[0], pVertex->position[1], pVertex->position[2]);
    return Skin(pVertex, position, true);
}

D3DXVECTOR3 CMS3DAnimatedModel::TransformNormal(const Vertex* pVertex, const D3DXVECTOR3& normal)
{
    return Skin(pVertex, normal, false);
}

// Up to four joints: the vertex's own and its three further ones, weighted
// by the stored percentages with the rest going to the fourth.
D3DXVECTOR3 CMS3DAnimatedModel::Skin(const Vertex* pVertex, const D3DXVECTOR3& value, bool isPoint)
{
    // A vertex without its own bone (index below 0), a negative current time or an empty joint
    // table returns the input unchanged.
    if (pVertex->boneIndex < 0 || m_CurrentTime < 0.0f || m_Joints.empty())
        return value;
    const int joints[4] = { pVertex->boneIndex, pVertex->boneIndices[0], pVertex->boneIndices[1],
                            pVertex->boneIndices[2] };
    int weights[4] = { pVertex->weights[0], pVertex->weights[1], pVertex->weights[2], 0 };
    // Weights are percentages: all three zero puts 100 on the vertex's own joint; otherwise the
    // last extra joint gets what is left, so 50, 30 and 0 give the four joints 50, 30, 0 and 20.
    if (weights[0] == 0 && weights[1] == 0 && weights[2] == 0)
        weights[0] = 100;
    else
        weights[3] = 100 - weights[0] - weights[1] - weights[2];
    D3DXVECTOR3 sum(0, 0, 0);
    for (int i = 0; i < 4; ++i)
    {
        // Weights of zero or less and joint indices outside the table are skipped, and their share
        // is not handed to the other joints.
        if (weights[i] <= 0 || joints[i] < 0 || static_cast<size_t>(joints[i]) >= m_Joints.size())
            continue;
        const Joint& joint = m_Joints[joints[i]];
        D3DXMATRIX rest = LoadRows(joint.restGlobal), current = LoadRows(joint.currentGlobal), inverse;
        D3DXVECTOR3 moved = value;
        // A point is moved into the joint's rest space by removing the rest translation and then
        // the rest rotation, which the transpose undoes because the rest matrix is built from
        // rotations only; a normal skips the translation.
        if (isPoint)
            moved -= D3DXVECTOR3(rest(3, 0), rest(3, 1), rest(3, 2));
        rest(3, 0) = rest(3, 1) = rest(3, 2) = 0.0f;
        D3DXMatrixTranspose(&inverse, &rest);   // a rotation's inverse
        D3DXVECTOR3 unrotated, posed;
        D3DXVec3TransformNormal(&unrotated, &moved, &inverse);
        // The current global pose then carries the value to its posed place, with translation for
        // a point and rotation only for a normal.
        if (isPoint)
            D3DXVec3TransformCoord(&posed, &unrotated, &current);
        else
            D3DXVec3TransformNormal(&posed, &unrotated, &current);
        sum += posed * (weights[i] / 100.0f);
    }
    return sum;
}

AnimatedHumanScene::AnimatedHumanScene()
{
    // Identity matrices until the scene callback fills them; the default callback fills nothing.
    view = IdentityMatrix();
    projection = IdentityMatrix();
    shadowViewProjection = IdentityMatrix();
}

namespace
{
    const double kDegreesToRadians = 3.14159265358979323846 / 180.0;
    // Instances are raised by this much in y above their owner's position.
    const float  kInstanceLift = 0.2f;
    // FireHumanLaserShot picks one of these three cues at random.
    const char* const kShotCues[] = { "HumanLaserShoot1", "HumanLaserShoot2", "HumanLaserShoot3" };

    // Stream 0: one baked vertex; stream 1: one instance (position, then the
    // heading's rotation).
    const D3DVERTEXELEMENT9 kInstancedHumanElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
        { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
        { 1, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        { 1, 16, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
        D3DDECL_END(),
    };
    // The single-human draw: the baked vertex alone, placed by humanTransformMatrix.
    const D3DVERTEXELEMENT9 kSingleHumanElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
        { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
        D3DDECL_END(),
    };

    // Logs and rejects a slot outside the table before it is used as an index.
    bool ValidSlot(int32_t slot, const char* what)
    {
        if (slot >= 0 && slot < kMaxAnimatedHumans)
            return true;
        g_Console.Printf("CMS3DAnimatedModel::[%s: no human slot %d]", what, slot);
        return false;
    }

    // Logs and rejects an instance set index outside AnimatedHumanSlot::kInstanceSets.
    bool ValidSet(int32_t set, const char* what)
    {
        if (set >= 0 && set < AnimatedHumanSlot::kInstanceSets)
            return true;
        g_Console.Printf("CMS3DAnimatedModel::[%s: no instance set %d]", what, set);
        return false;
    }

    HumanInstance MakeInstance(const D3DXVECTOR3& position, float headingDegrees)
    {
        // Half a turn is added to the heading; heading 0 gives a = pi, so c = -1, s = 0 and the
        // rotation (-1, 0, 0, -1) faces the model the other way.
        const double a = (headingDegrees + 180.0) * kDegreesToRadians;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        // The rotation is stored as c, s, -s, c, the four values HumanTransform places in a
        // rotation about y.
        HumanInstance instance = { { position.x, position.y + kInstanceLift, position.z, 0.0f }, { c, s, -s, c } };
        return instance;
    }

    // The corners of one frame: the model posed at `frame`, every triangle of
    // every group, scaled into the world with z turned for the game's hand.
    void BakeFrame(AnimatedHumanSlot& human, float frame, HumanAnimationVertex* out)
    {
        CMS3DAnimatedModel& model = human.m_Model;
        // Setting the current time to the frame, which is never negative here, lets Skin pose the
        // vertices.
        model.m_CurrentTime = frame;
        // Joints go in index order, so each parent is posed before the children that follow it.
        for (size_t j = 0; j < model.m_Joints.size(); ++j)
            model.EvaluateFrame(static_cast<int32_t>(j), frame);
        int written = 0;
        for (const CMS3DAnimatedModel::Group& group : model.m_Groups)
            for (uint16_t index : group.triangleIndices)
            {
                // Indices are not checked here; CountFrameCorners has already rejected a model
                // whose triangle or vertex indices run past their tables.
                const CMS3DAnimatedModel::Triangle& tri = model.m_Triangles[index];
                D3DXVECTOR3 p[3], n[3];
                D3DXVECTOR2 uv[3];
                for (int c = 0; c < 3; ++c)
                {
                    const CMS3DAnimatedModel::Vertex* v = &model.m_Vertices[tri.vertexIndices[c]];
                    // The skinned position is shifted by the slot's bake offset, scaled and then
                    // mirrored in z; the normal gets the same mirror but no offset or scale.
                    p[c] = (model.TransformVertex(v) + human.m_vBakeOffset) * kAnimatedHumanBakeScale;
                    p[c].z = -p[c].z;
                    n[c] = model.TransformNormal(v, D3DXVECTOR3(tri.normals[c][0], tri.normals[c][1], tri.normals[c][2]));
                    n[c].z = -n[c].z;
                    uv[c] = D3DXVECTOR2(tri.u[c], tri.v[c]);
                }
                D3DXVECTOR4 tangent;
                // One tangent per triangle, from the three final corners and their texture
                // coordinates, with the first corner's normal.
                ComputeTangentBasis(p[0], p[1], p[2], uv[0], uv[1], uv[2], n[0], &tangent);
                for (int c = 0; c < 3; ++c)
                {
                    // Corners are written three per triangle in group order, so a frame fills
                    // exactly the count CountFrameCorners returned.
                    HumanAnimationVertex& o = out[written++];
                    o = HumanAnimationVertex{ { p[c].x, p[c].y, p[c].z }, { uv[c].x, uv[c].y },
                                              { n[c].x, n[c].y, n[c].z },
                                              { tangent.x, tangent.y, tangent.z, tangent.w } };
                }
            }
    }

    // Corners of one frame, or -1 when a triangle or vertex index runs past
    // its table (the file is then not drawn).
    int32_t CountFrameCorners(const CMS3DAnimatedModel& model)
    {
        // Groups listing 10 and 5 triangles give 45 corners; a model with no listed triangles
        // gives 0, which the bake also refuses.
        int32_t corners = 0;
        for (const CMS3DAnimatedModel::Group& group : model.m_Groups)
            for (uint16_t index : group.triangleIndices)
            {
                if (index >= model.m_Triangles.size())
                    return -1;
                for (uint16_t v : model.m_Triangles[index].vertexIndices)
                    if (v >= model.m_Vertices.size())
                        return -1;
                corners += 3;
            }
        return corners;
    }

    bool CreateBakeBuffers(AnimatedHumanSlot& human, uint32_t vertices)
    {
        IDirect3DDevice9* device = g_pD3DDevice;
        // The baked vertices and the index buffer hold every frame, one 32-bit index per vertex,
        // in the managed pool.
        if (!device ||
            FAILED(device->CreateVertexBuffer(vertices * sizeof(HumanAnimationVertex), D3DUSAGE_WRITEONLY, 0,
                                              D3DPOOL_MANAGED, &human.m_pAnimationBuffer, nullptr)) ||
            FAILED(device->CreateIndexBuffer(vertices * sizeof(uint32_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX32,
                                             D3DPOOL_MANAGED, &human.m_pIndexBuffer, nullptr)))
        {
            g_Console.Printf("CMS3DAnimatedModel::[Failed to create the instanced animation buffers.]");
            return false;
        }
        // Each instance set gets a dynamic write-only buffer for up to kMaxInstances instances,
        // which the update locks with discard.
        for (IDirect3DVertexBuffer9*& instances : human.m_pInstanceBuffer)
            if (FAILED(device->CreateVertexBuffer(AnimatedHumanSlot::kMaxInstances * sizeof(HumanInstance),
                                                  D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                                  &instances, nullptr)))
            {
                // Buffers created before a failure stay in the slot; LoadAnimatedHuman releases
                // the whole slot when the bake fails.
                g_Console.Printf("CMS3DAnimatedModel::[Failed to create the instanced animation buffers.]");
                return false;
            }
        return true;
    }

    bool FillIndices(AnimatedHumanSlot& human, uint32_t vertices)
    {
        void* data = nullptr;
        if (FAILED(human.m_pIndexBuffer->Lock(0, 0, &data, 0)) || !data)
        {
            g_Console.Printf("CMS3DAnimatedModel::[Failed to lock instanced animation index buffer.]");
            return false;
        }
        uint32_t* indices = static_cast<uint32_t*>(data);
        // Index i is just i, so a draw starting at index frame * corners reads that frame's
        // vertices in order; the index buffer is there because stream-frequency instancing works
        // only with indexed draws.
        for (uint32_t i = 0; i < vertices; ++i)
            indices[i] = i;
        human.m_pIndexBuffer->Unlock();
        return true;
    }
}

bool LoadAnimatedHuman(int32_t slot, const char* path, int32_t entityType)
{
    if (!ValidSlot(slot, "LoadAnimatedHuman"))
        return false;
    // Whatever the slot held is released first, so reloading a slot does not leak its buffers.
    ReleaseAnimatedHumanResources(slot);
    AnimatedHumanSlot& human = g_AnimatedHumans[slot];
    if (!human.m_Model.LoadFile(path))
    {
        g_Console.Printf("CMS3DAnimatedModel::[Unable to load animated human '%s']", path ? path : "");
        return false;
    }
    // GatherInstances matches record owners against this entity type.
    human.m_EntityType = entityType;
    if (!BakeAnimatedHumanFrames(slot))
    {
        // A failed bake leaves the slot fully empty again.
        ReleaseAnimatedHumanResources(slot);
        return false;
    }
    return true;
}

bool BakeAnimatedHumanFrames(int32_t slot)
{
    if (!ValidSlot(slot, "BakeAnimatedHumanFrames"))
        return false;
    AnimatedHumanSlot& human = g_AnimatedHumans[slot];
    const int32_t corners = CountFrameCorners(human.m_Model);
    const int32_t frames = human.m_Model.m_TotalFrames;
    // The frame count must lie between 1 and kMaxAnimatedHumanFrames and the model must have at
    // least one valid corner.
    if (corners <= 0 || frames <= 0 || frames > kMaxAnimatedHumanFrames)
    {
        g_Console.Printf("CMS3DAnimatedModel::[Animated human of slot %d has %d corners in %d frames; not baked]", slot,
                         corners, frames);
        return false;
    }
    // One copy of the geometry per frame: 1200 corners over 30 frames make 36000 vertices.
    const uint32_t vertices = static_cast<uint32_t>(corners) * static_cast<uint32_t>(frames);
    if (!CreateBakeBuffers(human, vertices) || !FillIndices(human, vertices))
        return false;
    void* data = nullptr;
    if (FAILED(human.m_pAnimationBuffer->Lock(0, 0, &data, 0)) || !data)
    {
        g_Console.Printf("CMS3DAnimatedModel::[Failed to lock instanced animation vertex buffer.]");
        return false;
    }
    HumanAnimationVertex* out = static_cast<HumanAnimationVertex*>(data);
    // Frame f goes at offset f * corners, the same start that CurrentStartIndex computes when
    // drawing.
    for (int32_t frame = 0; frame < frames; ++frame)
        BakeFrame(human, static_cast<float>(frame), out + static_cast<size_t>(frame) * corners);
    human.m_pAnimationBuffer->Unlock();
    // The frame counts are set only after a full bake, and the clock restarts at frame 0.
    human.m_NumFrames = frames;
    human.m_VerticesPerFrame = corners;
    human.m_AnimationTime = 0.0f;
    return true;
}

void ReleaseAnimatedHumanResources(int32_t slot)
{
    // An out-of-range slot is ignored without a message.
    if (slot < 0 || slot >= kMaxAnimatedHumans)
        return;
    AnimatedHumanSlot& human = g_AnimatedHumans[slot];
    human.m_Model.Clear();
    ReleaseResource(human.m_pInstanceBuffer[0]);
    ReleaseResource(human.m_pInstanceBuffer[1]);
    ReleaseResource(human.m_pAnimationBuffer);
    ReleaseResource(human.m_pIndexBuffer);
    // Zero counts and frames make the update and both draw paths skip the slot; the entity type
    // becomes -1.
    human.m_InstanceCount[0] = human.m_InstanceCount[1] = 0;
    human.m_NumFrames = 0;
    human.m_VerticesPerFrame = 0;
    human.m_EntityType = -1;
}

namespace
{
    // The humans of the slot's type among the render records, in record
    // order; set 1 takes those with a team.
    int32_t GatherInstances(const AnimatedHumanSlot& human, int32_t set, HumanInstance* out)
    {
        int32_t count = 0;
        for (const CEntityRenderRecord& record : g_EntityRenderRecords)
        {
            // Only crowd-human records count; a record with team 255 goes to set 0 and any other
            // team to set 1.
            if (record.m_nKind != kCrowdHumanRecordKind || (record.m_nTeam != 255) != (set == 1))
                continue;
            ModelOwner owner;
            // Records whose owner cannot be read, owners of another entity type and anything
            // beyond kMaxInstances are skipped without a message.
            if (!ReadModelOwner(record.m_nOwner, &owner) || owner.m_Type != human.m_EntityType ||
                count >= AnimatedHumanSlot::kMaxInstances)
                continue;
            out[count++] = MakeInstance(owner.m_vPosition, owner.m_Heading);
        }
        return count;
    }

    void AdvanceClock(int32_t slot, AnimatedHumanSlot& human, float frameTime)
    {
        // The held slot always shows the same frame and does not animate.
        if (slot == kAnimatedHumanHeldSlot)
        {
            human.m_AnimationTime = kAnimatedHumanHeldFrame;
            return;
        }
        human.m_AnimationTime += kAnimatedHumanClockRate * frameTime;
        // Reaching the frame count restarts at 0 without keeping the overshoot: with 30 frames,
        // 29.7 moving past 30 becomes 0, not the remainder.
        if (human.m_AnimationTime >= static_cast<float>(human.m_NumFrames))
            human.m_AnimationTime = 0.0f;
    }
}

void UpdateInstancedAnimationBuffer(int32_t slot, int32_t set, float frameTime)
{
    if (!ValidSlot(slot, "UpdateInstancedAnimationBuffer") || !ValidSet(set, "UpdateInstancedAnimationBuffer"))
        return;
    AnimatedHumanSlot& human = g_AnimatedHumans[slot];
    if (!human.m_pInstanceBuffer[set] || human.m_NumFrames <= 0)
        return;   // an empty slot: nothing to update
    // The clock advances even when no instance is found.
    AdvanceClock(slot, human, frameTime);
    const int32_t count = GatherInstances(human, set, human.m_Instances[set]);
    // The count is cleared before the lock, so an empty update or a failed lock draws nobody for
    // this set rather than the previous update's humans.
    human.m_InstanceCount[set] = 0;
    if (count == 0)
        return;
    void* data = nullptr;
    // Discard hands back a fresh buffer, so the whole instance list is rewritten each call.
    if (FAILED(human.m_pInstanceBuffer[set]->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data)
    {
        g_Console.Printf("CMS3DAnimatedModel::[Failed to lock instanced animation data buffer.]");
        return;
    }
    // The instances also stay in m_Instances, which the one-by-one draw path reads.
    memcpy(data, human.m_Instances[set], static_cast<size_t>(count) * sizeof(HumanInstance));
    human.m_pInstanceBuffer[set]->Unlock();
    human.m_InstanceCount[set] = count;
}

namespace
{
    void SetHumanEffectValues(ID3DXEffect* fx, const AnimatedHumanScene& scene, bool shadowPass)
    {
        // World is identity because the baked vertices are placed by the instance data or by
        // humanTransformMatrix instead.
        const D3DXMATRIX world = IdentityMatrix();
        // The shadow pass uses the shadow view-projection in place of the camera's.
        const D3DXMATRIX viewProjection = shadowPass ? scene.shadowViewProjection : scene.view * scene.projection;
        fx->SetMatrix("worldMatrix", &world);
        fx->SetMatrix("worldInverseTransposeMatrix", &world);
        fx->SetMatrix("worldViewProjectionMatrix", &viewProjection);
        fx->SetMatrix("viewMatrix", &scene.view);
        fx->SetMatrix("shadowMatrix", &scene.shadowViewProjection);
        const D3DXVECTOR4 eye(scene.cameraPosition.x, scene.cameraPosition.y, scene.cameraPosition.z, 1.0f);
        fx->SetVector("gWorldPos", &eye);
        fx->SetFloat("gTexCoordAnimation", 0.0f);
        fx->SetTexture("colorMapTexture", scene.colourMap);
        fx->SetTexture("ProjectedTexture", scene.fogOfWar);
    }

    // One technique over the draws the caller makes in each pass; false
    // (logged) when the effect refuses it.
    template <typename Draw> bool RunTechnique(ID3DXEffect* fx, const char* technique, Draw draw)
    {
        uint32_t passes = 0;
        if (FAILED(fx->SetTechnique(technique)) || FAILED(fx->Begin(&passes, 0)))
        {
            g_Console.Printf("CMS3DAnimatedModel::[Unable to use technique '%s']", technique);
            return false;
        }
        for (uint32_t p = 0; p < passes; ++p)
        {
            // A pass that fails to begin is skipped; End is called whenever Begin succeeded.
            if (FAILED(fx->BeginPass(p)))
                continue;
            draw();
            fx->EndPass();
        }
        fx->End();
        return true;
    }

    uint32_t CurrentStartIndex(const AnimatedHumanSlot& human)
    {
        // The clock is truncated to a whole frame and clamped into the baked range; time 7.8 with
        // 1200 corners per frame starts at index 8400.
        int32_t frame = static_cast<int32_t>(human.m_AnimationTime);
        frame = frame < 0 ? 0 : (frame >= human.m_NumFrames ? human.m_NumFrames - 1 : frame);
        return static_cast<uint32_t>(frame) * static_cast<uint32_t>(human.m_VerticesPerFrame);
    }

    IDirect3DVertexDeclaration9* InstancedDeclaration(IDirect3DDevice9* device, bool instanced = true)
    {
        IDirect3DVertexDeclaration9* declaration = nullptr;
        // A new declaration is made on each call; the caller releases it after drawing.
        if (FAILED(device->CreateVertexDeclaration(instanced ? kInstancedHumanElements : kSingleHumanElements,
                                                   &declaration)))
        {
            g_Console.Printf("CMS3DAnimatedModel::[Unable to create the instanced humans' vertex declaration]");
            return nullptr;
        }
        return declaration;
    }
}

void RenderInstancedAnimatedHumans(int32_t slot, int32_t set, bool shadowPass)
{
    if (!ValidSlot(slot, "RenderInstancedAnimatedHumans") || !ValidSet(set, "RenderInstancedAnimatedHumans"))
        return;
    AnimatedHumanSlot& human = g_AnimatedHumans[slot];
    const int32_t count = human.m_InstanceCount[set];
    IDirect3DDevice9* device = g_pD3DDevice;
    if (count <= 0 || !human.m_pAnimationBuffer || !human.m_pIndexBuffer || !device)
        return;   // nobody of this set to draw
    if (!pEntityEffect)
    {
        g_Console.Printf("CMS3DAnimatedModel::[No entity effect: instanced humans not drawn]");
        return;
    }
    IDirect3DVertexDeclaration9* declaration = InstancedDeclaration(device);
    if (!declaration)
        return;
    AnimatedHumanScene scene;
    // The scene is read on every draw, so the matrices and textures follow the current frame.
    g_AnimatedHumanServices.m_pfnReadScene(&scene);
    SetHumanEffectValues(pEntityEffect, scene, shadowPass);
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, human.m_pAnimationBuffer, 0, sizeof(HumanAnimationVertex));
    // Stream 0 repeats the indexed geometry count times, and stream 1 advances one instance record
    // per repeat.
    device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<uint32_t>(count));
    device->SetStreamSource(1, human.m_pInstanceBuffer[set], 0, sizeof(HumanInstance));
    device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
    device->SetIndices(human.m_pIndexBuffer);
    // The vertex range covers all frames while the primitive count is one frame's triangles, so
    // only the frame starting at start is drawn.
    const uint32_t vertices = static_cast<uint32_t>(human.m_NumFrames * human.m_VerticesPerFrame);
    const uint32_t start = CurrentStartIndex(human);
    RunTechnique(pEntityEffect, shadowPass ? "InstancedAnimatedHumansShadow" : "InstancedAnimatedHumans", [&] {
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices, start,
                                     static_cast<uint32_t>(human.m_VerticesPerFrame / 3));
    });
    // Frequencies go back to 1 and stream 1 is unbound so later non-instanced draws are neither
    // repeated nor fed instance data.
    device->SetStreamSourceFreq(0, 1);
    device->SetStreamSourceFreq(1, 1);
    device->SetStreamSource(1, nullptr, 0, 0);
    device->SetVertexDeclaration(nullptr);
    declaration->Release();
}

namespace
{
    D3DXMATRIX HumanTransform(const HumanInstance& instance)
    {
        // A rotation about y from the instance's four values plus its lifted position, matching
        // what MakeInstance stored.
        D3DXMATRIX m = IdentityMatrix();
        m(0, 0) = instance.rotation[0];
        m(0, 2) = instance.rotation[1];
        m(2, 0) = instance.rotation[2];
        m(2, 2) = instance.rotation[3];
        m(3, 0) = instance.position[0];
        m(3, 1) = instance.position[1];
        m(3, 2) = instance.position[2];
        return m;
    }

    void RenderSlotHumans(IDirect3DDevice9* device, AnimatedHumanSlot& human, const char* technique)
    {
        device->SetStreamSource(0, human.m_pAnimationBuffer, 0, sizeof(HumanAnimationVertex));
        device->SetIndices(human.m_pIndexBuffer);
        const uint32_t vertices = static_cast<uint32_t>(human.m_NumFrames * human.m_VerticesPerFrame);
        const uint32_t start = CurrentStartIndex(human);
        // Both sets are drawn with the counts and instances of the last update, all at the slot's
        // current frame.
        for (int set = 0; set < AnimatedHumanSlot::kInstanceSets; ++set)
            for (int32_t i = 0; i < human.m_InstanceCount[set]; ++i)
            {
                const D3DXMATRIX transform = HumanTransform(human.m_Instances[set][i]);
                // The transform is set before the technique begins, so each human's passes use its
                // own.
                pEntityEffect->SetMatrix("humanTransformMatrix", &transform);
                RunTechnique(pEntityEffect, technique, [&] {
                    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices, start,
                                                 static_cast<uint32_t>(human.m_VerticesPerFrame / 3));
                });
            }
    }
}

// Every human of every filled slot drawn on its own, for devices and passes
// where one instanced draw does not serve.
void RenderAnimatedHumans(bool shadowPass)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!device || !pEntityEffect)
        return;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    AnimatedHumanScene scene;
    for (AnimatedHumanSlot& human : g_AnimatedHumans)
    {
        // Slots without a baked buffer or with nobody in either set are skipped.
        if (!human.m_pAnimationBuffer || human.m_InstanceCount[0] + human.m_InstanceCount[1] == 0)
            continue;
        // The declaration, scene and effect values are set up once, at the first slot that has
        // humans; if none has, the device is left untouched.
        if (!declaration)
        {
            if (!(declaration = InstancedDeclaration(device, false)))
                return;
            g_AnimatedHumanServices.m_pfnReadScene(&scene);
            SetHumanEffectValues(pEntityEffect, scene, shadowPass);
            device->SetVertexDeclaration(declaration);
        }
        // The scene's low shader quality setting picks the cheaper technique.
        RenderSlotHumans(device, human, scene.lowShaderQuality ? "AnimatedHumanLow" : "AnimatedHuman");
    }
    if (!declaration)
        return;
    device->SetVertexDeclaration(nullptr);
    declaration->Release();
}

void FireHumanLaserShot(const D3DXVECTOR3& position)
{
    AnimatedHumanScene scene;
    g_AnimatedHumanServices.m_pfnReadScene(&scene);
    // Nothing happens while humans are disabled in the scene.
    if (!scene.humansEnabled)
        return;
    const D3DXVECTOR3 offset = position - scene.cameraPosition;
    // The sound plays only within the audible distance of the camera; the particle is added at any
    // distance.
    if (D3DXVec3Length(&offset) <= kHumanShotAudibleDistance)
        g_AnimatedHumanServices.m_pfnPlay3DCue(kShotCues[rand() % 3], position);
    g_AnimatedHumanServices.m_pfnAddShotParticle(position);
    // The light callback may be null, as it is in the default table.
    if (g_AnimatedHumanServices.m_pfnAddShotLight)
        g_AnimatedHumanServices.m_pfnAddShotLight(position);
}

CMS3DAnimatedModel g_AnimatedHumanModel;
// Each slot holds one loaded model, its baked buffers, its clock and its instance sets.
AnimatedHumanSlot  g_AnimatedHumans[kMaxAnimatedHumans];

// Without the game (the models' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit AnimatedHumanServices g_AnimatedHumanServices = {
    [](AnimatedHumanScene*) {}, [](const char*, const D3DXVECTOR3&) {}, [](const D3DXVECTOR3&) {}, nullptr,
};
