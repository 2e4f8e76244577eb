/*
 * Parses a MilkShape 3D image into an MS3DFileData, either from bytes in memory or after loading a
 * regular file. A Cursor walks the bytes with bounds checks and a failure flag that stays set. A
 * Parser drives that Cursor through the fixed sections in file order, then checks indices across
 * the tables, then reads whichever optional blocks the requested depth allows. Each section writes
 * straight into the caller's output and records the first fault it finds. ReadMemory clears the
 * output before the run and again after any failure, so a caller gets either a full result or an
 * empty one.
 */
#include "Common/ByteOrder.h"
#include "engine/EngineLog.h"
#include "models/MS3DReader.h"

#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"

#include <cstring>
#include <strings.h>

namespace
{
    // A bounds-checked cursor over the file's bytes. A read past the end
    // fails and leaves the cursor failed; every later read fails too, so a
    // section can read its fields and test once.
    class Cursor
    {
    public:
        // The cursor neither owns nor copies the bytes, so the buffer must outlive it.
        Cursor(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

        // Reports zero once the cursor has failed, so a failed cursor never appears to have room
        // left.
        size_t Remaining() const { return m_Failed ? 0 : m_Size - m_At; }
        bool   AtEnd() const { return m_At >= m_Size; }
        bool   Failed() const { return m_Failed; }

        bool Bytes(void* out, size_t count)
        {
            // Compares count against the bytes left instead of adding it to m_At, so a huge count
            // cannot wrap around. A cursor that has already failed refuses even a zero-byte read.
            if (m_Failed || count > m_Size - m_At)
            {
                m_Failed = true;
                return false;
            }
            // A zero-length read copies nothing and leaves the position where it is.
            if (count)
                memcpy(out, m_Data + m_At, count);
            m_At += count;
            return true;
        }

        // Each buffer starts zeroed, so a read that fails yields zero bytes rather than stale
        // stack contents; callers test Failed() once after a run of reads.
        uint8_t  U8()  { uint8_t b[1] = {};  Bytes(b, 1); return b[0]; }
        int8_t   S8()  { return static_cast<int8_t>(U8()); }
        uint16_t U16() { uint8_t b[2] = {};  Bytes(b, 2); return GetU16(b); }
        uint32_t U32() { uint8_t b[4] = {};  Bytes(b, 4); return GetU32(b); }
        int32_t  S32() { return static_cast<int32_t>(U32()); }
        float    F32() { uint8_t b[4] = {};  Bytes(b, 4); return GetFloat(b); }
        void Floats(float* out, int count)
        {
            for (int i = 0; i < count; ++i)
                out[i] = F32();
        }

        // Whether `count` records of `size` bytes can still follow.
        bool Holds(size_t count, size_t size) const { return !m_Failed && count <= (m_Size - m_At) / size; }

    private:
        const uint8_t* m_Data;
        size_t         m_Size;
        size_t         m_At = 0;
        bool           m_Failed = false;
    };

    // True when a NUL lies inside the field's fixed size, so later string functions on the field
    // stop within it.
    bool Terminated(const char* field, size_t size)
    {
        return memchr(field, '\0', size) != nullptr;
    }

    // Takes one file apart; the first fault found is kept for the log line.
    class Parser
    {
    public:
        // Sections write into out as they go; ReadMemory hands over an already reset record.
        Parser(const uint8_t* data, size_t size, MS3DReadDepth depth, MS3DFileData* out)
            : m_In(data, size), m_Depth(depth), m_Out(out)
        {
        }

        // Stops at the first section that fails. CheckIndices must come after Joints, because
        // vertices name joints and triangles name groups that are read after them.
        bool Run()
        {
            return Header() && Vertices() && Triangles() && Groups() && Materials() && Animation() &&
                   Joints() && CheckIndices() && Optional();
        }

        const char* Fault() const { return m_Fault; }

    private:
        // Every failure path goes through here or Truncated, and Run stops at the first false, so
        // the message left is the first fault found.
        bool Fail(const char* fault)
        {
            m_Fault = fault;
            return false;
        }

        bool Truncated() { return Fail("the file ends inside a record"); }

