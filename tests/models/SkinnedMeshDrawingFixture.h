// tests/models/SkinnedMeshDrawingFixture.h
//
// A recording device with the game's entity effect loaded from the effect
// file under test (copied into the test's data root with its shared
// include), installed as the entity and robot effects and as the engine's
// device, and skinned meshes built on that device. Everything is put back
// when the test ends.
#pragma once

#include "models/D3DSkinnedMesh.h"
#include "models/MS3DFile.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <memory>
#include <string>
#include <vector>

class SkinnedMeshDrawing : public LoggedRootTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void             UseBackend(EGraphicsBackend backend) { m_Backend = backend; }
    CD3DSkinnedMesh* Build(const MS3DFileData& file, const char* name);
    CGraphicsJournal* Journal() { return m_Device.Journal(); }
    // Words of the last "EffectSet:<name>" call, empty when there was none.
    std::vector<int64_t> LastSet(const char* name);
    int Count(const std::string& name) { return Journal()->Count(name.c_str()); }

    EGraphicsBackend                              m_Backend = EGraphicsBackend::kRecording;
    CGraphicsTestDevice                           m_Device;
    ID3DXEffect*                                  m_pEffect = nullptr;
    std::vector<std::unique_ptr<CD3DSkinnedMesh>> m_Meshes;

private:
    ID3DXEffect*      m_SavedEntityEffect = nullptr;
    ID3DXEffect*      m_SavedRobotsEffect = nullptr;
    IDirect3DDevice9* m_SavedDevice = nullptr;
};

// Glass panes, a plain box and a box whose maps are interior: three subsets.
MS3DFileData MakeThreeSubsetModel();
