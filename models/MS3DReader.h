// models/MS3DReader.h
//
// CMS3DReader takes a MilkShape 3D file apart into an MS3DFileData, record for
// record, from a file or from bytes in memory (an archive entry). A model file
// is outside input: every count is checked against the bytes that remain
// before anything is sized from it, every vertex, triangle, group, material
// and joint index against its table, every name and file name for its
// terminator inside its field, and every joint's parent name against the
// joints. A file that fails any check is refused whole, with one log line
// naming the file and the fault, and the output is left empty.
//
// How far a read goes:
//   Basic     versions 3 and 4; stops after the joints, whatever follows;
//   Extended  version 4 only; then the comments and the vertex extras when
//             the file goes on;
//   All       version 4 only; then also the joint extras and model extras.
// An optional block of a sub-version the reader does not know ends the read
// there, since the layout of what follows it is unknown.
//
// Threads: main thread only (a refusal is written to the engine's log).
#pragma once

#include "models/MS3DFile.h"

#include <cstddef>
#include <cstdint>

enum class MS3DReadDepth
{
    Basic,
    Extended,
    All,
};

class CMS3DReader
{
public:
    static constexpr int64_t kMaxFileSize = 256 * 1024 * 1024;   // larger files are refused unread

    static bool ReadFile(const char* path, MS3DReadDepth depth, MS3DFileData* out);
    static bool ReadMemory(const uint8_t* data, size_t size, const char* name, MS3DReadDepth depth,
                           MS3DFileData* out);
};