        // The identifier and version are both read before one Failed test, so the identifier is
        // never compared while still unfilled.
        bool Header()
        {
            char identifier[kMS3DIdentifierLength];
            m_In.Bytes(identifier, sizeof(identifier));
            m_Out->version = m_In.S32();
            if (m_In.Failed())
                return Truncated();
            if (memcmp(identifier, kMS3DIdentifier, kMS3DIdentifierLength) != 0)
                return Fail("it is not a MilkShape 3D file");
            // Basic accepts version 3 or 4; Extended and All accept only 4.
            if (m_Depth == MS3DReadDepth::Basic &&
                (m_Out->version == kMS3DVersion3 || m_Out->version == kMS3DVersion4))
                return true;
            if (m_Out->version != kMS3DVersion4)
                return Fail("its format version is not supported");
            return true;
        }

        bool Vertices()
        {
            // Counts are 16-bit, so there are at most 65535 records. Holds runs before resize, so
            // a count that lies cannot size a vector beyond what the remaining bytes could fill.
            uint16_t count = m_In.U16();
            if (!m_In.Holds(count, kMS3DVertexSize))
                return Fail("its vertex count runs past the end of the file");
            m_Out->vertices.resize(count);
            for (MS3DVertex& v : m_Out->vertices)
            {
                v.flags = m_In.U8();
                m_In.Floats(v.position, 3);
                v.boneIndex = m_In.S8();
                v.referenceCount = m_In.U8();
            }
            // Truncated always returns false, so this returns true only when every field was read.
            return !m_In.Failed() || Truncated();
        }

        bool Triangles()
        {
            uint16_t count = m_In.U16();
            if (!m_In.Holds(count, kMS3DTriangleSize))
                return Fail("its triangle count runs past the end of the file");
            m_Out->triangles.resize(count);
            for (MS3DTriangle& t : m_Out->triangles)
            {
                t.flags = m_In.U16();
                for (uint16_t& index : t.vertexIndices)
                {
                    index = m_In.U16();
                    // Vertices are already loaded, so each corner index is checked as soon as it
                    // is read; the group index waits for CheckIndices, since groups come later.
                    if (index >= m_Out->vertices.size())
                        return Fail("a triangle names a vertex it does not have");
                }
                for (float* normal : t.normals)
                    m_In.Floats(normal, 3);
                m_In.Floats(t.u, 3);
                m_In.Floats(t.v, 3);
                t.smoothingGroup = m_In.U8();
                t.groupIndex = m_In.U8();
            }
            return !m_In.Failed() || Truncated();
        }

        bool Groups()
        {
            uint16_t count = m_In.U16();
            // This only proves that the fixed part of each group fits; the variable triangle list
            // gets its own check below.
            if (!m_In.Holds(count, kMS3DGroupFixedSize))
                return Fail("its group count runs past the end of the file");
            m_Out->groups.resize(count);
            for (MS3DGroupRecord& g : m_Out->groups)
            {
                g.flags = m_In.U8();
                m_In.Bytes(g.name, sizeof(g.name));
                uint16_t triangles = m_In.U16();
                // Each triangle index takes two bytes: with 10 bytes left, a count of 6 fails
                // because 10 / 2 = 5.
                if (!m_In.Holds(triangles, 2))
                    return Fail("a group's triangle count runs past the end of the file");
                g.triangleIndices.resize(triangles);
                for (uint16_t& index : g.triangleIndices)
                {
                    index = m_In.U16();
                    if (index >= m_Out->triangles.size())
                        return Fail("a group names a triangle it does not have");
                }
                // Materials come after groups, so this index is checked later in CheckIndices,
                // where -1 is accepted.
                g.materialIndex = m_In.S8();
                if (m_In.Failed())
                    return Truncated();
                // The name is tested after the Failed test, so a record that is cut short is
                // reported as truncated rather than as having a bad name.
                if (!Terminated(g.name, sizeof(g.name)))
                    return Fail("a group name has no end");
            }
            return true;
        }

