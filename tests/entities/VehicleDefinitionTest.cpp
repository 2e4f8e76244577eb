// The vehicle description file: rows, scaling, wheel assembly from model
// joints, colours, and the damaged files the loader must survive.
#include "engine/Console.h"
#include "entities/VehicleDefinition.h"

#include "engine/GameEngine.h"
#include "entities/EntityDescription.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "platform/system/Paths.h"
#include "tests/entities/VehicleTablesScope.h"
#include "tests/support/ShippedFiles.h"
#include "tests/support/TempRoot.h"
#include "tools/fixtures/EntitySet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace
{
    // Fixture for tests that each write a VehicleDescriptions.xml under a TempRoot and run the
    // real loader. The loader reports only through g_Console, so tests check its results by
    // reading the table and by counting console lines. m_Model and m_Tables give the loader joints
    // to assemble wheels and weapons from.
    class VehicleDefinitionTest : public testing::Test
    {
    protected:
        // Clears the console first, so counts in CountConsoleLines see only lines logged by this
        // test's own loads.
        void SetUp() override { ClearConsole(); }

        // Empties each line by writing a terminator at its first character. The line storage
        // itself stays in place, so a later CountConsoleLines finds nothing until new lines are
        // logged.
        static void ClearConsole()
        {
            for (auto& line : g_Console.m_Lines)
                line[0] = 0;
        }

        // Counts lines that contain text anywhere, not occurrences. A line holding the text twice
        // adds 1, so the expected counts of 1 mean exactly one matching line was logged.
        static int CountConsoleLines(const char* text)
        {
            int count = 0;
            for (auto& line : g_Console.m_Lines)
                count += strstr(line, text) != nullptr ? 1 : 0;
            return count;
        }

        // Entity types 0..kType; type kType is the one named "Tank".
        void AddTypes()
        {
            // Adds kType + 1 descriptions, 0..7 here, each with Index equal to its position. Only
            // the last is named "Tank", the same kType the tables scope was built with, so only a
            // vehicle row called "Tank" lines up with the installed model.
            for (int i = 0; i <= kType; ++i)
            {
                EntityDescription description;
                description.Identifier = i == kType ? "Tank" : "Other" + std::to_string(i);
                description.Index = i;
                g_EntityDescriptions.push_back(description);
            }
        }

        // Each call appends one joint, so a joint's index is the order of calls. The wheel test
        // relies on that: root 0, the wheels 1..5, TURRET 6. The keys repeat one position at times
        // 0..keys-1, and a wheel joint given a single key is passed over by the loader.
        void AddJoint(const char* name, int keys, float x, float y, float z)
        {
            MS3DXJoint joint = {};
            snprintf(joint.name, sizeof(joint.name), "%s", name);
            for (int k = 0; k < keys; ++k)
                joint.positionKeys.push_back(MS3DKeyframe{ static_cast<float>(k), { x, y, z } });
            m_Model.m_Joints.push_back(joint);
        }

        void InstallModel() { m_Tables.InstallModel(&m_Model); }

        // The loader always reads the fixed data path, so the string is the whole file. An empty
        // string gives an empty file, which the damaged-file test expects to be refused.
        void Load(const std::string& xml)
        {
            m_Root.WriteFile("data/VehicleDescriptions.xml", xml);
            LoadVehicleDefinitions(&g_Engine);
        }

        // Entity type that the tables scope and AddTypes agree on for the model with joints.
        static const int kType = 7;
        TempRoot                        m_Root;
        CMS3DXModel                     m_Model;
        CVehicleTablesScope             m_Tables{ kType };
    };
}

