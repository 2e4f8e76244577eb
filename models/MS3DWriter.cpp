/*
 * Builds MilkShape 3D files in two stages. First, helper methods append vertices, triangles,
 * groups, materials, joints and keys to an MS3DFileData. Then WriteMemory turns the record into
 * bytes in the same section order the reader follows, writing every number low byte first. Fixed
 * sections are written from the vectors' sizes. Optional blocks are written up to the last one the
 * record flags, with filler for any earlier block it lacks, because each block's place depends on
 * those before it. Shape helpers each create one group and return its index, and they keep each
 * group's triangle list in step with the triangles they add.
 */
#include "engine/EngineLog.h"
#include "models/MS3DWriter.h"

#include "platform/system/Paths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // Appends to the caller's vector and never clears it; WriteMemory clears it first.
    class Output
    {
    public:
        explicit Output(std::vector<uint8_t>* out) : m_Out(out) {}

        void Bytes(const void* data, size_t size)
        {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            m_Out->insert(m_Out->end(), p, p + size);
        }
        void U8(uint8_t v) { m_Out->push_back(v); }
        // Low byte first: 0x1234 goes out as 0x34 then 0x12.
        void U16(uint16_t v)
        {
            U8(static_cast<uint8_t>(v));
            U8(static_cast<uint8_t>(v >> 8));
        }
        // Low half first, so U32(0x11223344) writes the bytes 44 33 22 11.
        void U32(uint32_t v)
        {
            U16(static_cast<uint16_t>(v));
            U16(static_cast<uint16_t>(v >> 16));
        }
        void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
        // Copies the float's bit pattern so it goes out unchanged as a 32-bit value.
        void F32(float v)
        {
            uint32_t bits;
            memcpy(&bits, &v, sizeof(bits));
            U32(bits);
        }
        void Floats(const float* v, int count)
        {
            for (int i = 0; i < count; ++i)
                F32(v[i]);
        }

    private:
        std::vector<uint8_t>* m_Out;
    };

    // Keys are written in stored order with no count; the counts go in the joint's header.
    void WriteKeys(Output& out, const std::vector<MS3DKeyframe>& keys)
    {
        for (const MS3DKeyframe& key : keys)
        {
            out.F32(key.time);
            out.Floats(key.value, 3);
        }
    }

    void WriteComments(Output& out, const std::vector<MS3DComment>& comments)
    {
        // A signed 32-bit count, then each comment as index, length and raw bytes with no
        // terminator, the layout CommentBlock and Text read back.
        out.S32(static_cast<int32_t>(comments.size()));
        for (const MS3DComment& comment : comments)
        {
            out.S32(comment.index);
            out.S32(static_cast<int32_t>(comment.text.size()));
            out.Bytes(comment.text.data(), comment.text.size());
        }
    }

    void WriteSections(Output& out, const MS3DFileData& file)
    {
        // Counts are taken from vector sizes and written as 16-bit values.
        out.Bytes(kMS3DIdentifier, kMS3DIdentifierLength);
        out.S32(file.version);
        out.U16(static_cast<uint16_t>(file.vertices.size()));
        for (const MS3DVertex& v : file.vertices)
        {
            out.U8(v.flags);
            out.Floats(v.position, 3);
            // Casting the signed index to a byte keeps its bit pattern, so -1 becomes 0xFF.
            out.U8(static_cast<uint8_t>(v.boneIndex));
            out.U8(v.referenceCount);
        }
        out.U16(static_cast<uint16_t>(file.triangles.size()));
        for (const MS3DTriangle& t : file.triangles)
        {
            out.U16(t.flags);
            for (uint16_t index : t.vertexIndices)
                out.U16(index);
            for (const float* normal : t.normals)
                out.Floats(normal, 3);
            out.Floats(t.u, 3);
            out.Floats(t.v, 3);
            out.U8(t.smoothingGroup);
            out.U8(t.groupIndex);
        }
        out.U16(static_cast<uint16_t>(file.groups.size()));
        for (const MS3DGroupRecord& g : file.groups)
        {
            out.U8(g.flags);
            // The whole fixed-size field is written, including the bytes after the terminator.
            out.Bytes(g.name, sizeof(g.name));
            out.U16(static_cast<uint16_t>(g.triangleIndices.size()));
            for (uint16_t index : g.triangleIndices)
                out.U16(index);
            out.U8(static_cast<uint8_t>(g.materialIndex));
        }
        out.U16(static_cast<uint16_t>(file.materials.size()));
        for (const MS3DMaterial& m : file.materials)
        {
            out.Bytes(m.name, sizeof(m.name));
            out.Floats(m.ambient, 4);
            out.Floats(m.diffuse, 4);
            out.Floats(m.specular, 4);
            out.Floats(m.emissive, 4);
            out.F32(m.shininess);
            out.F32(m.transparency);
            out.U8(static_cast<uint8_t>(m.mode));
            out.Bytes(m.texture, sizeof(m.texture));
            out.Bytes(m.alphaMap, sizeof(m.alphaMap));
        }
        out.F32(file.animation.framesPerSecond);
        out.F32(file.animation.currentTime);
        out.S32(file.animation.totalFrames);
        out.U16(static_cast<uint16_t>(file.joints.size()));
        for (const MS3DJointRecord& j : file.joints)
        {
            out.U8(j.flags);
            out.Bytes(j.name, sizeof(j.name));
            out.Bytes(j.parentName, sizeof(j.parentName));
            out.Floats(j.rotation, 3);
            out.Floats(j.position, 3);
            // Key counts come from the vector sizes, not from numRotationKeys or numPositionKeys.
            out.U16(static_cast<uint16_t>(j.rotationKeys.size()));
            out.U16(static_cast<uint16_t>(j.positionKeys.size()));
            WriteKeys(out, j.rotationKeys);
            WriteKeys(out, j.positionKeys);
        }
    }

    void WriteOptionalBlocks(Output& out, const MS3DFileData& file)
    {
        // last is the furthest optional block the record flags: 1 comments, 2 vertex extras, 3
        // joint extras, 4 model extra. For example, a record with only hasJointExtras gives 3.
        const int last = file.hasModelExtra ? 4 : file.hasJointExtras ? 3 : file.hasVertexExtras ? 2
                         : file.hasComments ? 1 : 0;
        // Optional blocks are written only for version 4, and only when at least one is flagged.
        if (file.version != kMS3DVersion4 || last == 0)
            return;
        // The comment block is always written when any block is flagged; with no comments it is
        // three zero counts and flag 0.
        out.S32(kMS3DCommentSubVersion);
        WriteComments(out, file.groupComments);
        WriteComments(out, file.materialComments);
        WriteComments(out, file.jointComments);
        out.S32(file.hasModelComment ? 1 : 0);
        if (file.hasModelComment)
        {
            out.S32(static_cast<int32_t>(file.modelComment.size()));
            out.Bytes(file.modelComment.data(), file.modelComment.size());
        }
        if (last < 2)
            return;
        // A record with no vertex extras of its own gets filler under sub-version 2.
        const int32_t subVersion = file.hasVertexExtras ? file.vertexExtraSubVersion : kMS3DVertexExtraSubVersion2;
        out.S32(subVersion);
        for (size_t i = 0; i < file.vertices.size(); ++i)
        {
            // Filler: no joints (-1), zero weights and a zero extra field.
            MS3DVertexExtra none = { { -1, -1, -1 }, { 0, 0, 0 }, 0 };
            const MS3DVertexExtra& extra =
                file.hasVertexExtras && i < file.vertexExtras.size() ? file.vertexExtras[i] : none;
            for (int8_t bone : extra.boneIndices)
                out.U8(static_cast<uint8_t>(bone));
            out.Bytes(extra.weights, sizeof(extra.weights));
            // Only sub-version 2 carries the extra field, matching the record sizes the reader
            // expects.
            if (subVersion == kMS3DVertexExtraSubVersion2)
                out.U32(extra.extra);
        }
        if (last < 3)
            return;
        out.S32(kMS3DJointExtraSubVersion);
        for (size_t i = 0; i < file.joints.size(); ++i)
        {
            static const float kWhite[3] = { 1.0f, 1.0f, 1.0f };
            // A joint with no extra record gets white.
            out.Floats(i < file.jointExtras.size() ? file.jointExtras[i].colour : kWhite, 3);
        }
        if (last < 4)
            return;
        out.S32(kMS3DModelExtraSubVersion);
        out.F32(file.modelExtra.jointSize);
        out.S32(file.modelExtra.transparencyMode);
        out.F32(file.modelExtra.alphaReference);
    }

    // Zero-fills the field, then copies at most size - 1 characters, so the field always ends in a
    // NUL inside its size and passes the reader's Terminated test. A null name gives an empty
    // field; a longer name is cut short.
    void CopyName(char* field, size_t size, const char* name)
    {
        memset(field, 0, size);
        snprintf(field, size, "%s", name ? name : "");
    }

    // Returns the new vertex's index. The joint is stored as a signed byte, and -1 passes the
    // reader's check as no joint.
    int AddVertex(MS3DFileData* file, float x, float y, float z, int joint)
    {
        MS3DVertex v = {};
        v.position[0] = x;
        v.position[1] = y;
        v.position[2] = z;
        v.boneIndex = static_cast<int8_t>(joint);
        v.referenceCount = 1;
        file->vertices.push_back(v);
        return static_cast<int>(file->vertices.size()) - 1;
    }

    // One triangle of group `group` with the same normal at its three corners.
    void AddTriangle(MS3DFileData* file, int group, const int corners[3], const float normal[3], const float u[3],
                     const float v[3])
    {
        // Starts zeroed, so flags are 0.
        MS3DTriangle t = {};
        for (int c = 0; c < 3; ++c)
        {
            t.vertexIndices[c] = static_cast<uint16_t>(corners[c]);
            memcpy(t.normals[c], normal, sizeof(t.normals[c]));
            t.u[c] = u[c];
            t.v[c] = v[c];
        }
        // Every triangle built here goes in smoothing group 1.
        t.smoothingGroup = 1;
        t.groupIndex = static_cast<uint8_t>(group);
        file->triangles.push_back(t);
        // The group must already exist; the new triangle's index is appended to that group's list.
        file->groups[static_cast<size_t>(group)].triangleIndices.push_back(
            static_cast<uint16_t>(file->triangles.size() - 1));
    }

    int AddGroup(MS3DFileData* file, const char* name, int material)
    {
        MS3DGroupRecord group;
        CopyName(group.name, sizeof(group.name), name);
        group.materialIndex = static_cast<int8_t>(material);
        file->groups.push_back(group);
        return static_cast<int>(file->groups.size()) - 1;
    }

    // A quad from four corners in order around it, as two triangles.
    void AddFace(MS3DFileData* file, int group, const int corners[4], const float normal[3])
    {
        // Splits along the diagonal from corner 0 to corner 2. Corners get (u,v) of 0:(0,1),
        // 1:(1,1), 2:(1,0) and 3:(0,0), so the whole image spans the quad once.
        const int first[3] = { corners[0], corners[1], corners[2] };
        const int second[3] = { corners[0], corners[2], corners[3] };
        const float u1[3] = { 0.0f, 1.0f, 1.0f }, v1[3] = { 1.0f, 1.0f, 0.0f };
        const float u2[3] = { 0.0f, 1.0f, 0.0f }, v2[3] = { 1.0f, 0.0f, 0.0f };
        AddTriangle(file, group, first, normal, u1, v1);
        AddTriangle(file, group, second, normal, u2, v2);
    }

    // A quad whose corners carry texture coordinates of their own.
    void AddMappedFace(MS3DFileData* file, int group, const int corners[4], const float normal[3], const float u[4],
                       const float v[4])
    {
        // Same split as AddFace, with each triangle taking the caller's coordinates for its own
        // corners.
        const int first[3] = { corners[0], corners[1], corners[2] };
        const int second[3] = { corners[0], corners[2], corners[3] };
        const float u1[3] = { u[0], u[1], u[2] }, v1[3] = { v[0], v[1], v[2] };
        const float u2[3] = { u[0], u[2], u[3] }, v2[3] = { v[0], v[2], v[3] };
        AddTriangle(file, group, first, normal, u1, v1);
        AddTriangle(file, group, second, normal, u2, v2);
    }
}

