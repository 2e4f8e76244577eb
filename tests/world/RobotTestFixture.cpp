/*
 * Sets up robot renderer tests. SetUp creates the test device on m_Backend, copies four shipped
 * shader files into data\shaders, writes the fixture city model, then saves and replaces the
 * engine's device pointers, the robot effect, the menu state and the view matrices. TearDown
 * releases the robots and puts every saved value back. The backend must be chosen through
 * UseBackend before SetUp runs, because the device is created there.
 */
#include "tests/support/ShippedFiles.h"
#include "tests/world/RobotTestFixture.h"

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "models/MS3DWriter.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "ui/GUI.h"

#include <cstdio>

namespace
{
    // An opaque mid-grey RGBA colour, shared by every material of the fixture model.
    const float kGrey[4] = { 0.6f, 0.6f, 0.6f, 1.0f };

    // Copies the shipped shader text into the test root byte for byte. A failed ASSERT_NE here
    // returns only from this helper, so SetUp carries on.
    void CopyShader(const char* name)
    {
        const std::string text = ShippedShader(name);
        sys::CreateDirectories("data\\shaders");
        FILE* out = sys::OpenFile((std::string("data\\shaders\\") + name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }
}

// Materials get indices 0 to 2, and the extras follow from 3: with extraMaterials = 2 the model
// has five, the last two named "Extra0" and "Extra1". The ground and the sky take joint -1
// (unbound), while the tower is bound to the "barrel" joint, which is the parent of "turret".
MS3DFileData FixtureCityModel(int extraMaterials)
{
    MS3DFileData file;
    const int ground = CMS3DWriter::AddMaterial(&file, "Ground", "ground", kGrey);
    const int towers = CMS3DWriter::AddMaterial(&file, "Towers", "towers", kGrey);
    const int sky = CMS3DWriter::AddMaterial(&file, "MainMenuSkyDome", "sky", kGrey);
    for (int i = 0; i < extraMaterials; ++i)
        CMS3DWriter::AddMaterial(&file, ("Extra" + std::to_string(i)).c_str(), "extra", kGrey);
    const float origin[3] = { 0, 0, 0 };
    const int barrel = CMS3DWriter::AddJoint(&file, "barrel", "", origin);
    CMS3DWriter::AddJoint(&file, "turret", "barrel", origin);
    const float groundMin[3] = { -10, -0.5f, -10 }, groundMax[3] = { 10, 0, 10 };
    CMS3DWriter::AddBox(&file, "ground", groundMin, groundMax, ground, -1);
    const float towerMin[3] = { -2, 0, -2 }, towerMax[3] = { 2, 8, 2 };
    CMS3DWriter::AddBox(&file, "tower", towerMin, towerMax, towers, barrel);
    CMS3DWriter::AddSphere(&file, "sky", origin, 40.0f, 4, 6, true, sky, -1);
    return file;
}

// Counts the triangles by building a fresh default model, so the count follows whatever shapes
// FixtureCityModel adds.
int FixtureCityTriangles()
{
    return static_cast<int>(FixtureCityModel().triangles.size());
}

void RobotTest::SetUp()
{
    // The base class SetUp runs first, so the shader and model files are written into the test's
    // own root.
    LoggedRootTest::SetUp();
    ASSERT_TRUE(m_Device.Create(m_Backend)) << m_Device.Error();
    CopyShader("Common.fxh");
    CopyShader("FogOfWar.fxh");
    CopyShader("EntityPasses.fxh");
    CopyShader("robots.shader");
    WriteCityModel(FixtureCityModel());
    m_pSavedDevice = g_pD3DDevice;
    // The robot effect is saved and then cleared, so each test starts with no effect loaded.
    m_pSavedEffect = pRobotsEffect;
    pRobotsEffect = nullptr;
    m_pSavedEngineDevice = g_Engine.m_D3D.m_pDevice;
    // Both the global device and the engine's device now point at the test device.
    g_pD3DDevice = g_Engine.m_D3D.m_pDevice = m_Device.Device();
    m_SavedOpenCount = g_Engine.m_GUI.openCount;
    m_SavedMenuScreen = g_Engine.m_GUI.menuScreen;
    m_SavedView = g_matView;
    m_SavedProjection = g_matProjection;
    D3DXMATRIX view, projection;
    // The eye stands about 25.7 units from the origin, and the 40-unit sky sphere reaches about 66
    // units out, well inside the far plane at 200.
    const D3DXVECTOR3 eye(0, 6, -25), at(0, 3, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 0.5f, 200.0f);
    g_matView = view;
    g_matProjection = projection;
    // The view position is the negated eye, (0, -6, 25).
    g_Engine.m_vViewPosition = -eye;
    g_RobotPartsFailed = 0;
}

void RobotTest::TearDown()
{
    // The robots are released while the test device is still current, before the saved device
    // pointers return.
    ReleaseRobots();
    g_RobotResourceServices = kDeviceRobotResourceServices;
    g_RobotPartsFailed = 0;
    g_MainMenuVisualization = 0;
    pRobotsEffect = m_pSavedEffect;
    g_pD3DDevice = m_pSavedDevice;
    g_Engine.m_D3D.m_pDevice = m_pSavedEngineDevice;
    g_Engine.m_GUI.openCount = m_SavedOpenCount;
    g_Engine.m_GUI.menuScreen = m_SavedMenuScreen;
    g_matView = m_SavedView;
    g_matProjection = m_SavedProjection;
    // The view position goes back to zero and not to a saved value.
    g_Engine.m_vViewPosition = D3DXVECTOR3(0, 0, 0);
    LoggedRootTest::TearDown();
}

void RobotTest::WriteCityModel(const MS3DFileData& file)
{
    sys::CreateDirectories("data\\models");
    ASSERT_TRUE(CMS3DWriter::WriteFile(kMainMenuCityModelFile, file));
}

void RobotTest::OpenMenu(bool open)
{
    g_Engine.m_GUI.openCount = open ? 1 : 0;
    g_Engine.m_GUI.menuScreen = open ? 1 : 0;
}