TEST_F(VehicleDefinitionTest, ReadsValuesAndScalesLengths)
{
    // Lengths are multiplied by 0.225 while masses are not: centre of mass -2 gives -0.45, wheel
    // radius 4 gives 0.9, suspension 2 gives 0.45. TorqueRatio 0.25 is one of four wheels, and
    // WheelsPerAxle[15] shows the per-axle count reaching the last of the 16 slots.
    Load("<VehicleSet><Vehicle VehicleName=\"Car\" ChassisMass=\"1200.5\" ChassisNumWheels=\"4\" "
         "ChassisCenterOfMassY=\"-2\" ChassisFrontalArea=\"10\" WheelRadius=\"4\" WheelFriction=\"1.5\" "
         "SuspensionLength=\"2\" TransmissionNumGears=\"4\" TransmissionThirdGearRatio=\"1.25\" "
         "SteeringMaxAngleDegrees=\"35\" MuzzleFlashParticleIndex=\"3\" ChassisNumWheelsPerAxel=\"2\"/>"
         "</VehicleSet>");
    const VehicleDefinition& car = g_VehicleDefinitions[0];
    EXPECT_TRUE(car.InUse);
    EXPECT_FALSE(g_VehicleDefinitions[1].InUse);
    EXPECT_STREQ(car.VehicleName, "Car");
    // With no VisualModelName attribute, the name is expected to read "(null)".
    EXPECT_STREQ(car.VisualModelName, "(null)");
    EXPECT_DOUBLE_EQ(car.ChassisMass, 1200.5);
    EXPECT_DOUBLE_EQ(car.ChassisCenterOfMass[1], -2 * 0.225);
    EXPECT_DOUBLE_EQ(car.ChassisFrontalArea, 10 * 0.225);
    EXPECT_FLOAT_EQ(car.Wheels[3].Radius, 0.9f);
    EXPECT_FLOAT_EQ(car.Wheels[3].SuspensionLength, 0.45f);
    EXPECT_FLOAT_EQ(car.Wheels[0].TorqueRatio, 0.25f);
    EXPECT_TRUE(car.Wheels[2].AttachedToHandbrake);
    EXPECT_EQ(car.TransmissionNumGears, 4);
    EXPECT_DOUBLE_EQ(car.TransmissionGearRatios[2], 1.25);
    EXPECT_EQ(car.WheelsPerAxle[15], 2);
    // No entity type is called "Car": no weapon joints, and the particle index is reset.
    EXPECT_EQ(car.MuzzleFlashParticleIndex, 3);
    EXPECT_EQ(car.TurretJoint, -1);
    // AddTypes is not called here, so no entity type matches "Car". The loader logs this once and
    // leaves the weapon joints at -1.
    EXPECT_EQ(CountConsoleLines("Unable to find matching entity model for vehicle description 0 'Car'"), 1);
    EXPECT_EQ(FindVehicleDefinition("Car"), 0);
    EXPECT_EQ(FindVehicleDefinition("Bus"), -1);
}

// 30 rows against a table of kMaxVehicleDefinitions rows. Rows past the last slot are dropped, so
// only 24 "Added" lines appear and V23 fills the final slot.
TEST_F(VehicleDefinitionTest, ThirtyVehiclesFillTheTwentyFourRows)
{
    std::string xml = "<VehicleSet>";
    for (int i = 0; i < 30; ++i)
        xml += "<Vehicle VehicleName=\"V" + std::to_string(i) + "\"/>";
    Load(xml + "</VehicleSet>");
    for (int i = 0; i < kMaxVehicleDefinitions; ++i)
        EXPECT_TRUE(g_VehicleDefinitions[i].InUse) << i;
    EXPECT_STREQ(g_VehicleDefinitions[23].VehicleName, "V23");
    EXPECT_EQ(CountConsoleLines("Added vehicle definition"), 24);
}

TEST_F(VehicleDefinitionTest, CommentsAreSkippedButForeignElementsAreVehicles)
{
    // A lowercase root is accepted. The element before the first Vehicle is not read, but after it
    // any element name, such as Truck, is taken as a vehicle. The comment node takes no row.
    Load("<vehicleset><Other VehicleName=\"Before\"/><Vehicle VehicleName=\"A\"/><!-- note -->"
         "<Truck VehicleName=\"B\"/></vehicleset>");
    EXPECT_STREQ(g_VehicleDefinitions[0].VehicleName, "A");
    EXPECT_STREQ(g_VehicleDefinitions[1].VehicleName, "B");
    EXPECT_FALSE(g_VehicleDefinitions[2].InUse);
}

// Each case sets row 0 in use before loading, so a passing test shows that the loader clears the
// table even when it rejects the file.
TEST_F(VehicleDefinitionTest, DamagedFilesLeaveTheTableEmpty)
{
    struct Case { const char* xml; const char* line; bool rootFound; };
    // An unclosed element and an empty file fail to parse. A root with no Vehicle element is found
    // but yields nothing. A differently named root is ignored without any line.
    const Case kCases[] = {
        { "<VehicleSet><Vehicle VehicleName=\"A\"></VehicleSet>", "File not found or valid", false },
        { "", "File not found or valid", false },
        { "<VehicleSet><Car VehicleName=\"A\"/></VehicleSet>", "NO vehicles found", true },
        { "<Vehicles><Vehicle VehicleName=\"A\"/></Vehicles>", nullptr, false },   // silently ignored
    };
    for (const Case& c : kCases)
    {
        g_VehicleDefinitions[0].InUse = true;
        ClearConsole();
        Load(c.xml);
        EXPECT_FALSE(g_VehicleDefinitions[0].InUse) << c.xml;
        if (c.line != nullptr)
        {
            EXPECT_EQ(CountConsoleLines(c.line), 1) << c.xml;
        }
        EXPECT_EQ(CountConsoleLines("Found vehicle definition set!"), c.rootFound ? 1 : 0) << c.xml;
    }
    ClearConsole();
    // Removing the file checks the not-found path, which logs the same line as an unparsable file.
    sys::RemoveFile("data\\VehicleDescriptions.xml");
    LoadVehicleDefinitions(&g_Engine);
    EXPECT_EQ(CountConsoleLines("File not found or valid"), 1);
}