        bool Materials()
        {
            uint16_t count = m_In.U16();
            if (!m_In.Holds(count, kMS3DMaterialSize))
                return Fail("its material count runs past the end of the file");
            m_Out->materials.resize(count);
            for (MS3DMaterial& m : m_Out->materials)
            {
                m_In.Bytes(m.name, sizeof(m.name));
                m_In.Floats(m.ambient, 4);
                m_In.Floats(m.diffuse, 4);
                m_In.Floats(m.specular, 4);
                m_In.Floats(m.emissive, 4);
                m.shininess = m_In.F32();
                m.transparency = m_In.F32();
                m.mode = m_In.S8();
                m_In.Bytes(m.texture, sizeof(m.texture));
                m_In.Bytes(m.alphaMap, sizeof(m.alphaMap));
                if (m_In.Failed())
                    return Truncated();
                if (!Terminated(m.name, sizeof(m.name)) || !Terminated(m.texture, sizeof(m.texture)) ||
                    !Terminated(m.alphaMap, sizeof(m.alphaMap)))
                    return Fail("a material name or file name has no end");
            }
            return true;
        }

        bool Animation()
        {
            // These three fields are copied without any range check.
            m_Out->animation.framesPerSecond = m_In.F32();
            m_Out->animation.currentTime = m_In.F32();
            m_Out->animation.totalFrames = m_In.S32();
            return !m_In.Failed() || Truncated();
        }

        // The count comes from the joint header; each key is a time followed by three floats.
        bool Keys(uint16_t count, std::vector<MS3DKeyframe>* keys)
        {
            if (!m_In.Holds(count, kMS3DKeyframeSize))
                return Fail("a joint's key count runs past the end of the file");
            keys->resize(count);
            for (MS3DKeyframe& key : *keys)
            {
                key.time = m_In.F32();
                m_In.Floats(key.value, 3);
            }
            return !m_In.Failed() || Truncated();
        }

        bool Joints()
        {
            uint16_t count = m_In.U16();
            if (!m_In.Holds(count, kMS3DJointHeaderSize))
                return Fail("its joint count runs past the end of the file");
            m_Out->joints.resize(count);
            for (MS3DJointRecord& j : m_Out->joints)
            {
                j.flags = m_In.U8();
                m_In.Bytes(j.name, sizeof(j.name));
                m_In.Bytes(j.parentName, sizeof(j.parentName));
                m_In.Floats(j.rotation, 3);
                m_In.Floats(j.position, 3);
                j.numRotationKeys = m_In.U16();
                j.numPositionKeys = m_In.U16();
                if (m_In.Failed())
                    return Truncated();
                if (!Terminated(j.name, sizeof(j.name)) || !Terminated(j.parentName, sizeof(j.parentName)))
                    return Fail("a joint name has no end");
                // Keys follow each joint's fixed part in the file, so they are read before the
                // next joint. Keys sets its own fault, so a false result is passed straight up.
                if (!Keys(j.numRotationKeys, &j.rotationKeys) || !Keys(j.numPositionKeys, &j.positionKeys))
                    return false;
            }
            // Parents are resolved only after every joint is read, because a parent name may refer
            // to a joint later in the file.
            return FindParents();
        }

        // A parent may come later in the file; the first joint whose name
        // matches without regard to case is the parent.
        bool FindParents()
        {
            for (MS3DJointRecord& j : m_Out->joints)
            {
                // An empty parent name leaves -1, which marks a joint with no parent.
                j.parentIndex = -1;
                if (j.parentName[0] == '\0')
                    continue;
                // Stops at the first match: with joints "Root" and "arm" where arm's parent is
                // "ROOT", arm gets parentIndex 0.
                for (size_t k = 0; k < m_Out->joints.size() && j.parentIndex < 0; ++k)
                {
                    if (strcasecmp(m_Out->joints[k].name, j.parentName) == 0)
                        j.parentIndex = static_cast<int32_t>(k);
                }
                if (j.parentIndex < 0)
                    return Fail("a joint names a parent that does not exist");
            }
            return true;
        }

