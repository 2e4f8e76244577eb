/*
 * Rebuilds an indexed mesh from one vertex per triangle corner and fills in its tangent frames.
 * Corners whose position, normal and texture coordinates match bit for bit become one vertex. Each
 * triangle adds its area-weighted tangent to its three vertices. Each vertex's summed tangent is
 * then projected off its normal and normalized, and the binormal is the normal crossed with that
 * tangent. Mend is the only entry point, and the helpers build the weld key, hash it and compute
 * one triangle's weighted tangent.
 */
#include "models/TangentMender.h"

#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstring>
#include <unordered_map>

namespace
{
    // Corners weld when every bit of position, normal and texture coordinates
    // is equal.
    struct WeldKey
    {
        float values[8];
        // The comparison is by bits, so 0.0f and -0.0f give different keys, while a NaN key still
        // equals itself.
        bool operator==(const WeldKey& other) const { return memcmp(values, other.values, sizeof values) == 0; }
    };

    struct WeldKeyHash
    {
        size_t operator()(const WeldKey& key) const
        {
            // The floats are copied into 32-bit words and hashed word by word with xor then
            // multiply (FNV-1a style), so equal bits always hash equally, as operator== requires.
            uint32_t words[8];
            memcpy(words, key.values, sizeof words);
            size_t hash = 1469598103934665603ull;
            for (uint32_t word : words)
                hash = (hash ^ word) * 1099511628211ull;
            return hash;
        }
    };

    WeldKey KeyOf(const MenderVertex& v)
    {
        // The order of the values only has to be the same for every key; both the hash and the
        // comparison read all eight.
        return WeldKey{ { v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.s, v.t } };
    }

    // The triangle's tangent scaled by twice its area, so that larger faces
    // weigh more in the average.
    D3DXVECTOR3 WeightedTangent(const MenderVertex& a, const MenderVertex& b, const MenderVertex& c)
    {
        D3DXVECTOR3 e1 = b.position - a.position, e2 = c.position - a.position, cross;
        D3DXVec3Cross(&cross, &e1, &e2);
        D3DXVECTOR3 normal;
        D3DXVec3Normalize(&normal, &cross);
        D3DXVECTOR4 tangent;
        ComputeTangentBasis(a.position, b.position, c.position, D3DXVECTOR2(a.s, a.t), D3DXVECTOR2(b.s, b.t),
                            D3DXVECTOR2(c.s, c.t), normal, &tangent);
        // The cross product's length is twice the triangle's area. For edges (1,0,0) and (0,1,0)
        // the cross is (0,0,1) with length 1, which is 2 × 0.5. A degenerate triangle therefore
        // gets weight zero.
        return D3DXVECTOR3(tangent.x, tangent.y, tangent.z) * D3DXVec3Length(&cross);
    }
}

bool CTangentMender::Mend(const std::vector<MenderVertex>& corners, const std::vector<uint32_t>& indices,
                          std::vector<MenderVertex>* vertices, std::vector<uint32_t>* outIndices,
                          std::vector<uint32_t>* newToOld)
{
    // The outputs are cleared before validation, so a refused call leaves all three empty.
    vertices->clear();
    outIndices->clear();
    newToOld->clear();
    // Every index is checked before any welding, so a bad index never leaves half-built output.
    for (uint32_t index : indices)
        if (index >= corners.size())
            return false;

    std::unordered_map<WeldKey, uint32_t, WeldKeyHash> welded;
    outIndices->reserve(indices.size());
    for (uint32_t index : indices)
    {
        // emplace inserts only for a new key, giving it the next vertex number. For identical
        // corners 0 and 3, the indices 0,1,2,3 become 0,1,2,0 and newToOld becomes 0,1,2.
        auto found = welded.emplace(KeyOf(corners[index]), static_cast<uint32_t>(vertices->size()));
        if (found.second)
        {
            MenderVertex v = corners[index];
            // Both are zeroed because the tangent is summed over triangles below and the binormal
            // is recomputed at the end.
            v.tangent = v.binormal = D3DXVECTOR3(0, 0, 0);
            vertices->push_back(v);
            newToOld->push_back(index);
        }
        outIndices->push_back(found.first->second);
    }

    // A trailing one or two indices that don't make a whole triangle are welded but add no
    // tangent.
    for (size_t i = 0; i + 2 < outIndices->size(); i += 3)
    {
        uint32_t a = (*outIndices)[i], b = (*outIndices)[i + 1], c = (*outIndices)[i + 2];
        D3DXVECTOR3 tangent = WeightedTangent((*vertices)[a], (*vertices)[b], (*vertices)[c]);
        (*vertices)[a].tangent += tangent;
        (*vertices)[b].tangent += tangent;
        (*vertices)[c].tangent += tangent;
    }

    for (MenderVertex& v : *vertices)
    {
        D3DXVECTOR3 n;
        D3DXVec3Normalize(&n, &v.normal);
        // Removes the part of the sum that lies along the normal. With n=(0,0,1) and a sum of
        // (2,0,1), t is (2,0,0), which normalizes to (1,0,0).
        D3DXVECTOR3 t = v.tangent - n * D3DXVec3Dot(&n, &v.tangent);
        D3DXVec3Normalize(&v.tangent, &t);
        D3DXVec3Cross(&v.binormal, &n, &v.tangent);
    }
    return true;
}