TEST_F(VehicleDefinitionTest, WheelsComeFromTheModelJoints)
{
    AddTypes();
    AddJoint("root", 2, 0.0f, 8.0f, 0.0f);
    AddJoint("WHEEL_LEFT_STEER 1", 2, -5.0f, 1.0f, 10.0f);
    AddJoint("WHEEL_RIGHT 0", 2, 5.0f, 1.0f, -10.0f);
    AddJoint("WHEEL_LEFT_RIGHT 5", 2, 1.0f, 1.0f, 1.0f);
    AddJoint("WHEEL_X -3", 2, 1.0f, 1.0f, 1.0f);
    AddJoint("WHEEL_ONEKEY", 1, 1.0f, 1.0f, 1.0f);
    AddJoint("TURRET", 0, 0, 0, 0);
    AddJoint("barrel", 0, 0, 0, 0);
    AddJoint("muzzle_flash", 0, 0, 0, 0);
    InstallModel();
    // ChassisNumWheels 2 limits the shared values and the torque split to wheels 0 and 1, while
    // all four named wheel joints are still assembled.
    Load("<VehicleSet><Vehicle VehicleName=\"Tank\" ChassisNumWheels=\"2\" WheelYPosition=\"1\" "
         "SuspensionLength=\"3\" WheelMass=\"20\"/></VehicleSet>");
    const VehicleDefinition& tank = g_VehicleDefinitions[0];
    // The root joint sits at y 8, so the spawn height is 8 scaled by 0.225, or 1.8.
    EXPECT_DOUBLE_EQ(tank.ModelSpawnHeight, 8.0 * 0.225);

    struct Expected { const char* name; int joint; bool steer; int side; int axle; };
    // From the joint names: STEER marks a steering wheel, LEFT gives side 0 and RIGHT side 1, and
    // a name with neither gives -1. The number after the space gives the axle, yet 5 and -3 come
    // out as 1 and 0.
    const Expected kWheels[] = {
        { "WHEEL_LEFT_STEER 1", 1, true, 0, 1 },
        { "WHEEL_RIGHT 0", 2, false, 1, 0 },
        { "WHEEL_LEFT_RIGHT 5", 3, false, 1, 1 },
        { "WHEEL_X -3", 4, false, -1, 0 },
    };
    for (int i = 0; i < 4; ++i)
    {
        const VehicleWheel& wheel = tank.Wheels[i];
        EXPECT_STREQ(wheel.JointName, kWheels[i].name);
        EXPECT_EQ(wheel.JointIndex, kWheels[i].joint) << i;
        EXPECT_EQ(wheel.Steer, kWheels[i].steer) << i;
        EXPECT_EQ(wheel.Side, kWheels[i].side) << i;
        EXPECT_EQ(wheel.Axle, kWheels[i].axle) << i;
        // Each wheel joint sits at y 1, and each hardpoint height is expected at 4 scaled by
        // 0.225, or 0.9.
        EXPECT_FLOAT_EQ(wheel.Hardpoint[1], 4.0f * 0.225f) << i;
    }
    EXPECT_FLOAT_EQ(tank.Wheels[0].Hardpoint[0], -5.0f * 0.225f);
    EXPECT_FLOAT_EQ(tank.Wheels[1].Hardpoint[2], -10.0f * 0.225f);
    EXPECT_EQ(tank.Wheels[4].JointName[0], 0);   // one key is not enough
    // Only the counted wheels get the shared values.
    EXPECT_FLOAT_EQ(tank.Wheels[1].Mass, 20.0f);
    EXPECT_FLOAT_EQ(tank.Wheels[2].Mass, 0.0f);
    // TorqueRatio 0.5 is one of the two counted wheels. Wheel 2 keeps mass 0 because it lies past
    // ChassisNumWheels.
    EXPECT_FLOAT_EQ(tank.Wheels[0].TorqueRatio, 0.5f);
    EXPECT_TRUE(tank.HasWeapon);
    // Weapon joints are found by name, case aside, and their indices follow the order in which
    // AddJoint was called.
    EXPECT_EQ(tank.TurretJoint, 6);
    EXPECT_EQ(tank.BarrelJoint, 7);
    EXPECT_EQ(tank.MuzzleFlashJoint, 8);
}