void CMS3DWriter::WriteMemory(const MS3DFileData& file, std::vector<uint8_t>* out)
{
    // Cleared so the result holds this file only.
    out->clear();
    Output writer(out);
    WriteSections(writer, file);
    WriteOptionalBlocks(writer, file);
}

bool CMS3DWriter::WriteFile(const char* path, const MS3DFileData& file)
{
    std::vector<uint8_t> bytes;
    WriteMemory(file, &bytes);
    FILE* out = sys::OpenFile(path, "wb");
    // False when the file cannot be opened or fewer bytes than the image are written.
    bool written = out && fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // A failed close also counts as a failure, since buffered data can be lost when the file is
    // closed.
    if (out && fclose(out) != 0)
        written = false;
    if (!written)
        WriteLogLine("CMS3DWriter::[ERROR - unable to write model '%s']", path);
    return written;
}

int CMS3DWriter::AddMaterial(MS3DFileData* file, const char* name, const char* texture, const float diffuse[4])
{
    MS3DMaterial m = {};
    CopyName(m.name, sizeof(m.name), name);
    CopyName(m.texture, sizeof(m.texture), texture);
    for (int i = 0; i < 4; ++i)
    {
        // Ambient is half the diffuse colour: diffuse {0.8, 0.6, 0.4, 0.5} gives ambient {0.4,
        // 0.3, 0.2, 1}.
        m.ambient[i] = diffuse[i] * 0.5f;
        m.diffuse[i] = diffuse[i];
    }
    // Runs after the loop, so ambient alpha is 1 rather than half the diffuse alpha; specular and
    // emissive colours stay black.
    m.ambient[3] = m.specular[3] = m.emissive[3] = 1.0f;
    m.shininess = 8.0f;
    // The texture is the only file name filled in; the alpha map stays empty and mode stays 0.
    m.transparency = 1.0f;
    file->materials.push_back(m);
    return static_cast<int>(file->materials.size()) - 1;
}

