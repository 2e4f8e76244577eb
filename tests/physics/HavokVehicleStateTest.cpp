// The vehicle read-back's own rules: engine-speed smoothing and tyre-track
// widths; and the debug text and lines of a vehicle (on the recording device).
#include "physics/VehicleReadBack.h"

#include "engine/Direct3D.h"
#include "engine/EngineCore.h"
#include "physics/DebugLines.h"
#include "physics/Havok.h"
#include "physics/VehicleInstance.h"
#include "tests/physics/FakePhysicsOwners.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/PhysicsTestWorld.h"
#include "tools/fixtures/TestCarDefinition.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
    const int kSlot = 200;

    // The game's line appends as far as the drawing counts them: a line is
    // two vertices, a cross three lines, while they fit below the capacity.
    void WriteTestLine(int32_t* count, LineVertex* vertices, D3DXVECTOR3 from, D3DXVECTOR3 to)
    {
        vertices[*count].m_vPosition = from;
        vertices[*count + 1].m_vPosition = to;
        *count += 2;
    }

    void AppendTestLine(int32_t* count, LineVertex* vertices, D3DXVECTOR3 from, D3DXVECTOR3 to, D3DCOLOR,
                        int32_t capacity)
    {
        if (*count + 4 < capacity)
            WriteTestLine(count, vertices, from, to);
    }

    void AppendTestCross(int32_t* count, LineVertex* vertices, D3DXVECTOR3 centre, float halfSize, D3DCOLOR,
                         int32_t capacity)
    {
        if (*count + 6 >= capacity)
            return;
        for (int axis = 0; axis < 3; ++axis)
        {
            D3DXVECTOR3 offset(axis == 0 ? halfSize : 0.0f, axis == 1 ? halfSize : 0.0f, axis == 2 ? halfSize : 0.0f);
            WriteTestLine(count, vertices, centre - offset, centre + offset);
        }
    }

    // A car of the test car's description in the world, owned by the slot.
    class HavokVehicleStateTest : public PhysicsWorldTest
    {
    protected:
        void SetUp() override
        {
            PhysicsWorldTest::SetUp();
            m_Definition = MakeTestCarDefinition("Car");
            CFakePhysicsOwners::Owner& owner = m_Owners.Place(kSlot, 5);
            m_pCar = CHavok::BuildVehicleOnChassis(m_Definition, new btBoxShape(btVector3(9, 3.4f, 18)), 5, kSlot,
                                                   0.0f, 0.0f, 0.0f);
            ASSERT_NE(m_pCar, nullptr);
            owner.m_Record.m_pVehicle = m_pCar;
            m_SavedLines = g_DebugLineServices;
            g_DebugLineServices = { &AppendTestLine, &AppendTestCross };
        }

        void TearDown() override
        {
            g_DebugLineServices = m_SavedLines;
            PhysicsWorldTest::TearDown();
        }

        DebugLineServices  m_SavedLines = {};
        CFakePhysicsOwners m_Owners;
        VehicleDefinition  m_Definition;
        CVehicleInstance*  m_pCar = nullptr;
    };
}

TEST(VehicleReadBack, EngineSpeedFollowsAtALimitedRate)
{
    float smoothed = 1000.0f;
    int frames = 0;
    smoothed = SmoothEngineRPM(smoothed, 3000.0f, 1000.0 / 60.0);
    EXPECT_NEAR(smoothed, 1083.33f, 0.01f);
    for (frames = 1; smoothed != 3000.0f && frames < 100; ++frames)
        smoothed = SmoothEngineRPM(smoothed, 3000.0f, 1000.0 / 60.0);
    EXPECT_GE(frames, 23);
    EXPECT_LE(frames, 25);
    struct Case { float smoothed; float rpm; double ms; float expected; };
    const Case kCases[] = {
        { 2995.0f, 3000.0f, 1.0, 3000.0f },     // within 10: snaps
        { 3000.0f, 1000.0f, 50.0, 2750.0f },    // falls as fast as it rises
        { 1000.0f, 3000.0f, 400.0, 1500.0f },   // a long pause counts as 100 ms
        { 1000.0f, 1100.0f, 100.0, 1100.0f },   // never past the target
    };
    for (const Case& c : kCases)
        EXPECT_NEAR(SmoothEngineRPM(c.smoothed, c.rpm, c.ms), c.expected, 1e-3f) << c.smoothed << " " << c.ms;
}

TEST(VehicleReadBack, TrackWidthFollowsTheSkidEnergy)
{
    struct Case { float energy; float width; };
    const Case kCases[] = { { 1000.0f, 1.5f }, { 120.0f, 0.25f }, { 500.0f, 1.0f }, { 5000.0f, 1.5f } };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(GetTireTrackWidth(c.energy), c.width) << c.energy;
}

TEST_F(HavokVehicleStateTest, DebugTextAndLines)
{
    CHavok::ShowVehicleDebugText(m_pCar, g_pEngineCore);
    const std::string text = GetVehicleDebugText();
    EXPECT_EQ(text.rfind("HAVOK VEHICLE DATA\n----------------------------------------------------\n4 Wheels\nGear #0\n",
                         0),
              0u);
    EXPECT_NE(text.find("Position(0.000000,1533.500000,0.000000)"), std::string::npos) << text;

    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording)) << device.Error();
    IDirect3DDevice9* saved = g_pD3DDevice;
    g_pD3DDevice = device.Device();
    CHavok::RenderVehicleDebugLines();
    // One white cross (3 lines), then per wheel four crosses and one line: 3 + 4 x 13 = 55 lines.
    EXPECT_EQ(device.Journal()->Count("DrawPrimitiveUP", { D3DPT_LINELIST, 55, 52 }), 1);
    CHavok::RenderVehicleDebugLines();   // the list was emptied: the same again, not twice as many
    EXPECT_EQ(device.Journal()->Count("DrawPrimitiveUP", { D3DPT_LINELIST, 55, 52 }), 2);
    m_Owners.Remove(kSlot);
    CHavok::RenderVehicleDebugLines();
    EXPECT_EQ(device.Journal()->Count("DrawPrimitiveUP"), 2);
    g_pD3DDevice = saved;
}
