/*
 * Builds and reads the per-type files holding model size, highest vertex, and joint rest positions
 * and kinds. SaveServerModelCache encodes the first level-of-detail mesh of each loaded type and
 * writes the file whole. LoadServerModelCache reads every type's file and decodes it into
 * g_ServerModelData. Encoding and decoding share ServerModelFileSize, so the exact length check on
 * reading matches what writing produced.
 */
#include "entities/ServerModelCache.h"

#include "Common/ByteOrder.h"
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineLog.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

ServerModelData g_ServerModelData[kMaxEntityTypes];

namespace
{
    const char kServerModelCacheFormat[] = "data\\cache\\entity_%d.server_model";
    const char kCacheFolder[] = "data\\cache";

    void SaveType(int32_t type, CD3DSkinnedMesh& mesh)
    {
        char path[64];
        // The name is at most 42 characters for any int type number, so 64 bytes hold it.
        ServerModelCachePath(type, path, sizeof path);
        uint8_t bytes[kMaxServerModelBytes];
        const size_t size = EncodeServerModel(mesh, bytes, sizeof bytes);
        // Encoding returns 0 when the buffer is too small, and that case is reported with the same
        // message as a failed write.
        if (size > 0 && WriteWholeDataFile(path, bytes, size) == DATA_FILE_WRITTEN)
            return;
        g_Console.Printf("*ERROR FAILED TO OPEN SERVER MODEL CACHE '%s' FOR WRITING...", path);
        std::printf("*ERROR FAILED TO OPEN SERVER MODEL CACHE '%s' FOR WRITING...\n", path);
    }

    // The whole file, up to one byte more than the largest sound file (so
    // that a long file shows); false when it cannot be opened or read.
    bool ReadCacheFile(const char* path, uint8_t* out, size_t capacity, size_t* size)
    {
        FILE* file = OpenDataFile(path, kMaxDataFileBytes);
        if (file == nullptr)
            return false;
        *size = std::fread(out, 1, capacity, file);
        // A read that stops at end of file is not an error here; only a stream error fails, and
        // the byte count is left to the decoder to judge.
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        return !failed;
    }

    void LoadType(int32_t type)
    {
        char path[64];
        ServerModelCachePath(type, path, sizeof path);
        // One byte past the largest valid file, so an over-long file reads as kMaxServerModelBytes
        // + 1 bytes and fails the exact size check in DecodeServerModel.
        uint8_t bytes[kMaxServerModelBytes + 1];
        size_t size = 0;
        if (!ReadCacheFile(path, bytes, sizeof bytes, &size))
        {
            WriteLogLine("*ERROR: FAILED TO OPEN SERVER MODEL CACHE '%s' FOR READING...", path);
            return;
        }
        // The decode result is not checked here; a rejected file is logged inside the decoder and
        // the row keeps what it held.
        DecodeServerModel(bytes, size, path, &g_ServerModelData[type]);
    }

