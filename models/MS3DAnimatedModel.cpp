#include "models/MS3DAnimatedModel.h"

#include "models/MS3DReader.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstring>

namespace
{
    const float kDefaultFramesPerSecond = 24.0f;
    const int32_t kDefaultTotalFrames = 30;
    const float kDefaultCurrentTime = 1.0f;

    // A joint matrix is kept as three rows of a column-vector transform:
    // rotation in the first three columns, translation in the fourth. The
    // arithmetic is done on D3DX row-vector matrices, the transpose.
    void StoreRows(const D3DXMATRIX& m, float rows[3][4])
    {
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                rows[r][c] = m(c, r);
            rows[r][3] = m(3, r);
        }
    }

    D3DXMATRIX LoadRows(const float rows[3][4])
    {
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
        if (keys.empty())
            return D3DXVECTOR3(0, 0, 0);
        if (time <= keys.front().time)
            return Vector(keys.front().value);
        for (size_t k = 1; k < keys.size(); ++k)
        {
            if (time > keys[k].time)
                continue;
            float span = keys[k].time - keys[k - 1].time;
            float s = span > 0.0f ? (time - keys[k - 1].time) / span : 1.0f;
            D3DXVECTOR3 p0 = Vector(keys[k - 1].value), p1 = Vector(keys[k].value);
            D3DXVECTOR3 t0(0, 0, 0), t1(0, 0, 0);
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
        static const float kZero[3] = { 0, 0, 0 };
        D3DXMATRIX m = EulerMatrix(angles, kZero);
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &m);
        return q;
    }

    D3DXQUATERNION InterpolateRotation(const std::vector<MS3DKeyframe>& keys, float time)
    {
        if (keys.empty())
            return D3DXQUATERNION(0, 0, 0, 1);
        if (time <= keys.front().time)
            return EulerQuaternion(keys.front().value);
        for (size_t k = 1; k < keys.size(); ++k)
        {
            if (time > keys[k].time)
                continue;
            float span = keys[k].time - keys[k - 1].time;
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
        if (resource)
        {
            resource->Release();
            resource = nullptr;
        }
    }
}

CMS3DAnimatedModel::CMS3DAnimatedModel()
{
    Clear();
}

CMS3DAnimatedModel::~CMS3DAnimatedModel()
{
}

void CMS3DAnimatedModel::Clear()
{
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
    Clear();
    MS3DFileData file;
    if (!path || !CMS3DReader::ReadFile(path, MS3DReadDepth::All, &file))
        return false;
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
        static_cast<MS3DVertex&>(v) = file.vertices[i];
        v.boneIndices[0] = v.boneIndices[1] = v.boneIndices[2] = -1;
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
        for (MS3DKeyframe& k : joint.rotationKeys)
            k.time *= m_AnimationFPS;   // frames from here on
        for (MS3DKeyframe& k : joint.positionKeys)
            k.time *= m_AnimationFPS;
        if (file.hasJointExtras && i < file.jointExtras.size())
            memcpy(joint.colour, file.jointExtras[i].colour, sizeof joint.colour);
    }
    for (const MS3DComment& c : file.jointComments)
        m_Joints[static_cast<size_t>(c.index)].comment.assign(c.text.begin(), c.text.end());
    if (file.hasModelComment)
        m_Comment.assign(file.modelComment.begin(), file.modelComment.end());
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
        joint.parentIndex = -1;
        for (size_t p = 0; p < m_Joints.size() && joint.parentName[0]; ++p)
            if (strncmp(m_Joints[p].name, joint.parentName, kMS3DNameLength) == 0)
            {
                joint.parentIndex = static_cast<int32_t>(p);
                break;
            }
        D3DXMATRIX local = EulerMatrix(joint.rotation, joint.position);
        D3DXMATRIX global = local;
        if (joint.parentIndex >= 0 && static_cast<size_t>(joint.parentIndex) < i)
            global = local * LoadRows(m_Joints[joint.parentIndex].restGlobal);
        StoreRows(local, joint.restLocal);
        StoreRows(global, joint.restGlobal);
        StoreRows(local, joint.currentLocal);
        StoreRows(global, joint.currentGlobal);

        const size_t n = joint.positionKeys.size();
        joint.positionTangents.assign(n, KeyTangent{});
        if (n <= 2)
            continue;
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
    if (jointIndex < 0 || static_cast<size_t>(jointIndex) >= m_Joints.size())
        return;
    Joint& joint = m_Joints[jointIndex];
    D3DXMATRIX local = LoadRows(joint.restLocal);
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
    if (pVertex->boneIndex < 0 || m_CurrentTime < 0.0f || m_Joints.empty())
        return value;
    const int joints[4] = { pVertex->boneIndex, pVertex->boneIndices[0], pVertex->boneIndices[1],
                            pVertex->boneIndices[2] };
    int weights[4] = { pVertex->weights[0], pVertex->weights[1], pVertex->weights[2], 0 };
    if (weights[0] == 0 && weights[1] == 0 && weights[2] == 0)
        weights[0] = 100;
    else
        weights[3] = 100 - weights[0] - weights[1] - weights[2];
    D3DXVECTOR3 sum(0, 0, 0);
    for (int i = 0; i < 4; ++i)
    {
        if (weights[i] <= 0 || joints[i] < 0 || static_cast<size_t>(joints[i]) >= m_Joints.size())
            continue;
        const Joint& joint = m_Joints[joints[i]];
        D3DXMATRIX rest = LoadRows(joint.restGlobal), current = LoadRows(joint.currentGlobal), inverse;
        D3DXVECTOR3 moved = value;
        if (isPoint)
            moved -= D3DXVECTOR3(rest(3, 0), rest(3, 1), rest(3, 2));
        rest(3, 0) = rest(3, 1) = rest(3, 2) = 0.0f;
        D3DXMatrixTranspose(&inverse, &rest);   // a rotation's inverse
        D3DXVECTOR3 unrotated, posed;
        D3DXVec3TransformNormal(&unrotated, &moved, &inverse);
        if (isPoint)
            D3DXVec3TransformCoord(&posed, &unrotated, &current);
        else
            D3DXVec3TransformNormal(&posed, &unrotated, &current);
        sum += posed * (weights[i] / 100.0f);
    }
    return sum;
}

void ReleaseAnimatedHumanResources(int32_t slot)
{
    if (slot < 0 || slot >= kMaxAnimatedHumans)
        return;
    AnimatedHumanSlot& human = g_AnimatedHumans[slot];
    human.m_Model.Clear();
    ReleaseResource(human.m_pInstanceBuffer[0]);
    ReleaseResource(human.m_pInstanceBuffer[1]);
    ReleaseResource(human.m_pAnimationBuffer);
    ReleaseResource(human.m_pIndexBuffer);
}

// Nothing in the game fills the instanced human slots, so nothing is drawn
// or updated from them; these entries keep the facility's interface.
void UpdateInstancedAnimationBuffer(int32_t /*slot*/, int32_t /*set*/, float /*frameTime*/)
{
}

void RenderInstancedAnimatedHumans(int32_t /*slot*/, int32_t /*set*/, bool /*shadowPass*/)
{
}

void RenderAnimatedHumans(bool /*shadowPass*/)
{
}

void FireHumanLaserShot(const D3DXVECTOR3& /*position*/)
{
}
