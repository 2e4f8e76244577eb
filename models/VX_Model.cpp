/*
 * Loads a MilkShape 3D model into plain owned arrays, poses its joints on the CPU and copies
 * single groups into render-group vertex buffers. A load reads the file through CMS3DReader,
 * copies every record in FillFrom, then builds the rest pose in SetupJoints, which also moves
 * bound vertices and normals into joint space, and computes group bounds. Animation runs from the
 * model's own timer: AdvanceAnimation picks a time, wraps or clamps it against m_TotalTime, and
 * EvaluateJoint composes each joint's key rotation with its rest pose and its parent's current
 * pose. FreeArrays undoes a load, Destroy also frees the timer, and Init must come before any of
 * them.
 */
#include "engine/Console.h"
#include "engine/EngineLog.h"
#include "models/VX_Model.h"

#include "engine/Direct3D.h"
#include "engine/EngineCore.h"
#include "engine/VX_Timer.h"
#include "models/MS3DReader.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace
{
    void SetIdentity(D3DXMATRIX* m)
    {
        *m = D3DXMATRIX();
        // Only the diagonal is set here; every other element comes from the freshly constructed
        // matrix.
        for (int i = 0; i < 4; ++i)
            m->m[i][i] = 1.0f;
    }

    // a x b for affine operands: the first three columns of every row, the
    // fourth column 0, 0, 0, 1.
    D3DXMATRIX MultiplyAffine(const D3DXMATRIX& a, const D3DXMATRIX& b)
    {
        D3DXMATRIX out;
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                // Only rows and columns 0 to 2 of the rotation parts are combined, so b's fourth
                // column is never read.
                float sum = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
                // The fourth row also picks up b's translation: a translation row (1, 2, 3) times
                // a b with identity rotation and translation (10, 0, 0) gives (11, 2, 3).
                out.m[r][c] = r == 3 ? sum + b.m[3][c] : sum;
            }
        }
        // Of the fourth column only m[3][3] is written here.
        out.m[3][3] = 1.0f;
        return out;
    }

    // v x transpose(upper-left 3x3 of m): undoes the rotation of m.
    void RotateByTranspose(const D3DXMATRIX& m, const float in[3], float out[3])
    {
        // The input is copied first so in and out may be the same array, as
        // MoveVerticesToJointSpace passes them.
        float v[3] = { in[0], in[1], in[2] };
        for (int j = 0; j < 3; ++j)
            out[j] = v[0] * m.m[j][0] + v[1] * m.m[j][1] + v[2] * m.m[j][2];
    }

    char* CopyText(const char* text)
    {
        size_t length = strlen(text);
        // One extra byte holds the terminator; the copy belongs to the caller and is freed with
        // delete[] in FreeArrays.
        char* copy = new char[length + 1];
        memcpy(copy, text, length + 1);
        return copy;
    }

    // One channel as a 32-bit colour byte: 255 at 1 or above, 0 at 0 or below.
    uint32_t ColourByte(float channel)
    {
        if (channel >= 1.0f)
            return 255;
        if (channel <= 0.0f)
            return 0;
        // Values in between are rounded to nearest: 0.5 gives 127.5 + 0.5 = 128.
        return static_cast<uint32_t>(channel * 255.0f + 0.5f);
    }

    uint32_t ColourToArgb(const D3DXCOLOR& c)
    {
        // Alpha lands in the top byte, then red, green and blue: opaque pure red is 0xFFFF0000.
        return ColourByte(c.a) << 24 | ColourByte(c.r) << 16 | ColourByte(c.g) << 8 | ColourByte(c.b);
    }

    // The angles of a key track at time t (ms): the first key's before it,
    // the last key's after it, interpolated between. Of two keys at the same
    // time the later one is taken, so there is no division by zero.
    void InterpolateKeys(const ModelKeyframe* keys, int32_t count, double t, int32_t* found, float angles[3])
    {
        int32_t k = 0;
        // Stops at the first key not earlier than t, so keys must be sorted by time.
        while (k < count && keys[k].m_Time < t)
            ++k;
        *found = k;
        // Before the first key (k 0) or after the last (k count) the track holds that key's
        // angles.
        if (k == 0 || k == count)
        {
            memcpy(angles, keys[k == 0 ? 0 : count - 1].m_Parameter, sizeof(float) * 3);
            return;
        }
        const ModelKeyframe& before = keys[k - 1];
        const ModelKeyframe& after = keys[k];
        double span = static_cast<double>(after.m_Time) - before.m_Time;
        // Keys at 0 ms and 100 ms with angles 0 and 1: t 25 gives k 1, f 0.25, angle 0.25; t 100
        // gives f 1, the second key exactly.
        double f = span > 0.0 ? (t - before.m_Time) / span : 1.0;
        for (int i = 0; i < 3; ++i)
            angles[i] = static_cast<float>(before.m_Parameter[i] + (after.m_Parameter[i] - before.m_Parameter[i]) * f);
    }

    ModelKeyframe* CopyKeys(const std::vector<MS3DKeyframe>& keys, int32_t joint)
    {
        // A joint without keys of this kind keeps a null array; EvaluateJoint checks the count,
        // not the pointer.
        if (keys.empty())
            return nullptr;
        ModelKeyframe* out = new ModelKeyframe[keys.size()];
        for (size_t k = 0; k < keys.size(); ++k)
        {
            out[k].m_JointIndex = joint;
            // The file stores seconds; the model keeps milliseconds, so 0.5 becomes 500.
            out[k].m_Time = keys[k].time * 1000.0f;
            memcpy(out[k].m_Parameter, keys[k].value, sizeof(out[k].m_Parameter));
        }
        return out;
    }
}

