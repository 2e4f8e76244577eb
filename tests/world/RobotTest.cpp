// The robot renderer on the recording device: the resources InitRobots and
// LoadRobotParts make, their constants and vertex data, failures that are
// logged and never escape (nor come back every frame), the main-menu scene's
// draw, the shadow camera and the constants chosen per frame.
#include "tests/world/RobotTestFixture.h"

#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "platform/system/Paths.h"
#include "terrain/Sky.h"
#include "world/GameWorld.h"
#include "world/MainMenuScene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    // Replaces the vertex declaration creator in g_RobotResourceServices. It nulls the output and
    // returns E_OUTOFMEMORY, so the caller sees a failed creation that made no object.
    HRESULT FailDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9** out)
    {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    // Fails texture creation in the same way; the test below uses it to fail the shadow-map render
    // target.
    HRESULT FailTexture(uint32_t, uint32_t, uint32_t, D3DFORMAT, IDirect3DTexture9** out)
    {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    // Fails vertex buffer creation in the same way, for the buffers LoadRobotParts makes.
    HRESULT FailBuffer(uint32_t, IDirect3DVertexBuffer9** out)
    {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }

    // Starts at NAN, so if GetFloat writes nothing the result compares unequal to every expected
    // number instead of matching a zero default.
    float Float(ID3DXEffect* effect, const char* name)
    {
        float value = NAN;
        effect->GetFloat(name, &value);
        return value;
    }

    // Each component starts at NAN for the same reason as in Float.
    D3DXVECTOR4 Vector(ID3DXEffect* effect, const char* name)
    {
        D3DXVECTOR4 value(NAN, NAN, NAN, NAN);
        effect->GetVector(name, &value);
        return value;
    }

    // Counts every occurrence of text in log. The search restarts one past each hit, so
    // overlapping matches count too: "aa" in "aaa" gives 2. The tests use it to prove an error
    // line appears exactly once across several frames.
    int CountLogLines(const std::string& log, const std::string& text)
    {
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
}

TEST_F(RobotTest, InitRobotsMakesTheEffectTheDeclarationAndTheShadowMap)
{
    InitRobots(&g_Engine);
    ASSERT_NE(pRobotsEffect, nullptr) << Log();
    EXPECT_NE(g_pRobotVertexDeclaration, nullptr);
    EXPECT_NE(g_pRobotShadowMap, nullptr);
    EXPECT_NE(g_pRobotShadowMapSurface, nullptr);
    // Count filters the journal by call name and the listed arguments; here the declaration's
    // element count of 5.
    EXPECT_EQ(Journal()->Count("CreateVertexDeclaration", { 5 }), 1) << "the five elements of the 56-byte vertex";
    // A single 2048x2048, one-level R32F render target is made, and only once.
    EXPECT_EQ(Journal()->Count("CreateTexture", { 2048, 2048, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F }), 1);

    // Light constants InitRobots writes into the effect, checked by parameter name.
    struct Constant { const char* name; float value; };
    const Constant kConstants[] = {
        { "light.spotInnerCone", 1.5707964f }, { "light.spotOuterCone", 2.268928f }, { "light.radius", 150.0f } };
    for (const Constant& c : kConstants)
        EXPECT_FLOAT_EQ(Float(pRobotsEffect, c.name), c.value) << c.name;
    float direction[3] = {};
    // light.dir is read as three raw floats; only x and z are checked, y is left open.
    pRobotsEffect->GetValue("light.dir", direction, sizeof direction);
    EXPECT_EQ(direction[0], 1.0f);
    EXPECT_EQ(direction[2], 1.0f);
    EXPECT_EQ(Vector(pRobotsEffect, "light.diffuse").w, 1.0f);
    // Every technique the renderer later selects must exist in the compiled effect.
    for (const char* technique : { "MainMenuVisualization", "MainMenuVisualizationReflection", "SelfShadowMap" })
        EXPECT_NE(pRobotsEffect->GetTechniqueByName(technique), nullptr) << technique;
}

TEST_F(RobotTest, AFailedDeclarationIsLoggedAndTheGameGoesOnWithoutRobots)
{
    // The service is swapped before InitRobots, so the declaration step fails during init.
    g_RobotResourceServices.m_pfnCreateVertexDeclaration = &FailDeclaration;
    EXPECT_NO_THROW(InitRobots(&g_Engine));
    EXPECT_EQ(pRobotsEffect, nullptr);
    EXPECT_NE(Log().find("Failed to create vertex declaration."), std::string::npos) << Log();
    OpenMenu(true);
    // Clearing after OpenMenu means only RenderRobots' own calls are counted. With no effect, the
    // menu frame draws nothing and still clears the flag.
    Journal()->Clear();
    RenderRobots(&g_Engine);
    EXPECT_EQ(Journal()->Count("DrawPrimitive"), 0);
    EXPECT_EQ(g_MainMenuVisualization, 0);
}

TEST_F(RobotTest, AFailedShadowMapOnlyPrints)
{
    // Only the shadow map fails here; the effect survives and the log message is the only sign of
    // the failure.
    g_RobotResourceServices.m_pfnCreateTexture = &FailTexture;
    InitRobots(&g_Engine);
    EXPECT_NE(pRobotsEffect, nullptr);
    EXPECT_EQ(g_pRobotShadowMap, nullptr);
    EXPECT_NE(Log().find("Failed to create robotshadow map InitRobots!"), std::string::npos) << Log();
}

TEST_F(RobotTest, LoadRobotPartsBuildsTheCityInTheRobotVertexFormat)
{
    InitRobots(&g_Engine);
    // As in every test here, InitRobots runs first so the effect and declaration exist when parts
    // load.
    ASSERT_TRUE(LoadRobotParts(&City())) << Log();
    const int triangles = FixtureCityTriangles();
    EXPECT_EQ(City().m_NumTriangles, triangles);
    EXPECT_EQ(City().m_NumMaterials, 3);
    // Each buffer holds triangles * 3 vertices of 56 bytes. Two buffers of that size are expected.
    EXPECT_EQ(Journal()->Count("CreateVertexBuffer", { triangles * 3 * 56 }), 2) << "the full and the LOD buffer";
    EXPECT_EQ(City().m_MaterialIsSky[2], 1);
    EXPECT_EQ(City().m_MaterialIsSky[0], 0);
    // Material 1 starts at triangle 12 and spans 12 triangles, so material 0 covers triangles 0 to
    // 11 and material 1 covers vertices 36 to 71.
    EXPECT_EQ(City().m_MaterialFirstTriangle[0], 0);
    EXPECT_EQ(City().m_MaterialFirstTriangle[1], 12);
    EXPECT_EQ(City().m_MaterialTriangles[1], 12);
    char line[160];
    snprintf(line, sizeof line, "Loaded robot part '%s' with %d triangles", kMainMenuCityModelFile, triangles);
    EXPECT_NE(Log().find(line), std::string::npos) << Log();
    // FindEntry returns a non-negative index for each texture the model registered in the bank.
    for (const char* name : { "ground_c.tga", "ground_n.tga", "ground_s.tga", "sky_c.tga" })
        EXPECT_GE(g_Engine.m_TextureBank.FindEntry(name), 0) << name;

    void* data = nullptr;
    // Offset and size 0 lock the whole buffer; read-only, because the test only copies the
    // vertices out.
    ASSERT_EQ(City().m_pVertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
    std::vector<RobotVertex> vertices(static_cast<size_t>(triangles) * 3);
    // The copy lets the buffer be unlocked before the per-vertex asserts, which may return early.
    memcpy(vertices.data(), data, vertices.size() * sizeof(RobotVertex));
    City().m_pVertexBuffer->Unlock();
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const RobotVertex& v = vertices[i];
        // Each tangent's xyz must have unit length, and w must be a sign of magnitude 1.
        const float tangent = std::sqrt(v.m_vTangent.x * v.m_vTangent.x + v.m_vTangent.y * v.m_vTangent.y +
                                        v.m_vTangent.z * v.m_vTangent.z);
        ASSERT_NEAR(tangent, 1.0f, 1e-4f) << i;
        ASSERT_NEAR(std::fabs(v.m_vTangent.w), 1.0f, 1e-6f) << i;
        // The tower (material 1) is bound to "barrel".
        const bool tower = i >= 36 && i < 72;
        // Vertices 36 to 71 are material 1's 12 triangles times 3, the only ones with TexCoord1.x
        // of 1.
        ASSERT_EQ(v.m_TexCoord1.x, tower ? 1.0f : 0.0f) << i;
    }
    // The ground's top face has an upward normal.
    bool up = false;
    // The first 36 vertices are material 0, the ground. At least one must sit at y 0 with a normal
    // whose y exceeds 0.99.
    for (int i = 0; i < 36; ++i)
        up = up || (vertices[i].m_vNormal.y > 0.99f && vertices[i].m_vPosition.y == 0.0f);
    EXPECT_TRUE(up);
}

TEST_F(RobotTest, AMissingModelIsLoggedOnceUntilTheNextDeviceReset)
{
    // Deleting the fixture's model file makes every load of the city part fail.
    ASSERT_TRUE(sys::RemoveFile(kMainMenuCityModelFile));
    InitRobots(&g_Engine);
    OpenMenu(true);
    // Three frames give one error line: the failure is remembered, so later frames do not retry
    // the load.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NO_THROW(RenderRobots(&g_Engine));
    EXPECT_EQ(City().m_pModel, nullptr);
    EXPECT_EQ(g_MainMenuVisualization, 0);
    EXPECT_EQ(CountLogLines(Log(), "LoadRobotParts ERROR"), 1) << Log();
    // The device reset makes the robots again and tries once more.
    ReleaseRobots();
    InitRobots(&g_Engine);
    RenderRobots(&g_Engine);
    EXPECT_EQ(CountLogLines(Log(), "LoadRobotParts ERROR"), 2) << Log();
}

TEST_F(RobotTest, BufferFailuresAreLoggedAndLeaveThePartEmpty)
{
    InitRobots(&g_Engine);
    // The failure is installed after InitRobots, so init succeeds and only the part's buffers
    // fail.
    g_RobotResourceServices.m_pfnCreateVertexBuffer = &FailBuffer;
    bool loaded = true;
    EXPECT_NO_THROW(loaded = LoadRobotParts(&City()));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(City().m_pModel, nullptr);
    EXPECT_EQ(City().m_pVertexBuffer, nullptr);
    // After the failure, LOD level 0 holds the released marker rather than a level count.
    EXPECT_EQ(City().m_LODLevels[0], kRobotLODLevelsReleased);
    EXPECT_NE(Log().find("Failed to create robot vertex buffer."), std::string::npos) << Log();
    EXPECT_EQ(g_RobotPartsFailed, 1);
}

TEST_F(RobotTest, MaterialsBeyondThePartModelsSlotsAreLeftOut)
{
    // The model has more materials than the part can hold. The part keeps kRobotPartMaterials of
    // them, and the log names both counts.
    WriteCityModel(FixtureCityModel(kRobotPartMaterials));   // 27 materials
    InitRobots(&g_Engine);
    ASSERT_TRUE(LoadRobotParts(&City()));
    EXPECT_EQ(City().m_NumMaterials, kRobotPartMaterials);
    EXPECT_NE(Log().find("has 27 materials; only the first 24 are drawn"), std::string::npos) << Log();
}

TEST_F(RobotTest, TheMainMenuDrawsTheCityAndOtherwiseOnlyClearsTheFlag)
{
    InitRobots(&g_Engine);
    OpenMenu(true);
    // BeginScene is issued before the journal is cleared, so only RenderRobots' calls are counted.
    m_Device.Device()->BeginScene();
    Journal()->Clear();
    RenderRobots(&g_Engine);
    EXPECT_EQ(g_MainMenuVisualization, 1);
    EXPECT_GE(Journal()->Find("EffectSetTechnique:SelfShadowMap"), 0);
    const int scene = Journal()->Find("EffectSetTechnique:MainMenuVisualization");
    ASSERT_GE(scene, 0) << Journal()->Dump();
    // One draw per material in each pass: the shadow pass and the scene.
    EXPECT_EQ(Journal()->Count("DrawPrimitive", { D3DPT_TRIANGLELIST }), 6);
    // Find searches from the scene technique's index. The draw starting at vertex 36 with 12
    // triangles is material 1, and it must come in the scene pass.
    EXPECT_EQ(Journal()->Find("DrawPrimitive", { D3DPT_TRIANGLELIST, 36, 12 }, scene) > scene, true);
    EXPECT_FLOAT_EQ(Vector(pRobotsEffect, "Shadow_epsilon").x, 0.0005f);
    EXPECT_FLOAT_EQ(Float(pRobotsEffect, "material.shininess"), 40.0f);
    EXPECT_FLOAT_EQ(Vector(pRobotsEffect, "material.ambient").w, 0.275f);
    // The menu pass gives the gun robot a shadow map and sets its owner to -100.
    EXPECT_NE(FirstPersonGunRobot.m_pShadowMap, nullptr);
    EXPECT_EQ(FirstPersonGunRobot.m_Owner, -100);

    // With the menu closed, the call only clears the flag and issues no draw.
    OpenMenu(false);
    Journal()->Clear();
    RenderRobots(&g_Engine);
    EXPECT_EQ(g_MainMenuVisualization, 0);
    EXPECT_EQ(Journal()->Count("DrawPrimitive"), 0);
    m_Device.Device()->EndScene();
}

TEST_F(RobotTest, OnlyTheCityPartIsDrawn)
{
    InitRobots(&g_Engine);
    ASSERT_TRUE(LoadRobotParts(&City()));
    CRobot robot;
    // A negative index, a small one, one past 127 and 55 are all rejected. Each call returns false
    // and clears the flag.
    for (int32_t part : { -1, 7, 128, 55 })
    {
        robot.m_Parts[0].m_PartModel = part;
        // The flag is set again before each call, so every call's clearing is observed on its own.
        g_MainMenuVisualization = 1;
        EXPECT_FALSE(RenderRobot(0, robot, false, false)) << part;
        EXPECT_EQ(g_MainMenuVisualization, 0) << part;
    }
    robot.m_Parts[0].m_PartModel = kMainMenuCityPart;
    // Passing true as the third argument selects the reflection technique.
    EXPECT_TRUE(RenderRobot(0, robot, true, false));
    EXPECT_GE(Journal()->Find("EffectSetTechnique:MainMenuVisualizationReflection"), 0);
    // Slot kRobotParts is one past the robot's parts, so the call returns false.
    EXPECT_FALSE(RenderRobot(kRobotParts, robot, false, false)) << "a slot past the robot's parts";
}

TEST(RobotShadowCamera, SizeAndProjectionFollowThePart)
{
    const D3DXVECTOR3 position(10, 0, 20), light(0, -1, 0), view(100, 50, 100);
    struct Case { int32_t part; bool menu; bool robotView; float width; float farZ; bool perspective; };
    // Part 3 gives width 18 and far 40. Part 7 scales both by 1.2 (21.6, 48). Part 29 in the menu
    // scales them by 2.2 (39.6, 88), but outside the menu it falls back to 18 and 40. With the
    // robot view, far is 50 and the projection is perspective. Part 55 uses 150 and 200.
    const Case kCases[] = {
        { 3, false, false, 18.0f, 40.0f, false },   { 7, false, false, 21.6f, 48.0f, false },
        { 29, true, false, 39.6f, 88.0f, false },   { 29, false, false, 18.0f, 40.0f, false },
        { 3, false, true, 18.0f, 50.0f, true },     { 55, false, false, 150.0f, 200.0f, false },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.part);
        const RobotShadowCamera camera = ComputeRobotShadowCamera(c.part, c.menu, c.robotView, position, light, view);
        EXPECT_NEAR(camera.width, c.width, 1e-4f);
        EXPECT_NEAR(camera.farZ, c.farZ, 1e-4f);
        EXPECT_EQ(camera.perspective, c.perspective);
    }
    const RobotShadowCamera menu = ComputeRobotShadowCamera(29, true, false, position, light, view);
    EXPECT_FLOAT_EQ(menu.target.x, 23.0f);
    EXPECT_FLOAT_EQ(menu.target.y, 5.5f);
    // The menu eye sits above the target by 11 times the same 2.2 factor: 5.5 + 24.2.
    EXPECT_FLOAT_EQ(menu.eye.y, 5.5f + 11.0f * 2.2f);
    const RobotShadowCamera robotView = ComputeRobotShadowCamera(3, false, true, position, light, view);
    EXPECT_FLOAT_EQ(robotView.fieldOfView, 0.959931f);
    EXPECT_FLOAT_EQ(robotView.nearZ, 0.0001f);
    const RobotShadowCamera follow = ComputeRobotShadowCamera(55, false, false, position, light, view);
    // For part 55 the eye is set from the view point: the view's y of 50 minus 100.
    EXPECT_FLOAT_EQ(follow.eye.y, 50.0f - 100.0f);
    EXPECT_FLOAT_EQ(follow.nearZ, 0.01f);
}

TEST(RobotConstants, LuminosityAndDetailNormals)
{
    // An input of 0 maps to 0.05/0.3, about 0.167, and 0.1 maps to 0.5. Inputs of 1 and -1 pin the
    // ends at 1 and 0.
    EXPECT_NEAR(RobotLuminosityScale(0.0f), 0.05f / 0.3f, 1e-6f);
    EXPECT_NEAR(RobotLuminosityScale(0.1f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(RobotLuminosityScale(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(RobotLuminosityScale(-1.0f), 0.0f);
    struct Case { int32_t part; float lerp; float scale; };
    // x is the detail-normal lerp and y its scale. Part 22 has a full lerp with scale 0, and part
    // 24 has both at 0.
    const Case kCases[] = { { 29, 0.5f, 3.0f }, { 22, 1.0f, 0.0f }, { 4, 0.5f, 5.0f }, { 24, 0.0f, 0.0f } };
    for (const Case& c : kCases)
    {
        EXPECT_EQ(RobotDetailNormal(c.part).x, c.lerp) << c.part;
        EXPECT_EQ(RobotDetailNormal(c.part).y, c.scale) << c.part;
    }
}

TEST(RobotReset, PlacesTheRobotNearItsSidesBase)
{
    const D3DXVECTOR3 base0(1000, 0, 2000), base1(-500, 0, 300);
    CRobot robot;
    for (int side : { 0, 1 })
    {
        robot.m_Side = side;
        // Two rand values are drawn from seed 42, then the seed is reset, so Reset sees the same
        // values. This holds only if Reset's first two rand calls give x and z in that order.
        srand(42);
        const int r1 = rand(), r2 = rand();
        srand(42);
        robot.Reset(base0, base1);
        // Side 0 offsets x by 30 * (r1 % 10) - 135; side 1 uses -195 and centres z on r2 % 15 - 7.
        const float x = side == 0 ? base0.x + 30.0f * (r1 % 10) - 135.0f : base1.x + 30.0f * (r1 % 10) - 195.0f;
        const float z = side == 0 ? base0.z + 15.0f * (r2 % 15) - 110.0f : base1.z + 15.0f * (r2 % 15 - 7);
        EXPECT_FLOAT_EQ(robot.m_vPosition.x, x) << side;
        EXPECT_FLOAT_EQ(robot.m_vPosition.y, 1528.5f) << side;
        EXPECT_FLOAT_EQ(robot.m_vPosition.z, z) << side;
        EXPECT_EQ(robot.m_Health[0], 100.0f);
        EXPECT_EQ(robot.m_Health[1], 100.0f);
        EXPECT_EQ(robot.m_RespawnCounter, 1000);
    }
    // Seed 1 is the C library's initial state, so later tests see the usual sequence.
    srand(1);
}

// The main menu's world pass lights the scene with its own grey ambient and
// sets the sky clock to 7:45 before it draws.
TEST_F(RobotTest, TheMainMenuScenePassSetsItsAmbientAndSkyClock)
{
    // The globals are saved so the test leaves the sky and clock as it found them.
    const D3DXCOLOR savedAmbient = g_Sky.m_Lighting.ambient;
    const int32_t savedHour = g_GameWorld.m_Hour, savedMinute = g_GameWorld.m_Minute;
    const double savedAccumulator = g_GameWorld.m_MinuteAccumulator;
    g_Sky.m_Lighting.ambient = D3DXCOLOR(0.9f, 0.1f, 0.2f, 0.5f);
    // Starting at 18:05 means the 7:45 result can only come from the scene pass.
    g_GameWorld.SetClock(18, 5);
    RenderMainMenuScene(&g_Engine);
    EXPECT_EQ(g_Sky.m_Lighting.ambient, D3DXCOLOR(100.0f / 255.0f, 100.0f / 255.0f, 100.0f / 255.0f, 1.0f));
    EXPECT_EQ(g_GameWorld.m_Hour, 7);
    EXPECT_EQ(g_GameWorld.m_Minute, 45);
    // The minute accumulator is set to match the new minute, 45.
    EXPECT_EQ(g_GameWorld.m_MinuteAccumulator, 45.0);
    g_Sky.m_Lighting.ambient = savedAmbient;
    g_GameWorld.m_Hour = savedHour;
    g_GameWorld.m_Minute = savedMinute;
    g_GameWorld.m_MinuteAccumulator = savedAccumulator;
}
