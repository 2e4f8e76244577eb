// bench/BenchSoldierModel.h
//
// The demo human as the skeleton model of every soldier, with no device: the
// precise ray test reads only the mesh's source vertices, so the benchmarks
// that shoot at soldiers need nothing of the graphics layer. Made once per
// program; a soldier of type kHumanSkeletonModel with identity bone matrices
// stands in the model's own pose, his chest 7 units above his feet.
#pragma once

#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityMeshTest.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "tools/fixtures/HumanModel.h"

#include <vector>

inline CD3DSkinnedMesh& BenchSoldierMesh()
{
    static CD3DSkinnedMesh* mesh = [] {
        std::vector<uint8_t> bytes;
        CMS3DWriter::WriteMemory(human::MakeHuman(human::kSoldierLook), &bytes);
        CMS3DXModel* model = new CMS3DXModel;
        model->LoadMemory(bytes.data(), bytes.size(), "");
        CD3DSkinnedMesh* made = new CD3DSkinnedMesh;
        made->CreateFromMS3DXFile(model, nullptr, -1, 0, 0);
        pEntityModels[kHumanSkeletonModel][1] = made;
        if (g_EntityDescriptions.size() <= static_cast<size_t>(kHumanSkeletonModel))
            g_EntityDescriptions.resize(kHumanSkeletonModel + 1);
        g_EntityDescriptions[kHumanSkeletonModel].PhysicsType = kPhysicsHuman;
        return made;
    }();
    return *mesh;
}

// Makes `soldier` a soldier of the benchmark's human model standing at `feet`.
inline void MakeBenchSoldier(CBaseEntity& soldier, const D3DXVECTOR3& feet)
{
    BenchSoldierMesh();
    soldier.m_Type = kHumanSkeletonModel;
    soldier.m_vPosition = feet;
    for (D3DXMATRIX& m : soldier.m_BoneMatrices)
        m = IdentityMatrix();
}