        // Indices into tables that come later in the file.
        bool CheckIndices()
        {
            const int joints = static_cast<int>(m_Out->joints.size());
            for (const MS3DVertex& v : m_Out->vertices)
            {
                // -1 means the vertex follows no joint; anything below that, or at or past the
                // joint count, is refused.
                if (v.boneIndex < -1 || v.boneIndex >= joints)
                    return Fail("a vertex names a joint it does not have");
            }
            for (const MS3DTriangle& t : m_Out->triangles)
            {
                // groupIndex is unsigned, so only the upper bound needs checking.
                if (t.groupIndex >= m_Out->groups.size())
                    return Fail("a triangle names a group it does not have");
            }
            for (const MS3DGroupRecord& g : m_Out->groups)
            {
                if (g.materialIndex < -1 || g.materialIndex >= static_cast<int>(m_Out->materials.size()))
                    return Fail("a group names a material it does not have");
            }
            return true;
        }

        bool Optional()
        {
            // A file that ends right after the joints is complete at every depth.
            if (m_Depth == MS3DReadDepth::Basic || m_In.AtEnd())
                return true;
            bool known = true;
            // Each block returns false only after setting a fault. So !m_Fault is false on a fault
            // and true when the read stops early at an unknown sub-version or at the end of the
            // data. Extended stops after the vertex extras.
            if (!Comments(&known) || !known || m_In.AtEnd())
                return !m_Fault;
            if (!VertexExtras(&known) || !known || m_In.AtEnd() || m_Depth != MS3DReadDepth::All)
                return !m_Fault;
            if (!JointExtras(&known) || !known || m_In.AtEnd())
                return !m_Fault;
            // ModelExtra is the last block; nothing after it is read.
            return ModelExtra();
        }

        bool CommentBlock(size_t tableSize, std::vector<MS3DComment>* comments)
        {
            // A negative count is refused. Each comment needs at least 8 bytes (its index and its
            // length), so Holds bounds the loop before any text is read.
            int32_t count = m_In.S32();
            if (count < 0 || !m_In.Holds(static_cast<size_t>(count), 8))
                return Fail("a comment count runs past the end of the file");
            for (int32_t i = 0; i < count; ++i)
            {
                MS3DComment comment;
                comment.index = m_In.S32();
                if (!Text(&comment.text))
                    return false;
                // A comment whose index falls outside its table is still read, which keeps the
                // cursor in step, but it is dropped. With 3 groups, indices 3 and -1 are both
                // skipped.
                if (comment.index >= 0 && static_cast<size_t>(comment.index) < tableSize)
                    comments->push_back(std::move(comment));
            }
            return true;
        }

        bool Text(std::string* text)
        {
            int32_t length = m_In.S32();
            // Holds with a record size of 1 checks that the length's bytes remain before the
            // string is resized.
            if (length < 0 || !m_In.Holds(static_cast<size_t>(length), 1))
                return Fail("a comment runs past the end of the file");
            text->resize(static_cast<size_t>(length));
            m_In.Bytes(text->data(), text->size());
            return !m_In.Failed() || Truncated();
        }

        bool Comments(bool* known)
        {
            int32_t subVersion = m_In.S32();
            if (m_In.Failed())
                return Truncated();
            *known = subVersion == kMS3DCommentSubVersion;
            if (!*known)
                return true;
            // This is set before the blocks are read; if any of them fails, ReadMemory clears the
            // whole output anyway.
            m_Out->hasComments = true;
            if (!CommentBlock(m_Out->groups.size(), &m_Out->groupComments) ||
                !CommentBlock(m_Out->materials.size(), &m_Out->materialComments) ||
                !CommentBlock(m_Out->joints.size(), &m_Out->jointComments))
                return false;
            int32_t flag = m_In.S32();
            if (m_In.Failed())
                return Truncated();
            // Only flag 1 means a model comment follows; any other value means none, and nothing
            // more is read for it.
            m_Out->hasModelComment = flag == 1;
            return flag != 1 || Text(&m_Out->modelComment);
        }