int CMS3DWriter::AddJoint(MS3DFileData* file, const char* name, const char* parent, const float position[3])
{
    MS3DJointRecord joint{};
    // The parent is stored by name only, and the reader turns it into an index. A null or empty
    // parent gives a joint with no parent. The named parent must be among the joints when the file
    // is read back, or the read is refused.
    CopyName(joint.name, sizeof(joint.name), name);
    CopyName(joint.parentName, sizeof(joint.parentName), parent);
    // Rotation stays zero and the joint starts with no keys.
    memcpy(joint.position, position, sizeof(joint.position));
    file->joints.push_back(joint);
    return static_cast<int>(file->joints.size()) - 1;
}

void CMS3DWriter::AddKey(MS3DJointRecord* joint, bool rotation, float seconds, float x, float y, float z)
{
    MS3DKeyframe key = { seconds, { x, y, z } };
    // Keys are kept in the order they are added.
    std::vector<MS3DKeyframe>& keys = rotation ? joint->rotationKeys : joint->positionKeys;
    keys.push_back(key);
    // Both counts are refreshed so they agree with the vectors.
    joint->numRotationKeys = static_cast<uint16_t>(joint->rotationKeys.size());
    joint->numPositionKeys = static_cast<uint16_t>(joint->positionKeys.size());
}

