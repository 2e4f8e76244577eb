/*
 * Reads and writes one skinned mesh's vertex cache. PathForModel maps a model path to its cache
 * path. Read checks, in order, that the file exists, that it is not older than its model, that it
 * opened and yields a count, that the count and exact length match, that every byte was read, and
 * that every decoded value is usable. It swaps the result into the caller's vector only when all
 * checks pass, so every refusal leaves that vector unchanged. Write encodes the count and vertices
 * into one buffer, creates the cache folder and hands the buffer to WriteWholeDataFile.
 */
#include "Common/ByteOrder.h"
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "models/SkinnedVertexCache.h"

#include "platform/system/Paths.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
    const char kCachePathFormat[] = "data\\cache\\%s.vert";
    const char kCacheFolder[] = "data\\cache";
    const int  kModelSuffixLength = 5;   // ".ms3d"
    // Twenty floats of four bytes give the 80-byte record.
    const int  kVertexBytes = CSkinnedVertexCache::kVertexFloats * 4;

    // Closing through the handle's deleter means every early return in Read closes the file.
    struct FileCloser
    {
        void operator()(FILE* file) const { fclose(file); }
    };
    using FileHandle = std::unique_ptr<FILE, FileCloser>;

    // Modification time in nanoseconds; false when the file cannot be seen.
    bool ModifiedTime(const char* path, int64_t* nanoseconds)
    {
        // Seconds and nanoseconds combine into one number: 12 s and 500 ns give 12000000500.
        struct stat info;
        if (stat(sys::ResolvePath(path).c_str(), &info) != 0)
            return false;
        *nanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        return true;
    }

    // With no model path, an empty one, or a model whose time cannot be read, the cache counts as
    // fresh; a cache whose own time cannot be read is not stale either. Equal times count as
    // fresh.
    bool IsOlderThanModel(const char* cachePath, const char* modelPath)
    {
        int64_t cacheTime = 0, modelTime = 0;
        if (!modelPath || !modelPath[0] || !ModifiedTime(modelPath, &modelTime))
            return false;
        return ModifiedTime(cachePath, &cacheTime) && modelTime > cacheTime;
    }

    void DecodeVertex(const uint8_t* bytes, SkinnedVertex* vertex)
    {
        // The twenty floats are read as one array starting at position; the static_assert below
        // guards that layout.
        float* fields = vertex->position;   // the record is twenty floats in a row
        for (int i = 0; i < CSkinnedVertexCache::kVertexFloats; ++i)
            fields[i] = GetFloat(bytes + i * 4);
    }

    void EncodeVertex(const SkinnedVertex& vertex, uint8_t* bytes)
    {
        const float* fields = vertex.position;
        for (int i = 0; i < CSkinnedVertexCache::kVertexFloats; ++i)
            PutFloat(bytes + i * 4, fields[i]);
    }

    // Joint indices come from signed bytes and weights from bytes in
    // hundredths: a cached vertex outside that came from no model, and an
    // index that is not a whole number must never reach a cast to int.
    const float kLowestJoint = -128.0f, kHighestJoint = 127.0f, kHighestWeight = 2.55f;

    // The finiteness loop runs first, so a NaN is refused before the range comparisons, which a
    // NaN would pass. A joint of 3.5 or a weight of 2.56 is refused.
    bool IsUsable(const SkinnedVertex& vertex)
    {
        const float* fields = vertex.position;
        for (int f = 0; f < CSkinnedVertexCache::kVertexFloats; ++f)
            if (!std::isfinite(fields[f]))
                return false;
        for (float joint : vertex.boneIndices)
            if (joint < kLowestJoint || joint > kHighestJoint || joint != std::trunc(joint))
                return false;
        for (float weight : vertex.weights)
            if (weight < 0.0f || weight > kHighestWeight)
                return false;
        return true;
    }

    // Rewinds after measuring, so the count is then read from byte 0. A failed seek yields -1,
    // which Read treats as unreadable.
    long FileLength(FILE* file)
    {
        if (fseek(file, 0, SEEK_END) != 0)
            return -1;
        long length = ftell(file);
        return fseek(file, 0, SEEK_SET) == 0 ? length : -1;
    }
}