        bool VertexExtras(bool* known)
        {
            int32_t subVersion = m_In.S32();
            if (m_In.Failed())
                return Truncated();
            *known = subVersion == kMS3DVertexExtraSubVersion1 || subVersion == kMS3DVertexExtraSubVersion2;
            if (!*known)
                return true;
            // The record size depends on the sub-version; the second sub-version carries an extra
            // 32-bit field per vertex.
            size_t size = subVersion == kMS3DVertexExtraSubVersion1 ? kMS3DVertexExtraSize1 : kMS3DVertexExtraSize2;
            // There is one extra record per vertex, checked against the remaining bytes before the
            // resize.
            if (!m_In.Holds(m_Out->vertices.size(), size))
                return Fail("its vertex extras run past the end of the file");
            const int joints = static_cast<int>(m_Out->joints.size());
            m_Out->hasVertexExtras = true;
            m_Out->vertexExtraSubVersion = subVersion;
            m_Out->vertexExtras.resize(m_Out->vertices.size());
            for (MS3DVertexExtra& extra : m_Out->vertexExtras)
            {
                for (int8_t& bone : extra.boneIndices)
                {
                    bone = m_In.S8();
                    // Same rule as for vertices: -1 means no joint.
                    if (bone < -1 || bone >= joints)
                        return Fail("a vertex extra names a joint it does not have");
                }
                // Weights are copied as raw bytes without any check.
                m_In.Bytes(extra.weights, sizeof(extra.weights));
                extra.extra = subVersion == kMS3DVertexExtraSubVersion2 ? m_In.U32() : 0;
            }
            return !m_In.Failed() || Truncated();
        }

        bool JointExtras(bool* known)
        {
            int32_t subVersion = m_In.S32();
            if (m_In.Failed())
                return Truncated();
            *known = subVersion == kMS3DJointExtraSubVersion;
            if (!*known)
                return true;
            // Each joint extra is three floats, 12 bytes in all.
            if (!m_In.Holds(m_Out->joints.size(), 12))
                return Fail("its joint extras run past the end of the file");
            m_Out->hasJointExtras = true;
            m_Out->jointExtras.resize(m_Out->joints.size());
            for (MS3DJointExtra& extra : m_Out->jointExtras)
                m_In.Floats(extra.colour, 3);
            return !m_In.Failed() || Truncated();
        }

        bool ModelExtra()
        {
            int32_t subVersion = m_In.S32();
            if (m_In.Failed())
                return Truncated();
            if (subVersion != kMS3DModelExtraSubVersion)
                return true;
            m_Out->modelExtra.jointSize = m_In.F32();
            m_Out->modelExtra.transparencyMode = m_In.S32();
            m_Out->modelExtra.alphaReference = m_In.F32();
            // Set only when all three fields were read.
            m_Out->hasModelExtra = !m_In.Failed();
            return !m_In.Failed() || Truncated();
        }

        Cursor        m_In;
        MS3DReadDepth m_Depth;
        MS3DFileData* m_Out;
        // Stays null until the first failure; it only ever points at string literals.
        const char*   m_Fault = nullptr;
    };
}

bool CMS3DReader::ReadMemory(const uint8_t* data, size_t size, const char* name, MS3DReadDepth depth,
                             MS3DFileData* out)
{
    *out = MS3DFileData();
    // The output was reset just above, so the sections fill a blank record.
    Parser parser(data, size, depth, out);
    if (parser.Run())
        return true;
    // name is used only in this log line. After the refusal the output is reset again, so partly
    // filled sections never reach the caller.
    WriteLogLine("CMS3DReader::[ERROR - refusing model '%s': %s]", name,
                          parser.Fault() ? parser.Fault() : "it is damaged");
    *out = MS3DFileData();
    return false;
}

bool CMS3DReader::ReadFile(const char* path, MS3DReadDepth depth, MS3DFileData* out)
{
    *out = MS3DFileData();
    // Only a regular file within the bound is read; a pipe or a device in a
    // model's place is refused before a byte is read.
    std::vector<uint8_t> bytes;
    const sys::RegularFile status = sys::ReadRegularFile(path, uint64_t(kMaxFileSize), &bytes);
    // Missing gets its own wording; every other refusal is described by RegularFileRefusal.
    if (status == sys::RegularFile::Missing)
    {
        WriteLogLine("CMS3DReader::[ERROR - unable to open model '%s']", path);
        return false;
    }
    if (status != sys::RegularFile::Ok)
    {
        WriteLogLine("CMS3DReader::[ERROR - unable to read model '%s': %s]", path, sys::RegularFileRefusal(status));
        return false;
    }
    // The path also serves as the name in any refusal logged by ReadMemory.
    return ReadMemory(bytes.data(), bytes.size(), path, depth, out);
}