// 20 wheel joints against 16 wheel records. The extra joints are logged once, a count of 40 is cut
// to kMaxVehicleWheels, and -2 becomes 0, each with its own line.
TEST_F(VehicleDefinitionTest, WheelCountsAreCutToTheSixteenRecords)
{
    AddTypes();
    for (int i = 0; i < 20; ++i)
        AddJoint(("WHEEL_LEFT " + std::to_string(i)).c_str(), 2, static_cast<float>(i), 0.0f, 0.0f);
    InstallModel();
    Load("<VehicleSet><Vehicle VehicleName=\"Tank\" ChassisNumWheels=\"40\" WheelMass=\"5\"/>"
         "<Vehicle VehicleName=\"Neg\" ChassisNumWheels=\"-2\"/></VehicleSet>");
    EXPECT_EQ(g_VehicleDefinitions[0].ChassisNumWheels, kMaxVehicleWheels);
    EXPECT_EQ(g_VehicleDefinitions[0].Wheels[15].JointIndex, 15);
    EXPECT_FLOAT_EQ(g_VehicleDefinitions[0].Wheels[15].Mass, 5.0f);
    EXPECT_EQ(g_VehicleDefinitions[1].ChassisNumWheels, 0);
    EXPECT_EQ(CountConsoleLines("more than 16 wheel joints"), 1);
    EXPECT_EQ(CountConsoleLines("asks for 40 wheels"), 1);
    EXPECT_EQ(CountConsoleLines("asks for -2 wheels"), 1);
}

TEST_F(VehicleDefinitionTest, ZeroWheelsLeaveTheWheelSlotsAlone)
{
    g_VehicleDefinitions[0].Wheels[0].Mass = 7.0f;
    Load("<VehicleSet><Vehicle VehicleName=\"A\" ChassisNumWheels=\"0\" WheelMass=\"3\"/></VehicleSet>");
    EXPECT_FLOAT_EQ(g_VehicleDefinitions[0].Wheels[0].Mass, 7.0f);
}

// A mass that is not a number, none at all or past any vehicle's is refused
// or held with a line naming the file, the vehicle, the item and the value;
// a row without wheels is said to have none.
TEST_F(VehicleDefinitionTest, MassesAndWheelCountsFromTheFileAreCheckedAndSaid)
{
    struct Case { const char* attributes; double mass; float wheelMass; const char* logged; };
    const Case kCases[] = {
        { "ChassisMass=\"nan\"",  1000.0, 1.0f,
          "'data\\VehicleDescriptions.xml' vehicle 'A': ChassisMass=\"nan\" refused; 1000 kept" },
        { "ChassisMass=\"1e30\"", 1000.0, 1.0f,
          "'data\\VehicleDescriptions.xml' vehicle 'A': ChassisMass=\"1e30\" refused; 1000 kept" },
        { "ChassisMass=\"0\"",    1.0,    1.0f,
          "'data\\VehicleDescriptions.xml' vehicle 'A': ChassisMass 0 is no mass a body can have; using 1" },
        { "ChassisMass=\"5e8\"",  1e6,    1.0f, "ChassisMass 5e+08 is no mass a body can have; using 1e+06" },
        { "ChassisMass=\"800\" WheelMass=\"-3\"", 800.0, 1.0f, "WheelMass -3 is no mass a body can have; using 1" },
        { "ChassisMass=\"800\" WheelMass=\"20\"", 800.0, 20.0f, nullptr },
    };
    for (const Case& c : kCases)
    {
        // ChassisMass is reset to 1000 before each load, so "1000 kept" shows that a refused value
        // leaves the previous field untouched. Out-of-range values are instead clamped: 0 becomes
        // 1 and 5e8 becomes 1e6.
        g_VehicleDefinitions[0].ChassisMass = 1000.0;
        ClearConsole();
        Load(std::string("<VehicleSet><Vehicle VehicleName=\"A\" ChassisNumWheels=\"2\" ") + c.attributes +
             "/></VehicleSet>");
        EXPECT_DOUBLE_EQ(g_VehicleDefinitions[0].ChassisMass, c.mass) << c.attributes;
        EXPECT_FLOAT_EQ(g_VehicleDefinitions[0].Wheels[1].Mass, c.wheelMass) << c.attributes;
        if (c.logged)
            EXPECT_EQ(CountConsoleLines(c.logged), 1) << c.attributes;
        else
            EXPECT_EQ(CountConsoleLines("no mass a body can have"), 0) << c.attributes;
    }
    ClearConsole();
    // A row with zero wheels loads, but a line names the file, the vehicle and the zero count.
    Load("<VehicleSet><Vehicle VehicleName=\"Train\" ChassisMass=\"20000\" ChassisNumWheels=\"0\"/></VehicleSet>");
    EXPECT_EQ(CountConsoleLines("'data\\VehicleDescriptions.xml' vehicle 'Train' has ChassisNumWheels 0"), 1);
}