// Sixteen floats must precede the joint indices with no gap, or walking from position would miss
// fields.
static_assert(offsetof(SkinnedVertex, boneIndices) == 64, "twenty floats without padding");

std::string CSkinnedVertexCache::PathForModel(const char* modelPath)
{
    const char* name = modelPath ? modelPath : "";
    // Keeps what follows the last slash of either kind. "models\tank.ms3d" gives "tank" and then
    // "data\cache\tank.vert"; a null path or a name of five characters or fewer gives
    // "data\cache\.vert".
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/')
            name = c + 1;
    size_t length = strlen(name);
    std::string stem = length > static_cast<size_t>(kModelSuffixLength)
                           ? std::string(name, length - kModelSuffixLength)
                           : std::string();
    char path[1200];
    snprintf(path, sizeof path, kCachePathFormat, stem.c_str());
    return path;
}

VertexCacheRead CSkinnedVertexCache::Read(const char* cachePath, const char* modelPath, int32_t expectedCount,
                                          std::vector<SkinnedVertex>* vertices)
{
    if (!sys::FileExists(cachePath))
        return VertexCacheRead::Missing;
    if (IsOlderThanModel(cachePath, modelPath))
    {
        g_Console.Printf("Vertex cache '%s' is older than its model, rebuilding it", cachePath);
        return VertexCacheRead::Stale;
    }
    // A pipe, a device or a file longer than the largest cache is refused
    // by the reader, and the cache is then built again.
    FileHandle file(OpenDataFile(cachePath, 4 + uint64_t(kMaxCachedVertices) * kVertexBytes));
    long length = file ? FileLength(file.get()) : -1;
    uint8_t countBytes[4];
    if (!file || length < 4 || fread(countBytes, 1, 4, file.get()) != 4)
    {
        g_Console.Printf("*ERROR FAILED TO READ VERTEX CACHE '%s'...", cachePath);
        return VertexCacheRead::Failed;
    }
    // A stored count of 2^31 or more turns negative here and is caught by count < 0. That test
    // precedes the multiplication, and the maximum of 196605 vertices keeps count*80 within a
    // long; 100 vertices need exactly 8004 bytes.
    int32_t count = static_cast<int32_t>(GetU32(countBytes));
    if (count != expectedCount || count < 0 || count > kMaxCachedVertices ||
        length != 4 + static_cast<long>(count) * kVertexBytes)
    {
        g_Console.Printf("ERROR! VERTEX SIZE MISMATCH BETWEEN CACHE AND MODEL! (%s)", cachePath);
        return VertexCacheRead::Mismatch;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * kVertexBytes);
    // A cache of zero vertices has nothing more to read and yields an empty array.
    if (!bytes.empty() && fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    {
        g_Console.Printf("*ERROR FAILED TO READ VERTEX CACHE '%s'...", cachePath);
        return VertexCacheRead::Failed;
    }
    std::vector<SkinnedVertex> read(count);
    for (int32_t i = 0; i < count; ++i)
        DecodeVertex(&bytes[static_cast<size_t>(i) * kVertexBytes], &read[i]);
    for (int32_t i = 0; i < count; ++i)
        if (!IsUsable(read[i]))
        {
            g_Console.Printf("ERROR! Vertex cache '%s' holds a value no model gives (vertex %d), rebuilding it",
                             cachePath, static_cast<int>(i));
            return VertexCacheRead::BadValue;
        }
    // The caller's previous contents end up in read and are discarded.
    vertices->swap(read);
    return VertexCacheRead::Read;
}

bool CSkinnedVertexCache::Write(const char* cachePath, const std::vector<SkinnedVertex>& vertices)
{
    std::vector<uint8_t> bytes(4 + vertices.size() * kVertexBytes);
    PutU32(bytes.data(), static_cast<uint32_t>(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i)
        EncodeVertex(vertices[i], &bytes[4 + i * kVertexBytes]);

    // The folder result is not checked; a write that then fails is reported below.
    sys::CreateDirectories(kCacheFolder);
    if (WriteWholeDataFile(cachePath, bytes.data(), bytes.size()) == DATA_FILE_WRITTEN)
        return true;
    g_Console.Printf("*ERROR FAILED TO WRITE VERTEX CACHE '%s'...", cachePath);
    return false;
}
