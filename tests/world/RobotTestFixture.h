// tests/world/RobotTestFixture.h
//
// The robot renderer under test: a device on the backend the test picks,
// made the engine's device while the test runs, in a data root of its own
// with the shipped robot effect and a small city model made by the test
// (FixtureCityModel: a ground box, a tower bound to the "barrel" joint and
// an inward sky sphere whose material is a "MainMenuSky" one). The robots'
// globals, the part model table entry of the city, the interface's menu
// state and the view matrices are given back when the test ends.
#pragma once

#include "models/MS3DFile.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "world/Robot.h"

#include <string>

// Materials: 0 "Ground" ("ground"), 1 "Towers" ("towers"), 2 "MainMenuSkyDome"
// ("sky"); joints "barrel" and "turret".
MS3DFileData FixtureCityModel(int extraMaterials = 0);
int          FixtureCityTriangles();

class RobotTest : public LoggedRootTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void UseBackend(EGraphicsBackend backend) { m_Backend = backend; }
    void WriteCityModel(const MS3DFileData& file);
    void OpenMenu(bool open);
    CGraphicsJournal* Journal() { return m_Device.Journal(); }
    RobotPartModel&   City() { return g_RobotPartModels[kMainMenuCityPart]; }

    EGraphicsBackend    m_Backend = EGraphicsBackend::kRecording;
    CGraphicsTestDevice m_Device;

private:
    IDirect3DDevice9* m_pSavedDevice = nullptr;
    IDirect3DDevice9* m_pSavedEngineDevice = nullptr;
    ID3DXEffect*      m_pSavedEffect = nullptr;
    int32_t           m_SavedOpenCount = 0;
    uint8_t           m_SavedMenuScreen = 0;
    D3DXMATRIX        m_SavedView, m_SavedProjection;
};
