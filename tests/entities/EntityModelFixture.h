// tests/entities/EntityModelFixture.h
//
// Helpers for the tests of the generated entity models: a model made by the
// entity set's generators, written into the test's data root and built into
// a skinned mesh as the game builds it; the mesh's vertices skinned on the
// CPU exactly as the entity shader skins them; and the pieces the mesh falls
// into once posed.
#pragma once

#include "models/D3DSkinnedMesh.h"
#include "models/MS3DFile.h"

#include <memory>
#include <string>
#include <vector>

struct IDirect3DDevice9;

namespace entitymodels
{
    // Writes the file as "data\models\<name>.ms3d" and builds a mesh from it
    // on the device (null for none), without textures; null when it failed.
    std::unique_ptr<CD3DSkinnedMesh> BuildMesh(const MS3DFileData& file, const std::string& name,
                                               IDirect3DDevice9* device);

    // Every buffer vertex of the mesh as posed by its joints' skinning matrices.
    std::vector<D3DXVECTOR3> SkinnedPositions(const CD3DSkinnedMesh& mesh);

    // The number of connected pieces of the drawn triangles: triangles that
    // share a corner position (within 0.001 units) after skinning are one
    // piece. A body made of separate bricks has one piece per brick; a body
    // whose seams tear has more pieces once posed.
    int CountPieces(const CD3DSkinnedMesh& mesh, const std::vector<D3DXVECTOR3>& positions);

    // The longest triangle edge after skinning divided by the longest at rest:
    // well above 1 when a vertex is weighted to a joint that does not carry it.
    float LongestEdgeStretch(const CD3DSkinnedMesh& mesh, const std::vector<D3DXVECTOR3>& positions);

    // The buffer vertices whose first joint is `joint`.
    std::vector<size_t> VerticesOfJoint(const CD3DSkinnedMesh& mesh, int joint);

    int FindJoint(const CD3DSkinnedMesh& mesh, const char* name);   // -1 when absent
}