    bool IsFinite(const D3DXVECTOR3& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
}

void SaveServerModelCache()
{
    g_Console.Printf("CACHING %d MODELS DATA FOR SERVER-SIDE USE...", kMaxEntityTypes);
    if (!sys::CreateDirectories(kCacheFolder))
        g_Console.Printf("*ERROR: Unable to make the folder '%s' for the server model cache", kCacheFolder);
    // Types whose level-0 mesh never loaded get no write, so any older file for them stays on disk
    // for the next load.
    for (int32_t type = 0; type < kMaxEntityTypes; ++type)
        if (pEntityModels[type][0] != nullptr)
            SaveType(type, *pEntityModels[type][0]);
}

void LoadServerModelCache()
{
    std::printf("Loading (%d) cached models data for server use...\n", kMaxEntityTypes);
    for (int32_t type = 0; type < kMaxEntityTypes; ++type)
        LoadType(type);
}

void ServerModelCachePath(int32_t type, char* out, size_t size)
{
    std::snprintf(out, size, kServerModelCacheFormat, type);
}

size_t ServerModelFileSize(int32_t joints)
{
    // Negative counts store no joints and counts past 128 store 128; for example, 3 joints give 12
    // + 16 × 3 = 60 bytes.
    const int32_t stored = std::clamp(joints, 0, kMaxServerModelJoints);
    return kServerModelHeaderBytes + kServerModelJointBytes * static_cast<size_t>(stored);
}

size_t EncodeServerModel(CD3DSkinnedMesh& mesh, uint8_t* out, size_t size)
{
    const int32_t joints = static_cast<int32_t>(mesh.m_Joints.size());
    const size_t total = ServerModelFileSize(joints);
    if (size < total)
        return 0;
    PutFloat(out, mesh.m_fRadius);
    PutFloat(out + 4, mesh.m_SourceVertices.empty() ? 0.0f : mesh.GetMaxVertexHeight());
    // The full joint count goes in the header even when only 128 joints follow, which lets the
    // reader recompute the same size.
    PutU32(out + 8, static_cast<uint32_t>(joints));
    uint8_t* at = out + kServerModelHeaderBytes;
    for (int32_t j = 0; j < std::min(joints, kMaxServerModelJoints); ++j, at += kServerModelJointBytes)
    {
        const SkinnedJoint& joint = mesh.m_Joints[static_cast<size_t>(j)];
        // Row 3 of a D3DX matrix holds its translation, so these three values are the joint's bind
        // position.
        PutFloat(at, joint.m_AbsoluteBind(3, 0));
        PutFloat(at + 4, joint.m_AbsoluteBind(3, 1));
        PutFloat(at + 8, joint.m_AbsoluteBind(3, 2));
        PutU32(at + 12, static_cast<uint32_t>(joint.m_Kind));
    }
    return total;
}

bool DecodeServerModel(const uint8_t* data, size_t size, const char* name, ServerModelData* row)
{
    if (size < kServerModelHeaderBytes)
    {
        g_Console.Printf("*ERROR: Server model cache '%s' is cut short (%u bytes); ignored", name,
                         static_cast<unsigned>(size));
        return false;
    }
    // Everything is read into a local copy first, so any rejection below leaves the caller's row
    // unchanged.
    ServerModelData read = {};
    read.m_ModelSize = GetFloat(data);
    read.m_MaxVertexHeight = GetFloat(data + 4);
    // A header value of 2147483648 or more becomes negative here and is refused.
    read.m_JointCount = static_cast<int32_t>(GetU32(data + 8));
    // For example, 5 joints need exactly 92 bytes; files of 91 or 93 bytes are refused.
    if (read.m_JointCount < 0 || size != ServerModelFileSize(read.m_JointCount))
    {
        g_Console.Printf("*ERROR: Server model cache '%s' holds %u bytes for %d joints; ignored", name,
                         static_cast<unsigned>(size), read.m_JointCount);
        return false;
    }
    const uint8_t* at = data + kServerModelHeaderBytes;
    const int32_t stored = std::min(read.m_JointCount, kMaxServerModelJoints);
    for (int32_t j = 0; j < stored; ++j, at += kServerModelJointBytes)
    {
        read.m_JointPositions[j] = D3DXVECTOR3(GetFloat(at), GetFloat(at + 4), GetFloat(at + 8));
        read.m_JointKinds[j] = static_cast<int32_t>(GetU32(at + 12));
        if (!IsFinite(read.m_JointPositions[j]))
        {
            g_Console.Printf("*ERROR: Server model cache '%s' has joint %d at no finite point; ignored", name, j);
            return false;
        }
    }
    if (!std::isfinite(read.m_ModelSize) || !std::isfinite(read.m_MaxVertexHeight))
    {
        g_Console.Printf("*ERROR: Server model cache '%s' has a size or height that is not finite; ignored", name);
        return false;
    }
    // Joints past the stored ones keep what the row held.
    row->m_ModelSize = read.m_ModelSize;
    row->m_MaxVertexHeight = read.m_MaxVertexHeight;
    row->m_JointCount = read.m_JointCount;
    std::copy(read.m_JointPositions, read.m_JointPositions + stored, row->m_JointPositions);
    std::copy(read.m_JointKinds, read.m_JointKinds + stored, row->m_JointKinds);
    return true;
}
