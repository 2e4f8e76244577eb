/*
 * Loads a MilkShape 3D model from a path or from bytes through CMS3DReader at extended depth into
 * a local MS3DFileData, and only after a successful read stores the path and copies the records in
 * with TakeFrom. A refused file therefore leaves the model as it was. TakeFrom merges vertex
 * extras into the vertices, counts each group's triangles, sets material alphas from transparency
 * and attaches comments by record index. The accessors report counts as signed 32-bit values and
 * hand out element pointers only for in-range indices.
 */
#include "engine/EngineLog.h"
#include "models/MS3DXModel.h"

#include "models/MS3DReader.h"

#include <cstring>

namespace
{
    template <typename T>
    int32_t Count(const std::vector<T>& items)
    {
        return static_cast<int32_t>(items.size());
    }

    // Sets *out only for an index in [0, count). With three groups, index 3 or -1 leaves the
    // caller's pointer untouched, so callers preset it, for example to nullptr.
    template <typename T>
    void Pick(std::vector<T>& items, int32_t index, T** out)
    {
        if (index >= 0 && index < Count(items))
            *out = &items[static_cast<size_t>(index)];
    }

    // Copies the characters without a terminating null, matching the comment fields.
    std::vector<char> TextOf(const std::string& text)
    {
        return std::vector<char>(text.begin(), text.end());
    }
}

CMS3DXModel::CMS3DXModel()
{
}

CMS3DXModel::~CMS3DXModel()
{
}

bool CMS3DXModel::LoadFile(const char* path)
{
    if (!path)
        return false;
    WriteLogLine("Loading MS3DX file '%s'...", path);
    // The path plus its terminator must fit m_Path, so a path of exactly 1024 characters is
    // refused. The log shows only its first 64 characters.
    if (strlen(path) >= sizeof(m_Path))
    {
        WriteLogLine("CMS3DXModel::[ERROR - model path too long: '%.64s...']", path);
        return false;
    }
    MS3DFileData file;
    // Reading into a local record means a failed read never touches the current arrays or path.
    if (!CMS3DReader::ReadFile(path, MS3DReadDepth::Extended, &file))
        return false;
    snprintf(m_Path, sizeof(m_Path), "%s", path);
    TakeFrom(file);
    return true;
}

bool CMS3DXModel::LoadMemory(const uint8_t* data, size_t size, const char* name)
{
    // The name becomes m_Path, so it has the same length limit as a file path.
    if (!name || strlen(name) >= sizeof(m_Path))
    {
        WriteLogLine("CMS3DXModel::[ERROR - model name missing or too long]");
        return false;
    }
    WriteLogLine("Loading MS3DX file '%s'...", name);
    MS3DFileData file;
    if (!CMS3DReader::ReadMemory(data, size, name, MS3DReadDepth::Extended, &file))
        return false;
    snprintf(m_Path, sizeof(m_Path), "%s", name);
    TakeFrom(file);
    return true;
}

