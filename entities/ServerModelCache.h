// entities/ServerModelCache.h
//
// The server model cache keeps, for every entity type, the few model values
// that the game logic needs without the drawing meshes: the model's size,
// its highest vertex and its joints (position and kind), one file per type,
// "data\cache\entity_%d.server_model". It is written from the loaded models
// at the end of the entity model loading and read straight back into the
// server model data table, so the table reflects the models of the same
// run, and a type whose model file is missing can still be served from an
// earlier run's file.
//
// The file, little-endian, field by field:
//
//   0   float32   model size (the level-0 mesh's radius)
//   4   float32   highest vertex
//   8   int32     joint count J, every joint of the model
//   12  16 each   min(J, 128) joints: position x, y, z (float32, the joint's
//                 rest position in model space), kind (int32)
//
// so a file is exactly 12 + 16 x min(J, 128) bytes: 150 joints give 2060.
//
// Writing goes to a temporary file beside the cache file, every write and
// the close are checked, and only a whole file is renamed over the old one,
// so a failed write leaves the earlier cache as it was. Reading refuses,
// with a log line and the row left as it was, a file that is short, long,
// has a negative joint count or a number that is not finite.
//
// Threads: main thread only. Lifetime: the table lives for the whole run;
// rows of types without a readable file keep what they held (zero at
// start).
#pragma once

#include "entities/EntityDescription.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>

class CD3DSkinnedMesh;

const int    kMaxServerModelJoints   = 128;
const size_t kServerModelHeaderBytes = 12;
const size_t kServerModelJointBytes  = 16;
const size_t kMaxServerModelBytes    = kServerModelHeaderBytes + kServerModelJointBytes * kMaxServerModelJoints;

struct ServerModelData
{
    float       m_ModelSize;
    float       m_MaxVertexHeight;
    int32_t     m_JointCount;                              // as the file gives it; at most 128 are kept
    D3DXVECTOR3 m_JointPositions[kMaxServerModelJoints];   // model space
    int32_t     m_JointKinds[kMaxServerModelJoints];
};

extern ServerModelData g_ServerModelData[kMaxEntityTypes];

// Writes one cache file for every type whose first level of detail loaded;
// a file that cannot be written costs only its type.
void SaveServerModelCache();
// Reads every type's cache file into its row of the table.
void LoadServerModelCache();

// The cache file's name for a type.
void ServerModelCachePath(int32_t type, char* out, size_t size);
// The size of a cache file of a model with that many joints.
size_t ServerModelFileSize(int32_t joints);
// The bytes of a type's cache file for the mesh.
size_t EncodeServerModel(CD3DSkinnedMesh& mesh, uint8_t* out, size_t size);
// Reads a cache file's bytes into the row; false, logged with the name and
// the row untouched, when the bytes are not one whole sound file.
bool DecodeServerModel(const uint8_t* data, size_t size, const char* name, ServerModelData* row);
