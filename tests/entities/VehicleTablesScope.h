// tests/entities/VehicleTablesScope.h
//
// For a test that loads vehicle rows: keeps the game's entity descriptions,
// its vehicle rows and one entity type's model slot, empties the first two,
// and gives all three back when it goes. A model installed in the slot stays
// there until then.
#pragma once

#include "entities/EntityDescription.h"
#include "entities/VehicleDefinition.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"

#include <utility>
#include <vector>

class CVehicleTablesScope
{
public:
    explicit CVehicleTablesScope(int type) : m_Type(type), m_pSavedModel(pEntityModels[type][0])
    {
        m_SavedDescriptions.swap(g_EntityDescriptions);
        for (int i = 0; i < kMaxVehicleDefinitions; ++i)
            m_SavedVehicles[i] = std::exchange(g_VehicleDefinitions[i], VehicleDefinition{});
    }

    ~CVehicleTablesScope()
    {
        pEntityModels[m_Type][0] = m_pSavedModel;
        m_Mesh.m_pModel = nullptr;
        m_SavedDescriptions.swap(g_EntityDescriptions);
        for (int i = 0; i < kMaxVehicleDefinitions; ++i)
            g_VehicleDefinitions[i] = m_SavedVehicles[i];
    }

    CVehicleTablesScope(const CVehicleTablesScope&) = delete;
    CVehicleTablesScope& operator=(const CVehicleTablesScope&) = delete;

    void InstallModel(CMS3DXModel* model)
    {
        m_Mesh.m_pModel = model;
        pEntityModels[m_Type][0] = &m_Mesh;
    }

private:
    int                            m_Type;
    CD3DSkinnedMesh                m_Mesh;
    CD3DSkinnedMesh*               m_pSavedModel;
    std::vector<EntityDescription> m_SavedDescriptions;
    VehicleDefinition              m_SavedVehicles[kMaxVehicleDefinitions];
};