ModelJoint::ModelJoint()
    : m_LocalRotation{}, m_LocalTranslation{}, m_NumRotationKeyframes(0),
      m_NumTranslationKeyframes(0), m_pTranslationKeyframes(nullptr),
      m_pRotationKeyframes(nullptr), m_CurrentTranslationKeyframe(0),
      m_CurrentRotationKeyframe(0), m_Parent(-1), m_Name{}, m_Offset{}
{
    // Identities matter: SetupJoints reads a parent's m_Absolute before it may have been built.
    SetIdentity(&m_Absolute);
    SetIdentity(&m_Relative);
    SetIdentity(&m_Final);
}

// ---------------------------------------------------------------------------
// Construction and loading

void CModel::Init()
{
    // Init assigns without freeing, so it is meant for a model that holds nothing yet.
    m_NumGroups = m_NumMaterials = m_NumTriangles = m_NumVertices = m_NumJoints = 0;
    m_pGroups = nullptr;
    m_pMaterials = nullptr;
    m_pTriangles = nullptr;
    m_pVertices = nullptr;
    m_pJoints = nullptr;
    m_TotalTime = 0.0;
    // The timer is owned by the model and released only in Destroy.
    m_pTimer = CreateWin32Timer();
    m_Looping = true;
    // With no joints yet this only resets the timer.
    ResetAnimation();
}

bool CModel::LoadMS3DFile(const char* path)
{
    MS3DFileData file;
    // A refused file or a failed fill both go to the same cleanup, leaving the model with no
    // groups and no joints.
    if (!CMS3DReader::ReadFile(path, MS3DReadDepth::Basic, &file) || !FillFrom(file))
    {
        FreeArrays();
        g_Console.Printf("CModel::[ERROR Loading model data for '%s'!!]", path);
        return false;
    }
    return true;
}

bool CModel::LoadMS3DMemory(const uint8_t* data, size_t size, const char* name)
{
    MS3DFileData file;
    if (!CMS3DReader::ReadMemory(data, size, name, MS3DReadDepth::Basic, &file) || !FillFrom(file))
    {
        FreeArrays();
        g_Console.Printf("CModel::[ERROR Loading model data for '%s'!!]", name);
        return false;
    }
    return true;
}