int CMS3DWriter::AddBox(MS3DFileData* file, const char* group, const float minimum[3], const float maximum[3],
                        int material, int joint)
{
    // One group per box. Each face has four vertices of its own, giving 24 vertices and 12
    // triangles.
    int g = AddGroup(file, group, material);
    // Each face has vertices of its own, so that its normals stay flat.
    static const int kFaces[6][4][3] = {
        { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 1, 0, 0 } },   // -z
        { { 1, 0, 1 }, { 1, 1, 1 }, { 0, 1, 1 }, { 0, 0, 1 } },   // +z
        { { 0, 0, 1 }, { 0, 1, 1 }, { 0, 1, 0 }, { 0, 0, 0 } },   // -x
        { { 1, 0, 0 }, { 1, 1, 0 }, { 1, 1, 1 }, { 1, 0, 1 } },   // +x
        { { 0, 0, 1 }, { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 } },   // -y
        { { 0, 1, 0 }, { 0, 1, 1 }, { 1, 1, 1 }, { 1, 1, 0 } },   // +y
    };
    static const float kNormals[6][3] = { { 0, 0, -1 }, { 0, 0, 1 }, { -1, 0, 0 },
                                          { 1, 0, 0 },  { 0, -1, 0 }, { 0, 1, 0 } };
    for (int f = 0; f < 6; ++f)
    {
        int corners[4];
        for (int c = 0; c < 4; ++c)
        {
            // 0 picks the minimum and 1 the maximum on that axis. With minimum (0,0,0) and maximum
            // (2,3,4), the -z face's corners are (0,0,0), (0,3,0), (2,3,0) and (2,0,0).
            const int* pick = kFaces[f][c];
            corners[c] = AddVertex(file, pick[0] ? maximum[0] : minimum[0], pick[1] ? maximum[1] : minimum[1],
                                   pick[2] ? maximum[2] : minimum[2], joint);
        }
        AddFace(file, g, corners, kNormals[f]);
    }
    return g;
}

