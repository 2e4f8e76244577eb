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
// MS3DFileData at the end holds a whole file as records: CMS3DReader
// (models/MS3DReader.h) fills it from a file or from memory after checking
// every count, index and name against the data, and CMS3DWriter
// (models/MS3DWriter.h) writes one out. The model classes take their own
// structures from it. Main thread only, like every reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// ---------------------------------------------------------------------------
// A whole file as records, in file order. Every index in it has been checked
// by the reader: vertex, triangle, group, material and joint indices lie
// inside their arrays (or are -1 where the format allows "none"), every name
// is terminated inside its field, and every joint's parent was found.

struct MS3DGroupRecord
{
    uint8_t               flags = 0;
    char                  name[kMS3DNameLength] = {};
    std::vector<uint16_t> triangleIndices;
    int8_t                materialIndex = -1;   // -1 = no material
};

struct MS3DJointRecord : MS3DJointHeader
{
    std::vector<MS3DKeyframe> rotationKeys;   // numRotationKeys of them
    std::vector<MS3DKeyframe> positionKeys;   // numPositionKeys of them
    int32_t                   parentIndex = -1;   // first joint whose name matches the parent name
                                                  // without regard to case; -1 for a root
};

// A comment of a group, material or joint; comments whose index lies outside
// their table are dropped when read.
struct MS3DComment
{
    int32_t     index = 0;
    std::string text;                        // no terminator in the file
};

struct MS3DFileData
{
    int32_t                      version = kMS3DVersion4;
    std::vector<MS3DVertex>      vertices;
    std::vector<MS3DTriangle>    triangles;
    std::vector<MS3DGroupRecord> groups;
    std::vector<MS3DMaterial>    materials;
    MS3DAnimationSettings        animation = { 24.0f, 0.0f, 0 };
    std::vector<MS3DJointRecord> joints;

    // The optional version-4 blocks, each present only when the file has it.
    bool                         hasComments = false;
    std::vector<MS3DComment>     groupComments;
    std::vector<MS3DComment>     materialComments;
    std::vector<MS3DComment>     jointComments;
    bool                         hasModelComment = false;
    std::string                  modelComment;
    bool                         hasVertexExtras = false;
    int32_t                      vertexExtraSubVersion = kMS3DVertexExtraSubVersion2;
    std::vector<MS3DVertexExtra> vertexExtras;   // one per vertex
    bool                         hasJointExtras = false;
    std::vector<MS3DJointExtra>  jointExtras;    // one per joint
    bool                         hasModelExtra = false;
    MS3DModelExtra               modelExtra = {};
};
