/*
 * Builds skinned meshes from MS3D data and measures their posed vertex positions for tests.
 * BuildMesh writes the data to a file under data\models, loads it back and creates the mesh from
 * that model. SkinnedPositions blends each source vertex through its weighted joints' skinning
 * matrices. CountPieces and LongestEdgeStretch then measure such positions, indexed like the
 * source vertices, over the drawn triangles only. VerticesOfJoint and FindJoint look up vertices
 * by first bone index and joints by name.
 */
#include "tests/entities/EntityModelFixture.h"

#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <tuple>

namespace entitymodels
{
    namespace
    {
        // Finds the set's root with path halving: each step points a node at its grandparent, so
        // later lookups walk shorter chains. Every index in parent must lie within the vector.
        int Root(std::vector<int>& parent, int i)
        {
            while (parent[static_cast<size_t>(i)] != i)
            {
                parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
                i = parent[static_cast<size_t>(i)];
            }
            return i;
        }

        // Hangs a's root under b's root; joining two vertices already in one set changes nothing.
        void Join(std::vector<int>& parent, int a, int b)
        {
            parent[static_cast<size_t>(Root(parent, a))] = Root(parent, b);
        }

        // A subset counts only when the mesh has a model, the subset has a matching group, and
        // that group's name does not start with '*'. A mesh without a model has no drawn subsets.
        bool IsDrawn(const CD3DSkinnedMesh& mesh, size_t subset)
        {
            return mesh.m_pModel && subset < mesh.m_pModel->m_Groups.size() &&
                   mesh.m_pModel->m_Groups[subset].name[0] != '*';
        }

        float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
        {
            const D3DXVECTOR3 d = a - b;
            return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }

        // The longest edge of the drawn triangles for the given positions.
        float LongestEdge(const CD3DSkinnedMesh& mesh, const std::vector<D3DXVECTOR3>& positions)
        {
            float longest = 0.0f;
            for (size_t s = 0; s < mesh.m_Subsets.size(); ++s)
            {
                if (!IsDrawn(mesh, s))
                    continue;
                const MeshSubset& subset = mesh.m_Subsets[s];
                // Walks whole triangles only, so one or two trailing vertices are ignored.
                // Example: m_Start 0 and m_Count 7 give triangles at 0 and 3 and skip vertex 6.
                for (int32_t v = subset.m_Start; v + 2 < subset.m_Start + subset.m_Count; v += 3)
                    for (int c = 0; c < 3; ++c)
                        longest = std::max(longest, Distance(positions[static_cast<size_t>(v + c)],
                                                             positions[static_cast<size_t>(v + (c + 1) % 3)]));
            }
            return longest;
        }
    }

    // Takes the same file-load path as game data. It returns null if writing, loading or mesh
    // creation fails.
    std::unique_ptr<CD3DSkinnedMesh> BuildMesh(const MS3DFileData& file, const std::string& name,
                                               IDirect3DDevice9* device)
    {
        sys::CreateDirectories("data\\models");
        const std::string path = "data\\models\\" + name + ".ms3d";
        if (!CMS3DWriter::WriteFile(path.c_str(), file))
            return nullptr;
        CMS3DXModel* model = new CMS3DXModel;
        if (!model->LoadFile(path.c_str()))
        {
            delete model;
            return nullptr;
        }
        auto mesh = std::make_unique<CD3DSkinnedMesh>();
        if (FAILED(mesh->CreateFromMS3DXFile(model, device, -1, 0, 0)))
        {
            mesh->Release();
            return nullptr;
        }
        return mesh;
    }

