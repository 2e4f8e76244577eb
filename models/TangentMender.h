// models/TangentMender.h
//
// The tangent-space generator of entity models whose description asks for
// mended tangents. It takes one vertex per triangle corner (position, normal,
// texture coordinates) and the index list of the corners, welds the corners
// that share position, normal and texture coordinates, and gives each welded
// vertex the area-weighted average of the tangents of the triangles around
// it, made orthogonal to its normal. Normals are kept as given.
//
// The result is the welded vertex list, one index per input corner (in corner
// order) into that list, and for each welded vertex the input corner it was
// made from, so that the caller can take per-corner data (bone weights) from
// the source.
//
// Threads: any; nothing is shared.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

struct MenderVertex
{
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    float       s, t;
    D3DXVECTOR3 tangent;     // out
    D3DXVECTOR3 binormal;    // out
};

class CTangentMender
{
public:
    // Corners in, welded vertices out. Indices out of range are refused (false).
    static bool Mend(const std::vector<MenderVertex>& corners, const std::vector<uint32_t>& indices,
                     std::vector<MenderVertex>* vertices, std::vector<uint32_t>* outIndices,
                     std::vector<uint32_t>* newToOld);
};