// The reader has checked every index; a refused file never gets here, so a
// model is either filled whole or left empty.
bool CModel::FillFrom(const MS3DFileData& file)
{
    // Any earlier load is released first, so loading again replaces the model.
    FreeArrays();
    m_NumVertices = static_cast<int32_t>(file.vertices.size());
    m_pVertices = m_NumVertices ? new ModelVertex[m_NumVertices] : nullptr;
    for (int32_t i = 0; i < m_NumVertices; ++i)
    {
        m_pVertices[i].m_BoneId = file.vertices[i].boneIndex;
        memcpy(m_pVertices[i].m_Location, file.vertices[i].position, sizeof(float) * 3);
    }
    m_NumTriangles = static_cast<int32_t>(file.triangles.size());
    m_pTriangles = m_NumTriangles ? new ModelTriangle[m_NumTriangles] : nullptr;
    for (int32_t i = 0; i < m_NumTriangles; ++i)
    {
        const MS3DTriangle& in = file.triangles[i];
        ModelTriangle& out = m_pTriangles[i];
        memcpy(out.m_VertexNormals, in.normals, sizeof(out.m_VertexNormals));
        memcpy(out.m_S, in.u, sizeof(out.m_S));
        memcpy(out.m_T, in.v, sizeof(out.m_T));
        for (int c = 0; c < 3; ++c)
            out.m_VertexIndices[c] = in.vertexIndices[c];
    }
    m_NumGroups = static_cast<int32_t>(file.groups.size());
    // The trailing () zero-initialises the groups, so bounds and names start at zero before being
    // written.
    m_pGroups = m_NumGroups ? new ModelGroup[m_NumGroups]() : nullptr;
    for (int32_t i = 0; i < m_NumGroups; ++i)
    {
        const MS3DGroupRecord& in = file.groups[i];
        ModelGroup& out = m_pGroups[i];
        out.m_MaterialIndex = in.materialIndex;
        out.m_NumTriangles = static_cast<int32_t>(in.triangleIndices.size());
        out.m_pTriangleIndices = out.m_NumTriangles ? new int32_t[out.m_NumTriangles] : nullptr;
        for (int32_t t = 0; t < out.m_NumTriangles; ++t)
            out.m_pTriangleIndices[t] = in.triangleIndices[t];
        memcpy(out.m_Name, in.name, sizeof(out.m_Name));
    }
    m_NumMaterials = static_cast<int32_t>(file.materials.size());
    m_pMaterials = m_NumMaterials ? new ModelMaterial[m_NumMaterials] : nullptr;
    for (int32_t i = 0; i < m_NumMaterials; ++i)
    {
        const MS3DMaterial& in = file.materials[i];
        ModelMaterial& out = m_pMaterials[i];
        memcpy(out.m_Ambient, in.ambient, sizeof(out.m_Ambient));
        memcpy(out.m_Diffuse, in.diffuse, sizeof(out.m_Diffuse));
        memcpy(out.m_Specular, in.specular, sizeof(out.m_Specular));
        memcpy(out.m_Emissive, in.emissive, sizeof(out.m_Emissive));
        out.m_Shininess = in.shininess;
        // Each string gets its own heap copy so the model outlives the reader's data.
        out.m_pTextureFilename = CopyText(in.texture);
        out.m_pName = CopyText(in.name);
        // Texture ids are assigned later by the model's owner.
        out.m_Texture = -1;
    }
    // A frame rate of 0 or less would make the length infinite or negative:
    // such a model has no animation.
    const MS3DAnimationSettings& animation = file.animation;
    // 30 frames at 24 frames per second give 30 × 1000 / 24 = 1250 ms.
    m_TotalTime = animation.framesPerSecond > 0.0f
                      ? static_cast<double>(animation.totalFrames) * 1000.0 / animation.framesPerSecond
                      : 0.0;
    // This catches NaN, a negative frame count and an infinite result alike.
    if (!(m_TotalTime >= 0.0) || std::isinf(m_TotalTime))
        m_TotalTime = 0.0;
    m_NumJoints = static_cast<int32_t>(file.joints.size());
    m_pJoints = m_NumJoints ? new ModelJoint[m_NumJoints] : nullptr;
    for (int32_t i = 0; i < m_NumJoints; ++i)
    {
        const MS3DJointRecord& in = file.joints[i];
        ModelJoint& out = m_pJoints[i];
        memcpy(out.m_LocalRotation, in.rotation, sizeof(out.m_LocalRotation));
        memcpy(out.m_LocalTranslation, in.position, sizeof(out.m_LocalTranslation));
        for (int c = 0; c < kModelNameLength; ++c)
            out.m_Name[c] = static_cast<char>(tolower(static_cast<unsigned char>(in.name[c])));
        out.m_Parent = in.parentIndex;
        out.m_NumRotationKeyframes = static_cast<int32_t>(in.rotationKeys.size());
        out.m_NumTranslationKeyframes = static_cast<int32_t>(in.positionKeys.size());
        // Every key carries its joint's index i.
        out.m_pRotationKeyframes = CopyKeys(in.rotationKeys, i);
        out.m_pTranslationKeyframes = CopyKeys(in.positionKeys, i);
    }
    // Bounds come after SetupJoints, so they are measured on vertices already moved into joint
    // space.
    SetupJoints();
    ComputeGroupBounds();
    return true;
}