// Every record as it stands in the file; a material's colours take its
// transparency as their alpha.
void CMS3DXModel::TakeFrom(const MS3DFileData& file)
{
    Clear();
    // Clear has just emptied the arrays, so resize builds fresh elements and never keeps a vertex
    // from a previous load.
    m_Vertices.resize(file.vertices.size());
    for (size_t i = 0; i < file.vertices.size(); ++i)
    {
        MS3DXVertex& v = m_Vertices[i];
        static_cast<MS3DVertex&>(v) = file.vertices[i];
        // Extras are used only when the file flags them and has one for this index; if the file
        // has fewer extras than vertices, the remaining vertices keep the values resize gave them.
        if (file.hasVertexExtras && i < file.vertexExtras.size())
        {
            const MS3DVertexExtra& extra = file.vertexExtras[i];
            memcpy(v.boneIndices, extra.boneIndices, sizeof(v.boneIndices));
            memcpy(v.weights, extra.weights, sizeof(v.weights));
            v.extra = extra.extra;
        }
    }
    m_Triangles = file.triangles;
    m_Groups.resize(file.groups.size());
    for (size_t i = 0; i < file.groups.size(); ++i)
    {
        const MS3DGroupRecord& in = file.groups[i];
        MS3DXGroup& out = m_Groups[i];
        out.flags = in.flags;
        memcpy(out.name, in.name, sizeof(out.name));
        out.numTriangles = static_cast<uint16_t>(in.triangleIndices.size());
        out.triangleIndices = in.triangleIndices;
        out.materialIndex = in.materialIndex;
    }
    m_Materials.resize(file.materials.size());
    for (size_t i = 0; i < file.materials.size(); ++i)
    {
        MS3DXMaterial& m = m_Materials[i];
        static_cast<MS3DMaterial&>(m) = file.materials[i];
        // Whatever alpha the file stored is replaced: a transparency of 0.5 gives all four colours
        // an alpha of 0.5.
        m.ambient[3] = m.diffuse[3] = m.specular[3] = m.emissive[3] = m.transparency;
    }
    m_AnimationFPS = file.animation.framesPerSecond;
    m_CurrentTime = file.animation.currentTime;
    m_TotalFrames = file.animation.totalFrames;
    m_Joints.resize(file.joints.size());
    for (size_t i = 0; i < file.joints.size(); ++i)
    {
        MS3DXJoint& j = m_Joints[i];
        static_cast<MS3DJointHeader&>(j) = file.joints[i];
        j.rotationKeys = file.joints[i].rotationKeys;
        j.positionKeys = file.joints[i].positionKeys;
    }
    // The reader has dropped comments of records that do not exist.
    for (const MS3DComment& c : file.groupComments)
        m_Groups[static_cast<size_t>(c.index)].comment = TextOf(c.text);
    for (const MS3DComment& c : file.materialComments)
        m_Materials[static_cast<size_t>(c.index)].comment = TextOf(c.text);
    for (const MS3DComment& c : file.jointComments)
        m_Joints[static_cast<size_t>(c.index)].comment = TextOf(c.text);
    // Without a model comment, m_Comment stays empty because Clear emptied it.
    if (file.hasModelComment)
        m_Comment = TextOf(file.modelComment);
}

void CMS3DXModel::Clear()
{
    m_Vertices.clear();
    m_Triangles.clear();
    m_Comment.clear();
    m_Groups.clear();
    m_Materials.clear();
    m_Joints.clear();
}

int32_t CMS3DXModel::GetNumGroups()
{
    return Count(m_Groups);
}

int32_t CMS3DXModel::GetNumMaterials()
{
    return Count(m_Materials);
}

int32_t CMS3DXModel::GetNumTriangles()
{
    return Count(m_Triangles);
}

int32_t CMS3DXModel::GetNumVertices()
{
    return Count(m_Vertices);
}

int32_t CMS3DXModel::GetNumJoints()
{
    return Count(m_Joints);
}

void CMS3DXModel::GetVertex(int32_t index, MS3DXVertex** ppVertex)
{
    Pick(m_Vertices, index, ppVertex);
}

void CMS3DXModel::GetTriangle(int32_t index, MS3DXTriangle** ppTriangle)
{
    Pick(m_Triangles, index, ppTriangle);
}

void CMS3DXModel::GetGroup(int32_t index, MS3DXGroup** ppGroup)
{
    Pick(m_Groups, index, ppGroup);
}

void CMS3DXModel::GetMaterial(int32_t index, MS3DXMaterial** ppMaterial)
{
    Pick(m_Materials, index, ppMaterial);
}

void CMS3DXModel::GetJoint(int32_t index, MS3DXJoint** ppJoint)
{
    Pick(m_Joints, index, ppJoint);
}

float CMS3DXModel::GetAnimationFPS()
{
    return m_AnimationFPS;
}

float CMS3DXModel::GetCurrentTime()
{
    return m_CurrentTime;
}

int32_t CMS3DXModel::GetTotalFrames()
{
    return m_TotalFrames;
}

// Returns the first joint whose name matches, so with duplicate names the lowest index wins.
int32_t CMS3DXModel::FindJoint(const char* name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_Joints.size(); ++i)
    {
        // strncmp compares at most kMS3DNameLength characters and stops at the stored name's
        // terminator. The strlen test refuses a query of kMS3DNameLength or more characters, which
        // could otherwise match on its prefix alone.
        if (strncmp(m_Joints[i].name, name, kMS3DNameLength) == 0 && strlen(name) < kMS3DNameLength)
            return static_cast<int32_t>(i);
    }
    return -1;
}