    std::vector<D3DXVECTOR3> SkinnedPositions(const CD3DSkinnedMesh& mesh)
    {
        std::vector<D3DXVECTOR3> out;
        out.reserve(mesh.m_SourceVertices.size());
        for (const SkinnedVertex& v : mesh.m_SourceVertices)
        {
            const D3DXVECTOR3 p(v.position[0], v.position[1], v.position[2]);
            D3DXVECTOR3 sum(0, 0, 0);
            float total = 0.0f;
            for (int i = 0; i < 4; ++i)
            {
                if (v.weights[i] <= 0.0f)
                    continue;
                // Bone indices are stored as floats, and rounding turns 2.9999 into joint 3. An
                // index outside the joints leaves that weighted share at the rest position.
                const int joint = static_cast<int>(std::floor(v.boneIndices[i] + 0.5f));
                D3DXVECTOR3 moved = p;
                if (joint >= 0 && joint < static_cast<int>(mesh.m_Joints.size()))
                    D3DXVec3TransformCoord(&moved, &p, &mesh.m_Joints[static_cast<size_t>(joint)].m_Skinning);
                sum += moved * v.weights[i];
                total += v.weights[i];
            }
            // The weighted sum is used as it stands. The total only tells whether any positive
            // weight was found, and without one the vertex keeps its rest position.
            out.push_back(total > 0.0f ? sum : p);
        }
        return out;
    }

    int CountPieces(const CD3DSkinnedMesh& mesh, const std::vector<D3DXVECTOR3>& positions)
    {
        std::vector<int> parent(positions.size());
        std::iota(parent.begin(), parent.end(), 0);
        std::map<std::tuple<long, long, long>, int> firstAt;
        std::vector<int> drawn;
        for (size_t s = 0; s < mesh.m_Subsets.size(); ++s)
        {
            if (!IsDrawn(mesh, s))
                continue;
            const MeshSubset& subset = mesh.m_Subsets[s];
            // Each vertex joins the one before it in its triangle. It also joins the first drawn
            // vertex at the same position, rounded to thousandths, so triangles sharing a corner
            // form one piece. Example: x 1.0004 and 1.0001 both key to 1000.
            for (int32_t v = subset.m_Start; v < subset.m_Start + subset.m_Count; ++v)
            {
                drawn.push_back(v);
                if ((v - subset.m_Start) % 3 != 0)
                    Join(parent, v, v - 1);
                const D3DXVECTOR3& p = positions[static_cast<size_t>(v)];
                const auto key = std::make_tuple(std::lround(p.x * 1000.0f), std::lround(p.y * 1000.0f),
                                                 std::lround(p.z * 1000.0f));
                const auto found = firstAt.emplace(key, v);
                if (!found.second)
                    Join(parent, v, found.first->second);
            }
        }
        // Only roots of drawn vertices are counted, so undrawn vertices never add pieces, and a
        // mesh with nothing drawn gives 0.
        std::vector<int> roots;
        for (int v : drawn)
            roots.push_back(Root(parent, v));
        std::sort(roots.begin(), roots.end());
        return static_cast<int>(std::unique(roots.begin(), roots.end()) - roots.begin());
    }

    // A result of 2.0 means the longest drawn edge doubled from the rest pose. The result is 0
    // when there are no drawn triangles.
    float LongestEdgeStretch(const CD3DSkinnedMesh& mesh, const std::vector<D3DXVECTOR3>& positions)
    {
        std::vector<D3DXVECTOR3> rest;
        for (const SkinnedVertex& v : mesh.m_SourceVertices)
            rest.emplace_back(v.position[0], v.position[1], v.position[2]);
        const float before = LongestEdge(mesh, rest);
        return before > 0.0f ? LongestEdge(mesh, positions) / before : 0.0f;
    }

    // Only the first bone index is checked, and it is truncated, so 2.7 counts for joint 2.
    std::vector<size_t> VerticesOfJoint(const CD3DSkinnedMesh& mesh, int joint)
    {
        std::vector<size_t> out;
        for (size_t i = 0; i < mesh.m_SourceVertices.size(); ++i)
            if (static_cast<int>(mesh.m_SourceVertices[i].boneIndices[0]) == joint)
                out.push_back(i);
        return out;
    }

    // Returns the first joint whose name matches exactly, or -1.
    int FindJoint(const CD3DSkinnedMesh& mesh, const char* name)
    {
        for (size_t j = 0; j < mesh.m_Joints.size(); ++j)
            if (strcmp(mesh.m_Joints[j].m_Name, name) == 0)
                return static_cast<int>(j);
        return -1;
    }
}