void CModel::SetupJoints()
{
    for (int32_t i = 0; i < m_NumJoints; ++i)
    {
        ModelJoint& joint = m_pJoints[i];
        SetIdentity(&joint.m_Relative);
        // The rest rotation fills the upper-left 3x3; the translation follows in the fourth row.
        SetMatrixRotationXYZ(&joint.m_Relative, joint.m_LocalRotation[0], joint.m_LocalRotation[1],
                             joint.m_LocalRotation[2]);
        for (int c = 0; c < 3; ++c)
            joint.m_Relative.m[3][c] = joint.m_LocalTranslation[c];
        // A parent later in the array has not been built yet and still
        // holds its identity.
        joint.m_Absolute = joint.m_Parent < 0 ? joint.m_Relative
                                              : MultiplyAffine(joint.m_Relative, m_pJoints[joint.m_Parent].m_Absolute);
    }
    // Each call also moves vertices and normals again; FillFrom calls it once after filling.
    MoveVerticesToJointSpace();
}

// Bound vertices and the normals of their corners go into their joint's rest
// space, where the animation's joint matrices expect them.
void CModel::MoveVerticesToJointSpace()
{
    for (int32_t i = 0; i < m_NumVertices; ++i)
    {
        ModelVertex& v = m_pVertices[i];
        // Unbound vertices (bone -1) and out-of-range bones stay in model space.
        if (v.m_BoneId < 0 || v.m_BoneId >= m_NumJoints)
            continue;
        const D3DXMATRIX& absolute = m_pJoints[v.m_BoneId].m_Absolute;
        float p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = v.m_Location[c] - absolute.m[3][c];
        RotateByTranspose(absolute, p, v.m_Location);
    }
    for (int32_t t = 0; t < m_NumTriangles; ++t)
    {
        ModelTriangle& triangle = m_pTriangles[t];
        for (int c = 0; c < 3; ++c)
        {
            // A corner's normal follows the joint of its vertex; each triangle's copy of the
            // normal is rotated separately.
            int32_t bone = m_pVertices[triangle.m_VertexIndices[c]].m_BoneId;
            if (bone >= 0 && bone < m_NumJoints)
                RotateByTranspose(m_pJoints[bone].m_Absolute, triangle.m_VertexNormals[c],
                                  triangle.m_VertexNormals[c]);
        }
    }
}

