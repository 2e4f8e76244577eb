// models/SkinnedVertexCache.h
//
// The vertex cache keeps the finished vertex array of one skinned mesh in
// "data\cache\<model>.vert", so that the tangent work of a build (the mender
// and the smoothing pass) runs once per model and not on every start. The file
// is a 32-bit little-endian count followed by that many 80-byte vertices, all
// fields 32-bit little-endian floats in SkinnedVertex order; it has no header,
// magic or version.
//
// The cache is an optimisation only. Read refuses a file that is older than
// its model, whose count is not the count the model builds, whose length is
// not exactly the count's, or that holds a value no model gives: a field that
// is not a finite number, a joint index that is not a whole number of a
// model's signed-byte range, or a weight outside what a weight byte gives
// (0 to 2.55). The caller then rebuilds and writes the file again.
// Write goes through a temporary file and a rename, so a failed or cut write
// never leaves a damaged cache behind.
//
// Threads: main thread only (failures are logged).
#pragma once

#include "models/D3DSkinnedMesh.h"

#include <cstdint>
#include <string>
#include <vector>

enum class VertexCacheRead
{
    Read,       // the vertices came from the cache
    Missing,    // no cache file
    Stale,      // the model file is newer than the cache
    Mismatch,   // wrong count or length
    BadValue,   // a value no model gives (see above)
    Failed,     // the file exists but could not be read
};

class CSkinnedVertexCache
{
public:
    static const int kVertexFloats = 20;                  // floats per SkinnedVertex
    static const int32_t kMaxCachedVertices = 3 * 65535;  // three corners of every possible triangle

    // "data\cache\<name>.vert" for the model file "<folders>\<name>.ms3d"; the
    // last five characters of the file name are dropped whatever they are.
    static std::string PathForModel(const char* modelPath);

    static VertexCacheRead Read(const char* cachePath, const char* modelPath, int32_t expectedCount,
                                std::vector<SkinnedVertex>* vertices);
    static bool            Write(const char* cachePath, const std::vector<SkinnedVertex>& vertices);
};