TEST_F(VehicleDefinitionTest, ColoursKeepTheLowBytesWithoutGaps)
{
    // Each channel keeps its low byte: 300 gives 44, -1 gives 255 (1.0), and 128 stays. Colours 2
    // and 5 fill slots 0 and 1, with no empty slots for 1, 3 or 4, and a single number gives red
    // with green 0.
    Load("<VehicleSet><Vehicle VehicleName=\"A\" VehicleColor2RGB=\"300,-1,128\" VehicleColor5RGB=\"10\"/>"
         "</VehicleSet>");
    const std::vector<D3DXCOLOR>& colors = g_VehicleDefinitions[0].Colors;
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_FLOAT_EQ(colors[0].r, 44.0f / 255.0f);
    EXPECT_FLOAT_EQ(colors[0].g, 1.0f);
    EXPECT_FLOAT_EQ(colors[0].b, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(colors[0].a, 1.0f);
    EXPECT_FLOAT_EQ(colors[1].r, 10.0f / 255.0f);
    EXPECT_FLOAT_EQ(colors[1].g, 0.0f);
}

TEST_F(VehicleDefinitionTest, UnparsableValuesKeepTheFieldAndDumpAppends)
{
    g_VehicleDefinitions[0].ChassisMass = 99.0;
    // "heavy" does not parse, so ChassisMass keeps its preset value of 99.
    Load("<VehicleSet><Vehicle VehicleName=\"A\" ChassisMass=\"heavy\" ChassisNumWheels=\"1\"/></VehicleSet>");
    EXPECT_DOUBLE_EQ(g_VehicleDefinitions[0].ChassisMass, 99.0);

    // Dumping twice to the same file appends, so the vehicle name is found a second time after the
    // first. Only wheel 0 is written because ChassisNumWheels is 1.
    DumpVehicleDefinition("dump.txt", &g_VehicleDefinitions[0]);
    DumpVehicleDefinition("dump.txt", &g_VehicleDefinitions[0]);
    DumpVehicleDefinition(nullptr, &g_VehicleDefinitions[0]);
    const std::string text = m_Root.ReadFile("dump.txt");
    size_t first = text.find("Vehicle Name: A\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("Vehicle Name: A\n", first + 1), std::string::npos);
    EXPECT_NE(text.find("Mass: 99.000000\n"), std::string::npos);
    EXPECT_NE(text.find(" Wheel 0\n  Wheel Attached To Handbrake: 1\n"), std::string::npos);
    EXPECT_EQ(text.find(" Wheel 1\n"), std::string::npos);

    ClearConsole();
    // A path whose folder does not exist cannot be opened, and the loader logs one line naming the
    // path.
    DumpVehicleDefinition("missing/folder/dump.txt", &g_VehicleDefinitions[0]);
    EXPECT_EQ(CountConsoleLines("Unable to open debug output definition file missing/folder/dump.txt"), 1);
}

// The shipped description file gives every vehicle of the demo entity set a
// row: a vehicle without one reads row 0 and logs an error every frame.
TEST_F(VehicleDefinitionTest, TheShippedFileHasARowForEveryVehicleOfTheDemoSet)
{
    // Builds one description per row of the demo entity set, then loads the shipped file. Each row
    // whose physics is "vehicle" must find a definition by its identifier.
    g_EntityDescriptions.clear();
    for (int type = 0; type < kEntitySetTypes; ++type)
    {
        EntityDescription description;
        description.Identifier = GetEntitySetRow(type).identifier;
        description.Index = type;
        g_EntityDescriptions.push_back(description);
    }
    const std::string text = ShippedFile("data/VehicleDescriptions.xml");
    ASSERT_FALSE(text.empty());
    Load(text);
    for (int type = 0; type < kEntitySetTypes; ++type)
    {
        const EntitySetRow& row = GetEntitySetRow(type);
        if (strcmp(row.physics, "vehicle") == 0)
            EXPECT_GE(FindVehicleDefinition(row.identifier), 0) << row.identifier;
    }
}