// Every box starts at the origin, so it always holds it.
void CModel::ComputeGroupBounds()
{
    for (int32_t g = 0; g < m_NumGroups; ++g)
    {
        ModelGroup& group = m_pGroups[g];
        // Both corners start at the origin, so a group lying wholly at x from 2 to 5 gets MinX 0,
        // MaxX 5 and centre x 2.5.
        float low[3] = {}, high[3] = {};
        for (int32_t t = 0; t < group.m_NumTriangles; ++t)
        {
            // Triangle and vertex indices are used unchecked; they come from the reader.
            const ModelTriangle& triangle = m_pTriangles[group.m_pTriangleIndices[t]];
            for (int32_t index : triangle.m_VertexIndices)
            {
                const float* p = m_pVertices[index].m_Location;
                for (int c = 0; c < 3; ++c)
                {
                    low[c] = p[c] < low[c] ? p[c] : low[c];
                    high[c] = p[c] > high[c] ? p[c] : high[c];
                }
            }
        }
        group.m_MinX = low[0];
        group.m_MaxX = high[0];
        group.m_MinY = low[1];
        group.m_MaxY = high[1];
        group.m_MinZ = low[2];
        group.m_MaxZ = high[2];
        for (int c = 0; c < 3; ++c)
            group.m_Centre[c] = (low[c] + high[c]) * 0.5f;
    }
}

// ---------------------------------------------------------------------------
// Animation

void CModel::ResetAnimation()
{
    for (int32_t i = 0; i < m_NumJoints; ++i)
    {
        m_pJoints[i].m_CurrentRotationKeyframe = 0;
        m_pJoints[i].m_CurrentTranslationKeyframe = 0;
        // m_Final returns to the rest pose, so a model shows its bind pose until the next
        // evaluation.
        m_pJoints[i].m_Final = m_pJoints[i].m_Absolute;
    }
    if (m_pTimer)
        m_pTimer->Reset();
}

void CModel::AdvanceAnimation()
{
    double t = m_pTimer ? m_pTimer->GetTime() : 0.0;
    // With a length of 1250 ms and a timer at 1300 ms, a looping model restarts at 0 rather than
    // 50; a model with length 0 resets on every call once any time has passed.
    if (t > m_TotalTime)
    {
        if (m_Looping)
        {
            ResetAnimation();
            t = 0.0;
        }
        else
        {
            // A non-looping model holds its last pose.
            t = m_TotalTime;
        }
    }
    // Joints are evaluated in array order, so a parent's m_Final is this call's only when its
    // index is lower than its child's.
    for (int32_t i = 0; i < m_NumJoints; ++i)
        EvaluateJoint(i, t);
}

// Only rotation keys move a joint; a joint with translation keys alone keeps
// its rest pose relative to its parent.
void CModel::EvaluateJoint(int32_t index, double time)
{
    ModelJoint& joint = m_pJoints[index];
    if (joint.m_NumRotationKeyframes == 0 && joint.m_NumTranslationKeyframes == 0)
    {
        // A joint with no keys at all simply takes its rest pose.
        joint.m_Final = joint.m_Absolute;
        return;
    }
    D3DXMATRIX key;
    SetIdentity(&key);
    if (joint.m_NumRotationKeyframes > 0)
    {
        float angles[3];
        InterpolateKeys(joint.m_pRotationKeyframes, joint.m_NumRotationKeyframes, time,
                        &joint.m_CurrentRotationKeyframe, angles);
        SetMatrixRotationXYZ(&key, angles[0], angles[1], angles[2]);
    }
    // The key rotation is applied in the joint's own frame before its rest pose relative to the
    // parent.
    D3DXMATRIX relativeFinal = MultiplyAffine(key, joint.m_Relative);
    joint.m_Final = joint.m_Parent < 0 ? relativeFinal : MultiplyAffine(relativeFinal, m_pJoints[joint.m_Parent].m_Final);
}

// ---------------------------------------------------------------------------
// Queries

int32_t CModel::GetJointIndexByName(const char* name)
{
    if (!name)
        return kJointNotFound;
    for (int32_t i = 0; i < m_NumJoints; ++i)
    {
        // The length check keeps a query of 32 or more characters from matching on its first 32
        // alone.
        if (strncmp(m_pJoints[i].m_Name, name, kModelNameLength) == 0 && strlen(name) < kModelNameLength)
            return i;
    }
    return kJointNotFound;
}