int CMS3DWriter::AddSphere(MS3DFileData* file, const char* group, const float centre[3], float radius, int rings,
                           int segments, bool inward, int material, int joint)
{
    // A full sphere is the band from polar angle 0 to pi.
    return AddSphereBand(file, group, centre, radius, 0.0f, 3.14159265f, rings, segments, inward, material, joint);
}

int CMS3DWriter::AddSphereBand(MS3DFileData* file, const char* group, const float centre[3], float radius,
                               float fromPolar, float toPolar, int rings, int segments, bool inward, int material,
                               int joint)
{
    int g = AddGroup(file, group, material);
    const float pi = 3.14159265f;
    // Index of this band's first vertex, since the file may already hold vertices from other
    // shapes.
    int first = static_cast<int>(file->vertices.size());
    // Builds a grid of (rings+1) by (segments+1) vertices: 2 rings and 4 segments give 15. The
    // last column repeats the first at 2π, so u can reach 1 without wrapping back to 0.
    for (int r = 0; r <= rings; ++r)
    {
        // The polar angle is measured from +y, since y = cos(polar); polar 0 is the top.
        float polar = fromPolar + (toPolar - fromPolar) * r / rings;
        for (int s = 0; s <= segments; ++s)
        {
            float azimuth = 2.0f * pi * s / segments;
            AddVertex(file, centre[0] + radius * sinf(polar) * cosf(azimuth), centre[1] + radius * cosf(polar),
                      centre[2] + radius * sinf(polar) * sinf(azimuth), joint);
        }
    }
    for (int r = 0; r < rings; ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            // a is the vertex at ring r, segment s; b is the same segment one ring further on.
            int a = first + r * (segments + 1) + s;
            int b = a + segments + 1;
            const MS3DVertex& p = file->vertices[static_cast<size_t>(a)];
            float normal[3];
            // The normal comes from corner a alone, so each quad is flat. Because the point lies
            // at distance radius from the centre, dividing by radius gives unit length; inward
            // negates it.
            for (int i = 0; i < 3; ++i)
                normal[i] = (p.position[i] - centre[i]) / radius * (inward ? -1.0f : 1.0f);
            // Mapped once around (u) and from the top to the bottom (v),
            // so that a picture wraps the sphere without seams per face.
            const float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
            // v is polar / pi, so a full sphere runs from v 0 at the top to 1 at the bottom, and a
            // band covers part of that range.
            const float v0 = (fromPolar + (toPolar - fromPolar) * r / rings) / pi;
            const float v1 = (fromPolar + (toPolar - fromPolar) * (r + 1) / rings) / pi;
            int outward[4] = { a, a + 1, b + 1, b };
            const float outwardU[4] = { u0, u1, u1, u0 }, outwardV[4] = { v0, v0, v1, v1 };
            int reversed[4] = { a, b, b + 1, a + 1 };
            const float reversedU[4] = { u0, u0, u1, u1 }, reversedV[4] = { v0, v1, v1, v0 };
            // Inward faces take the corners in reverse order, each with its matching texture
            // coordinates.
            if (inward)
                AddMappedFace(file, g, reversed, normal, reversedU, reversedV);
            else
                AddMappedFace(file, g, outward, normal, outwardU, outwardV);
        }
    }
    return g;
}

int CMS3DWriter::AddQuad(MS3DFileData* file, const char* group, float x0, float y0, float x1, float y1, float z,
                         int material, int joint)
{
    // One group, holding a single quad in the plane at depth z.
    int g = AddGroup(file, group, material);
    // Corners go (x0,y0), (x0,y1), (x1,y1), (x1,y0); AddFace then gives (x0,y0) texture
    // coordinates (0,1) and (x1,y0) coordinates (0,0).
    int corners[4] = { AddVertex(file, x0, y0, z, joint), AddVertex(file, x0, y1, z, joint),
                       AddVertex(file, x1, y1, z, joint), AddVertex(file, x1, y0, z, joint) };
    // Both triangles carry a normal facing -z.
    static const float kNormal[3] = { 0.0f, 0.0f, -1.0f };
    AddFace(file, g, corners, kNormal);
    return g;
}
