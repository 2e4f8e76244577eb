// models/MS3DWriter.h
//
// CMS3DWriter writes an MS3DFileData as a MilkShape 3D file, field by field,
// little-endian, in the layout CMS3DReader reads: the demo data tree's models
// are made with it (tools/MakeModels.cpp), and tests make their fixture
// models with it. The optional version-4 blocks are written up to the last
// one the data has; an earlier block the data lacks is written empty (no
// comments; vertex extras with no further joints), so that the later ones
// stay where a reader looks for them. A version-3 file gets no optional block.
//
// The shape makers append simple geometry to a file's records: a material, a
// joint, an axis-aligned box, a sphere (outward, or inward for a sky) and a
// flat quad, each as a group of its own bound to one joint (or none, -1).
// They do not check their arguments against the tables: the caller builds
// the file and passes indices it made.
//
// Threads: any; nothing is shared.
#pragma once

#include "models/MS3DFile.h"

#include <cstdint>
#include <vector>

class CMS3DWriter
{
public:
    static void WriteMemory(const MS3DFileData& file, std::vector<uint8_t>* out);
    static bool WriteFile(const char* path, const MS3DFileData& file);   // false (logged) when not written

    static int AddMaterial(MS3DFileData* file, const char* name, const char* texture, const float diffuse[4]);
    static int AddJoint(MS3DFileData* file, const char* name, const char* parent, const float position[3]);
    static void AddKey(MS3DJointRecord* joint, bool rotation, float seconds, float x, float y, float z);
    static int AddBox(MS3DFileData* file, const char* group, const float minimum[3], const float maximum[3],
                      int material, int joint);
    static int AddSphere(MS3DFileData* file, const char* group, const float centre[3], float radius, int rings,
                         int segments, bool inward, int material, int joint);
    // The part of that sphere between two angles from its top (radians, 0 at
    // the top, pi at the bottom): a band, a cap or a bowl.
    static int AddSphereBand(MS3DFileData* file, const char* group, const float centre[3], float radius,
                             float fromPolar, float toPolar, int rings, int segments, bool inward, int material,
                             int joint);
    // A quad in the x/y plane facing -z, from (x0, y0) to (x1, y1) at depth z.
    static int AddQuad(MS3DFileData* file, const char* group, float x0, float y0, float x1, float y1, float z,
                       int material, int joint);
};