void CModel::DumpJoints()
{
    for (int32_t i = 0; i < m_NumJoints; ++i)
    {
        const ModelJoint& joint = m_pJoints[i];
        // One log line per joint: rest translation, name and translation key count.
        WriteLogLine("%f %f %f '%s' %d", joint.m_LocalTranslation[0], joint.m_LocalTranslation[1],
                              joint.m_LocalTranslation[2], joint.m_Name, joint.m_NumTranslationKeyframes);
    }
}

// ---------------------------------------------------------------------------
// Release

void CModel::FreeArrays()
{
    // Nested arrays are freed first, while the counts still say how many elements own them.
    for (int32_t i = 0; i < m_NumGroups; ++i)
        delete[] m_pGroups[i].m_pTriangleIndices;
    delete[] m_pGroups;
    for (int32_t i = 0; i < m_NumMaterials; ++i)
    {
        delete[] m_pMaterials[i].m_pTextureFilename;
        delete[] m_pMaterials[i].m_pName;
    }
    delete[] m_pMaterials;
    delete[] m_pTriangles;
    delete[] m_pVertices;
    for (int32_t i = 0; i < m_NumJoints; ++i)
    {
        delete[] m_pJoints[i].m_pRotationKeyframes;
        delete[] m_pJoints[i].m_pTranslationKeyframes;
    }
    delete[] m_pJoints;
    // Counts and pointers are zeroed so a second call frees nothing twice; the timer is kept.
    m_NumGroups = m_NumMaterials = m_NumTriangles = m_NumVertices = m_NumJoints = 0;
    m_pGroups = nullptr;
    m_pMaterials = nullptr;
    m_pTriangles = nullptr;
    m_pVertices = nullptr;
    m_pJoints = nullptr;
    m_TotalTime = 0.0;
}

void CModel::Destroy()
{
    FreeArrays();
    // After this the model has no timer; Init must run before it is used again.
    delete m_pTimer;
    m_pTimer = nullptr;
}

// ---------------------------------------------------------------------------
// Render groups

namespace
{
    // The 52-byte render-group vertex, written field by field.
    void WriteVertex(uint8_t* out, const float position[3], const float normal[3], uint32_t colour, float u, float v)
    {
        // The same texture coordinates fill three coordinate sets: 12 bytes position, 12 normal, 4
        // colour and 24 for the sets make the 52 bytes.
        const float uv[6] = { u, v, u, v, u, v };
        memcpy(out, position, 12);
        memcpy(out + 12, normal, 12);
        memcpy(out + 24, &colour, 4);
        memcpy(out + 28, uv, sizeof(uv));
    }

    void TransformCorner(const D3DXMATRIX& m, const float in[3], float out[3])
    {
        // Only the upper-left 3x3 is applied, so a translation in the matrix has no effect here.
        for (int c = 0; c < 3; ++c)
            out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c];
    }
}

