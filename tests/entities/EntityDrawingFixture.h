// tests/entities/EntityDrawingFixture.h
//
// A device (recording or gl) with the entity effect and a robot effect made
// of the entity-pass techniques, both from the shader files under test,
// installed as the game's effects and device; box models installed as entity
// models; entities of the test's own placed in the table; the drawing
// services answering with the test's scene. Everything is put back when the
// test ends.
#pragma once

#include "entities/BaseEntity.h"
#include "entities/EntityDrawing.h"
#include "models/D3DSkinnedMesh.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <memory>
#include <string>
#include <vector>

class CDrawnEntity : public CBaseEntity
{
public:
    explicit CDrawnEntity(int32_t physics) : m_Physics(physics) {}
    int32_t GetPhysicsType() override { return m_Physics; }
    int32_t m_Physics;
};

class EntityDrawingTest : public LoggedRootTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A box mesh of `joints` joints (joint j's box at x = 40 j, bound to j)
    // as the model of the type at the level of detail.
    CD3DSkinnedMesh* InstallModel(int32_t type, int32_t lod, int joints = 1);
    // An entity in the slot, in view, at the position and camera distance.
    CDrawnEntity* Place(int32_t slot, int32_t type, int32_t physics, const D3DXVECTOR3& position,
                        float cameraDistance);
    void DescribeType(int32_t type, int32_t physics);

    CGraphicsJournal* Journal() { return m_Device.Journal(); }
    // The techniques set, in order.
    std::vector<std::string> Techniques();
    // Words of the last "EffectSet:<name>" call at or before `before`
    // (-1: the journal's end); empty when none.
    std::vector<int64_t> LastSet(const char* name, int before = -1);
    // The x of every "gGPUCharacterTranslation" set: which entities the pass
    // placed, in order.
    std::vector<float> PlacedX();

    EGraphicsBackend                              m_Backend = EGraphicsBackend::kRecording;
    CGraphicsTestDevice                           m_Device;
    ID3DXEffect*                                  m_pEntityEffect = nullptr;
    ID3DXEffect*                                  m_pRobotsEffect = nullptr;
    std::vector<std::unique_ptr<CD3DSkinnedMesh>> m_Meshes;
    std::vector<std::unique_ptr<CDrawnEntity>>    m_Entities;

public:
    static EntityPassScene s_Scene;   // what the drawing services answer

private:
    ID3DXEffect*      m_SavedEntityEffect = nullptr;
    ID3DXEffect*      m_SavedRobotsEffect = nullptr;
    IDirect3DDevice9* m_SavedDevice = nullptr;
    CD3DSkinnedMesh*  m_SavedModels[kMaxEntityModels][kEntityModelLods] = {};
    size_t            m_SavedDescriptions = 0;
};

std::vector<int64_t> Words3(float x, float y, float z);
