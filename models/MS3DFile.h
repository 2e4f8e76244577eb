// models/MS3DFile.h
//
// The MilkShape 3D binary model file (".ms3d"): every model of the game, from
// entity and character models to city tiles, robots, particles and the sky,
// is one of these. The file is a run of sections with no padding, all numbers
// little-endian: the header, vertices, triangles, groups, materials, the
// animation settings, joints with their keys, and, in version 4, optional
// blocks of comments, vertex extras, joint extras and model extras.
//
// The records below hold one file record each, field for field, in file order.
// They are plain structs: the readers (CModel, CMS3DXModel and
// CMS3DAnimatedModel) take a file apart field by field into them, never by
// copying a record's bytes, so the sizes given here are the file's and not
// sizeof. A group record has a variable length and is read straight into the
// reader's own group record.
//
// Nothing here reads a file; the constants and records are shared by the
// three readers. Main thread only, like every reader.
#pragma once

#include <cstdint>

// Header.
const char    kMS3DIdentifier[] = "MS3D000000";   // the first ten bytes, no terminator in the file
const int     kMS3DIdentifierLength = 10;
const int32_t kMS3DVersion3 = 3;
const int32_t kMS3DVersion4 = 4;

// Field widths.
const int kMS3DNameLength = 32;        // group, material and joint names
const int kMS3DFileNameLength = 128;   // texture and alpha-map file names

// Sizes of the records in the file, in bytes.
const int kMS3DHeaderSize = 14;
const int kMS3DVertexSize = 15;
const int kMS3DTriangleSize = 70;
const int kMS3DGroupFixedSize = 36;    // plus 2 bytes per triangle index
const int kMS3DMaterialSize = 361;
const int kMS3DAnimationSettingsSize = 12;
const int kMS3DJointHeaderSize = 93;
const int kMS3DKeyframeSize = 16;
const int kMS3DVertexExtraSize1 = 6;   // vertex-extra sub-version 1
const int kMS3DVertexExtraSize2 = 10;  // vertex-extra sub-version 2

// Sub-versions of the optional version-4 blocks that the readers understand.
const int32_t kMS3DCommentSubVersion = 1;
const int32_t kMS3DVertexExtraSubVersion1 = 1;
const int32_t kMS3DVertexExtraSubVersion2 = 2;
const int32_t kMS3DJointExtraSubVersion = 1;
const int32_t kMS3DModelExtraSubVersion = 1;

struct MS3DHeader
{
    char    identifier[kMS3DIdentifierLength];   // "MS3D000000", not terminated
    int32_t version;
};

struct MS3DVertex
{
    uint8_t flags;
    float   position[3];
    int8_t  boneIndex;        // joint index, -1 = not bound to a joint
    uint8_t referenceCount;
};

struct MS3DTriangle
{
    uint16_t flags;
    uint16_t vertexIndices[3];
    float    normals[3][3];   // one normal per corner
    float    u[3];            // texture u of the three corners
    float    v[3];            // texture v of the three corners
    uint8_t  smoothingGroup;
    uint8_t  groupIndex;
};

struct MS3DMaterial
{
    char   name[kMS3DNameLength];
    float  ambient[4];        // r, g, b, a
    float  diffuse[4];
    float  specular[4];
    float  emissive[4];
    float  shininess;
    float  transparency;
    int8_t mode;
    char   texture[kMS3DFileNameLength];
    char   alphaMap[kMS3DFileNameLength];
};

struct MS3DAnimationSettings
{
    float   framesPerSecond;
    float   currentTime;
    int32_t totalFrames;
};

// The fixed part of a joint; its rotation keys and then its position keys
// follow it in the file.
struct MS3DJointHeader
{
    uint8_t  flags;
    char     name[kMS3DNameLength];
    char     parentName[kMS3DNameLength];   // empty for a root joint
    float    rotation[3];                   // rest rotation, Euler angles in radians
    float    position[3];                   // rest position
    uint16_t numRotationKeys;
    uint16_t numPositionKeys;
};

// A rotation key holds Euler angles in radians, a position key a translation.
struct MS3DKeyframe
{
    float time;               // seconds in the file
    float value[3];
};

// One record per vertex, in vertex order, after the comments.
struct MS3DVertexExtra
{
    int8_t   boneIndices[3];  // three further joints
    uint8_t  weights[3];      // percent
    uint32_t extra;           // sub-version 2 only
};

// One colour per joint, in joint order.
struct MS3DJointExtra
{
    float colour[3];
};

struct MS3DModelExtra
{
    float   jointSize;
    int32_t transparencyMode;
    float   alphaReference;
};