void AddToRenderGroup(int32_t renderGroup, CModel* pModel, float x, float y, float z,
                      float scaleX, float scaleY, float scaleZ, int32_t group,
                      const D3DXMATRIX& matrix, const D3DXCOLOR& colour)
{
    // Each refusal logs and returns before the vertex buffer is touched.
    if (renderGroup < 0 || renderGroup >= kMaxRenderGroups)
    {
        g_Console.Printf("ERROR - Render group out of bounds...");
        return;
    }
    if (!pModel || group < 0 || group >= pModel->m_NumGroups)
    {
        g_Console.Printf("ERROR - Model group %d out of bounds in AddToRenderGroup()!", group);
        return;
    }
    RenderGroup& target = g_pEngineCore->m_RenderGroups[renderGroup];
    // The whole model's triangle count is added, and before the space check, so the tally grows
    // even when nothing is written.
    target.m_SubmittedVertices += 3 * pModel->m_NumTriangles;
    const ModelGroup& source = pModel->m_pGroups[group];
    const int32_t count = 3 * source.m_NumTriangles;
    // Ten vertices of margin are kept: with 100 vertices used and a group of 20 triangles (60
    // vertices), the buffer must hold more than 170.
    if (!(target.m_NumVertices + count + 10 < target.m_MaxVertices))
    {
        g_Console.Printf("Not enough space in the VB!");
        return;
    }
    // Which of the render group's buffers is written is chosen by the global slot.
    IDirect3DVertexBuffer9* buffer = target.m_pVertexBuffers[g_RenderGroupBufferSlot];
    if (!buffer)
    {
        g_Console.Printf("NULL VB in AddToRenderGroup()!");
        return;
    }
    if (!g_pD3DDevice)
        return;
    void* locked = nullptr;
    // The lock covers exactly the new vertices, starting after those already in the buffer.
    buffer->Lock(static_cast<uint32_t>(target.m_NumVertices) * kRenderGroupVertexStride,
                 static_cast<uint32_t>(count) * kRenderGroupVertexStride, &locked, 0);
    if (!locked)
        return;
    uint8_t* out = static_cast<uint8_t*>(locked);
    const uint32_t argb = ColourToArgb(colour);
    // Groups whose name begins with "_" are never drawn this way.
    if (source.m_Name[0] != '_')
    {
        // Vertices are written in triangle order, three per triangle, with no index buffer.
        for (int32_t t = 0; t < source.m_NumTriangles; ++t)
        {
            const ModelTriangle& triangle = pModel->m_pTriangles[source.m_pTriangleIndices[t]];
            for (int c = 0; c < 3; ++c)
            {
                float r[3], position[3], normal[3];
                TransformCorner(matrix, pModel->m_pVertices[triangle.m_VertexIndices[c]].m_Location, r);
                // Scale and offset act after the matrix, so the matrix turns the model about its
                // own origin.
                position[0] = r[0] * scaleX + x;
                position[1] = r[1] * scaleY + y;
                position[2] = -(r[2] * scaleZ) + z;   // the model's z axis is mirrored
                TransformCorner(matrix, triangle.m_VertexNormals[c], normal);
                WriteVertex(out, position, normal, argb, triangle.m_S[c], triangle.m_T[c]);
                out += kRenderGroupVertexStride;
            }
            // The count grows per triangle, matching the lock's size for a whole group.
            target.m_NumVertices += 3;
        }
    }
    // A group named with a leading underscore still locks and unlocks the buffer but adds no
    // vertices.
    buffer->Unlock();
}

void SetMatrixRotationXYZ(D3DXMATRIX* pMatrix, float x, float y, float z)
{
    const float sx = sinf(x), cx = cosf(x);
    const float sy = sinf(y), cy = cosf(y);
    const float sz = sinf(z), cz = cosf(z);
    // RotationX(x) x RotationY(y) x RotationZ(z), row vectors.
    const float rx[3][3] = { { 1, 0, 0 }, { 0, cx, sx }, { 0, -sx, cx } };
    // Each matrix is written for row vectors, the way the joint matrices are combined.
    const float ry[3][3] = { { cy, 0, -sy }, { 0, 1, 0 }, { sy, 0, cy } };
    const float rz[3][3] = { { cz, sz, 0 }, { -sz, cz, 0 }, { 0, 0, 1 } };
    float xy[3][3];
    // Rotations about x and y are combined first, then the result is multiplied by the rotation
    // about z.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            xy[r][c] = rx[r][0] * ry[0][c] + rx[r][1] * ry[1][c] + rx[r][2] * ry[2][c];
    // For x 0, y 0 and z π/2 the first row becomes (0, 1, 0), so the x axis turns onto y.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            pMatrix->m[r][c] = xy[r][0] * rz[0][c] + xy[r][1] * rz[1][c] + xy[r][2] * rz[2][c];
}
