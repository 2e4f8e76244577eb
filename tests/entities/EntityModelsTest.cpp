// The entity model loading (the description list's models into the model
// table, the vertex declaration, the release) and the demo entity set it
// loads: the description file's form, the physics kind at each number the
// rules use, the joints the rules look up, keys on every turning joint,
// round wheels, and a soldier that stays one body in every motion.
#include "entities/EntityModels.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "entities/EntityDescription.h"
#include "entities/VehicleDefinition.h"
#include "models/CharacterAnimationSet.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "tests/entities/EntityModelFixture.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "tools/fixtures/EntitySet.h"
#include "tools/fixtures/EntityTextures.h"
#include "tools/fixtures/HumanModel.h"
#include "tools/fixtures/ModelKit.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace
{
    // The search resumes one character past each hit, so overlapping matches are counted: "aaa"
    // contains "aa" twice.
    int Occurrences(const std::string& text, const std::string& word)
    {
        int count = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            ++count;
        return count;
    }

    // The description of a row of the entity set, as the reader makes it.
    EntityDescription DescriptionOf(int type)
    {
        const EntitySetRow& row = GetEntitySetRow(type);
        EntityDescription description;
        description.Identifier = row.identifier;
        description.Description = row.description;
        description.Category = row.category;
        description.ModelPath = std::string("data\\models\\") + row.model;
        description.Physics = row.physics;
        description.MeshMender = false;
        description.SmoothNormals = false;
        description.Index = type;
        return description;
    }

    // Null when the entity set makes no model for the stem. The mesh is built without a device,
    // because these tests read only joints, source vertices and model data.
    std::unique_ptr<CD3DSkinnedMesh> BuildStem(const std::string& stem)
    {
        MS3DFileData file;
        if (!MakeEntitySetModel(stem, &file))
            return nullptr;
        return entitymodels::BuildMesh(file, stem, nullptr);
    }
}

// ---------------------------------------------------------------------------
// The description file

TEST(EntitySetFile, FollowsTheDescriptionFormat)
{
    TiXmlDocument document;
    document.Parse(MakeEntityDescriptionsXml().c_str());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    const TiXmlElement* header = root->FirstChildElement("Header");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->Attribute("ModelDirectory"), nullptr);
    EXPECT_STREQ(header->Attribute("ModelDirectory"), "data\\models\\");
    const TiXmlElement* entities = root->FirstChildElement("Entities");
    ASSERT_NE(entities, nullptr);
    // The reader takes the first child node: a comment there would lose every type.
    ASSERT_NE(entities->FirstChild(), nullptr);
    // The first child must itself be an element, not just any node.
    ASSERT_NE(entities->FirstChild()->ToElement(), nullptr);

    // Every attribute on an entity must come from this set, and Physics must be one of the listed
    // kinds.
    const std::set<std::string> kAttributes = { "Description", "Category", "ModelFilePrefix", "Physics",
                                                "SmoothNormals", "MeshMender", "TextureLODBias", "CanBePortal",
                                                "CanBeInstanced", "RenderRefraction", "RenderReflection",
                                                "FloatsInWater", "ImpactSoundType", "SelectableInEditor",
                                                "IsUsable", "AmbientScaleValue", "SpecularScaleValue" };
    const std::set<std::string> kPhysics = { "building", "prop", "human", "vehicle", "helicopter", "watercraft",
                                             "monster" };
    std::set<std::string> identifiers;
    int type = 0;
    // type counts elements in document order, so the nth element must match row n of the entity
    // set: element order is the type number.
    for (const TiXmlElement* e = entities->FirstChildElement(); e; e = e->NextSiblingElement(), ++type)
    {
        // insert returns false for a repeated identifier, and the expectation fails there.
        EXPECT_TRUE(identifiers.insert(e->Value()).second) << "twice: " << e->Value();
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
            EXPECT_EQ(kAttributes.count(a->Name()), 1u) << e->Value() << " " << a->Name();
        ASSERT_NE(e->Attribute("Physics"), nullptr) << e->Value();
        EXPECT_EQ(kPhysics.count(e->Attribute("Physics")), 1u) << e->Value();
        ASSERT_NE(e->Attribute("ModelFilePrefix"), nullptr) << e->Value();
        EXPECT_STREQ(e->Attribute("ModelFilePrefix"), GetEntitySetRow(type).model);
        EXPECT_STREQ(e->Value(), GetEntitySetRow(type).identifier);
    }
    // Every row is written, and the set fills the whole entity type table.
    EXPECT_EQ(type, kEntitySetTypes);
    EXPECT_EQ(kEntitySetTypes, kMaxEntityTypes);
}

TEST(EntitySetFile, EachRuleFindsTheKindItExpectsAtItsNumber)
{
    struct Range { int first, last; const char* physics; const char* what; };
    // Each range gives the type numbers at which a rule expects a physics kind. Numbers that are
    // not listed are not checked.
    const Range kRanges[] = {
        { 3, 3, "building", "capture point" },        { 4, 6, "human", "team soldiers, skeleton" },
        { 7, 7, "monster", "monster" },                { 9, 9, "helicopter", "dropship" },
        { 10, 13, "vehicle", "tank, hummer, truck, buggy" },
        { 15, 15, "helicopter", "helicopter landing higher" },
        { 16, 16, "building", "single-type display" }, { 18, 18, "building", "ignored by searches" },
        { 22, 37, "building", "lit interiors, doors, turning part" },
        { 41, 41, "building", "gun turret" },           { 65, 66, "building", "turning parts" },
        { 68, 68, "human", "burnt body" },              { 69, 73, "prop", "wrecks" },
        { 75, 99, "prop", "items" },                    { 100, 100, "human", "white-clothed soldier" },
        { 101, 102, "prop", "magazines" },              { 106, 106, "prop", "rocket" },
        { 130, 135, "prop", "heavy props" },            { 138, 138, "building", "vigilante headquarters" },
        { 139, 171, "human", "criminals, gangs, robbers, police, civilians" },
        { 175, 183, "vehicle", "traffic vehicles and the train" },
        { 184, 184, "helicopter", "helicopter" },       { 185, 197, "building", "special and city buildings" },
        { 199, 199, "building", "gang headquarters" },  { 201, 230, "prop", "weapons, pick-ups and goods" },
        { 236, 237, "building", "city buildings" },     { 264, 264, "building", "reflection sphere" },
    };
    for (const Range& range : kRanges)
        for (int type = range.first; type <= range.last; ++type)
            EXPECT_STREQ(GetEntitySetRow(type).physics, range.physics) << type << " (" << range.what << ")";
    // The vehicle rows are found by these identifiers.
    EXPECT_STREQ(GetEntitySetRow(175).identifier, "Car");
    EXPECT_STREQ(GetEntitySetRow(12).identifier, "Truck");
    EXPECT_STREQ(GetEntitySetRow(10).identifier, "Tank");
    EXPECT_STREQ(GetEntitySetRow(10).model, "tank");
    EXPECT_STREQ(GetEntitySetRow(201).category, "Weapon");
}

// ---------------------------------------------------------------------------
// The models

class EntitySetModels : public LoggedRootTest
{
};

TEST_F(EntitySetModels, EveryStemIsMadeAndBuildsWithoutWarnings)
{
    // Each mesh must have vertices and no more joints than the shader's matrix array holds.
    // Warnings are looked for in the log only after every stem has been built, so a warning from
    // any stem fails the test once.
    for (const std::string& stem : EntitySetModelStems())
    {
        std::unique_ptr<CD3DSkinnedMesh> mesh = BuildStem(stem);
        ASSERT_NE(mesh, nullptr) << stem;
        EXPECT_GT(mesh->m_SourceVertices.size(), 0u) << stem;
        EXPECT_LE(mesh->m_Joints.size(), static_cast<size_t>(CD3DSkinnedMesh::kMaxShaderJoints)) << stem;
        mesh->Release();
    }
    const std::string log = Log();
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << "a joint is keyed unevenly or before its parent";
    EXPECT_EQ(log.find("ERROR"), std::string::npos);
}

TEST_F(EntitySetModels, JointsTheRulesLookUpAreWhereTheyLook)
{
    struct Joint { const char* stem; int index; const char* name; int kind; };
    // Each row names a stem, a joint index, the name expected there and the kind number the built
    // mesh gives that joint.
    const Joint kJoints[] = {
        { "soldier", 0, "Bip01", 31 },               { "soldier", 2, "Bip01 Spine", 0 },
        { "soldier", 4, "Bip01 Spine2", 0 },         { "soldier", 6, "Bip01 Head", 0 },
        { "soldier", 12, "Bip01 R Clavicle", 0 },    { "soldier", 15, "Bip01 R Hand", 0 },
        { "soldier", 19, "Bip01 L Toe0", 0 },        { "soldier", 24, "Bip01 R Toe0", 0 },
        { "soldier", 33, "weapon_magazine", 29 },    { "soldier", 34, "muzzle_flash", 28 },
        { "soldier", 35, "shell_ejection", 30 },     { "police", 15, "Bip01 R Hand", 0 },
        { "tank", 0, "BODY", 10 },                   { "tank", 1, "attach_seat_driver", 0 },
        { "tank", 2, "TURRET", 3 },                  { "tank", 3, "barrel", 4 },
        { "tank", 4, "muzzle_flash", 28 },           { "tank", 17, "TRACK_LEFT", 14 },
        { "tank", 18, "TRACK_RIGHT", 15 },           { "hummer", 2, "TURRET", 3 },
        { "hummer", 9, "shell_ejection", 30 },       { "car", 2, "WHEEL_LEFT_STEER 0", 8 },
        { "car", 5, "WHEEL_RIGHT 1", 7 },            { "car", 6, "door_keyframed_left", 21 },
        { "turret", 1, "TURRET", 3 },                { "turret", 2, "barrel", 4 },
        { "turret", 3, "muzzle_flash", 28 },         { "fieldgenerator_large", 1, "TURRET", 3 },
        { "rifle", 1, "muzzle_flash", 28 },          { "rifle", 2, "shell_ejection", 30 },
        { "rifle", 3, "weapon_magazine", 29 },       { "pistol", 1, "muzzle_flash", 28 },
        { "emptyhand", 1, "muzzle_flash", 28 },      { "helicopter", 2, "rotor", 1 },
        { "helicopter", 3, "copter_tail", 6 },       { "dropship", 2, "dropship_roto_left", 2 },
        { "dropship", 4, "dropship_doors", 22 },     { "bunker", 1, "door_keyframed", 21 },
        { "radarstation", 1, "rotor", 1 },           { "boat", 2, "TURRET", 3 },
        { "medkit", 1, "lid", 0 },
    };
    std::map<std::string, std::unique_ptr<CD3DSkinnedMesh>> meshes;
    for (const Joint& j : kJoints)
    {
        // The first lookup of a stem inserts a null entry, so each stem's mesh is built once and
        // reused for all its rows.
        auto& mesh = meshes[j.stem];
        if (!mesh)
            mesh = BuildStem(j.stem);
        ASSERT_NE(mesh, nullptr) << j.stem;
        ASSERT_LT(static_cast<size_t>(j.index), mesh->m_Joints.size()) << j.stem << " " << j.name;
        EXPECT_STREQ(mesh->m_Joints[static_cast<size_t>(j.index)].m_Name, j.name) << j.stem;
        EXPECT_EQ(mesh->m_Joints[static_cast<size_t>(j.index)].m_Kind, j.kind) << j.stem << " " << j.name;
    }
    for (auto& entry : meshes)
        entry.second->Release();
}

TEST_F(EntitySetModels, EveryTurningJointCarriesKeysThePosingUses)
{
    // Kinds the posing turns: rotors, turret, barrel, turbine, tail rotor,
    // wheels, keyframed doors and lids, dropship doors.
    const std::set<int> kTurning = { 1, 2, 3, 4, 5, 6, 7, 8, 21, 22 };
    int turning = 0;
    for (const std::string& stem : EntitySetModelStems())
    {
        std::unique_ptr<CD3DSkinnedMesh> mesh = BuildStem(stem);
        ASSERT_NE(mesh, nullptr);
        // Wrecks are skipped entirely, so their joints need not carry keys.
        const bool wreck = stem.rfind("wreck_", 0) == 0;
        for (const SkinnedJoint& joint : mesh->m_Joints)
        {
            const bool turns = kTurning.count(joint.m_Kind) > 0 || strcmp(joint.m_Name, "lid") == 0;
            if (!turns || wreck)
                continue;
            ++turning;
            // Posing needs at least two position keys, and the same number of rotation keys, on
            // each turning joint.
            EXPECT_GE(joint.m_NumPositionKeys, 2) << stem << " " << joint.m_Name;
            EXPECT_EQ(joint.m_NumRotationKeys, joint.m_NumPositionKeys) << stem << " " << joint.m_Name;
        }
        mesh->Release();
    }
    EXPECT_GT(turning, 100);
}

TEST_F(EntitySetModels, WheelsAreRoundCylindersWithTheirCentreInTheSecondKey)
{
    struct Vehicle { const char* stem; float radius; int wheels; float spawnHeight; };
    // Each row gives the wheel radius, the wheel count and the height at which the vehicle spawns,
    // stored as the y of joint 0's second position key.
    const Vehicle kVehicles[] = {
        { "car", 14.0f, 4, 14.0f }, { "truck", 20.0f, 6, 20.0f }, { "tank", 12.0f, 12, 12.0f },
        { "hummer", 16.0f, 4, 15.0f }, { "dunebuggy", 17.0f, 4, 17.0f }, { "van", 15.0f, 4, 15.0f },
    };
    for (const Vehicle& vehicle : kVehicles)
    {
        std::unique_ptr<CD3DSkinnedMesh> mesh = BuildStem(vehicle.stem);
        ASSERT_NE(mesh, nullptr);
        const CMS3DXModel& model = *mesh->m_pModel;
        ASSERT_GE(model.m_Joints[0].positionKeys.size(), 2u);
        EXPECT_FLOAT_EQ(model.m_Joints[0].positionKeys[1].value[1], vehicle.spawnHeight) << vehicle.stem;
        // The first group's name must start with '*', the mark Frame in the gl test uses to leave
        // a group undrawn.
        EXPECT_EQ(model.m_Groups[0].name[0], '*') << vehicle.stem << ": the chassis box comes first";
        int wheels = 0;
        for (size_t j = 0; j < model.m_Joints.size(); ++j)
        {
            const MS3DXJoint& joint = model.m_Joints[j];
            if (strncmp(joint.name, "WHEEL_", 6) != 0)
                continue;
            ++wheels;
            ASSERT_GE(joint.positionKeys.size(), 2u) << joint.name;
            // The hardpoint is the wheel's second position key. Its x and z must equal the
            // translation of the joint's absolute bind matrix.
            const float* hardpoint = joint.positionKeys[1].value;
            const D3DXMATRIX& bind = mesh->m_Joints[j].m_AbsoluteBind;
            EXPECT_FLOAT_EQ(hardpoint[0], bind(3, 0)) << vehicle.stem << " " << joint.name;
            EXPECT_FLOAT_EQ(hardpoint[2], bind(3, 2)) << vehicle.stem << " " << joint.name;
            // The tyre's vertices lie on the axle or at the wheel's radius
            // from it, at many angles round it.
            std::set<long> angles;
            for (size_t v : entitymodels::VerticesOfJoint(*mesh, static_cast<int>(j)))
            {
                const SkinnedVertex& vertex = mesh->m_SourceVertices[v];
                // The radius is taken in the y-z plane about the bind position, so the axle runs
                // along x.
                const float dy = vertex.position[1] - bind(3, 1), dz = vertex.position[2] - bind(3, 2);
                const float r = std::hypot(dy, dz);
                // Only vertices past 99% of the radius are checked. For radius 14, those past
                // 13.86 must lie within 0.01 of 14.
                if (r > vehicle.radius * 0.99f)
                {
                    EXPECT_NEAR(r, vehicle.radius, 0.01f) << vehicle.stem << " " << joint.name;
                    // Angles are rounded to hundredths of a radian, so points closer than that
                    // count once. At least 16 distinct angles shows a ring rather than a few
                    // corners.
                    angles.insert(std::lround(std::atan2(dz, dy) * 100.0f));
                }
            }
            EXPECT_GE(angles.size(), 16u) << vehicle.stem << " " << joint.name << " is round";
        }
        EXPECT_EQ(wheels, vehicle.wheels) << vehicle.stem;
        mesh->Release();
    }
}

TEST_F(EntitySetModels, SoldierStaysOneBodyInEveryMotion)
{
    std::set<std::string> motions;
    // Every character animation must map to a base motion. Distinct motions are collected in a
    // set, so each is built and checked only once.
    for (const CharacterAnimation& animation : kCharacterAnimations)
    {
        const std::string motion = human::BaseMotionOf(animation.m_Action);
        EXPECT_FALSE(motion.empty()) << "no motion plays " << animation.m_Action;
        motions.insert(motion);
    }
    EXPECT_GE(motions.size(), 20u);
    for (const std::string& motion : motions)
    {
        MS3DFileData file;
        ASSERT_TRUE(human::MakeHumanAnimation(motion.c_str(), &file));
        std::unique_ptr<CD3DSkinnedMesh> mesh = entitymodels::BuildMesh(file, "SoldierAnim_" + motion, nullptr);
        ASSERT_NE(mesh, nullptr) << motion;
        const float frames = mesh->GetTotalFrames();
        // The mesh is posed at the first frame, 30%, 70% and the last. For example, 30 frames
        // gives 0, 9, 21 and 30.
        for (float frame : { 0.0f, frames * 0.3f, frames * 0.7f, frames })
        {
            mesh->AnimateJoints(frame, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
            const std::vector<D3DXVECTOR3> posed = entitymodels::SkinnedPositions(*mesh);
            EXPECT_EQ(entitymodels::CountPieces(*mesh, posed), 1) << motion << " at frame " << frame;
            EXPECT_LT(entitymodels::LongestEdgeStretch(*mesh, posed), 1.6f) << motion << " at frame " << frame;
        }
        mesh->Release();
    }
}

TEST_F(EntitySetModels, BrickBodiesCountAsManyPieces)
{
    // The check the soldier passes fails a body of separate limbs.
    MS3DFileData file;
    kit::CModelBuilder kit(&file);
    kit.Joint("Bip01", "", kit::Vec3{ 0, 0, 0 });
    const int group = kit.Group("brick", kit::Colour{ 100, 100, 100 });
    kit.Box(group, kit::Vec3{ 0, 0, 0 }, kit::Vec3{ 1, 1, 1 }, kit::Rigid(0));
    kit.Box(group, kit::Vec3{ 1, 0, 0 }, kit::Vec3{ 2, 1, 1 }, kit::Rigid(0));   // touching, not joined
    kit.Finish(24.0f, 0);
    std::unique_ptr<CD3DSkinnedMesh> mesh = entitymodels::BuildMesh(file, "bricks", nullptr);
    ASSERT_NE(mesh, nullptr);
    mesh->AnimateJoints(0.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    // Corners that touch weld: the two boxes share the face x = 1.
    EXPECT_EQ(entitymodels::CountPieces(*mesh, entitymodels::SkinnedPositions(*mesh)), 1);
    // The third box starts at x = 3, one unit clear of the second, so it shares no corner with it
    // and forms a second piece.
    kit.Box(group, kit::Vec3{ 3, 0, 0 }, kit::Vec3{ 4, 1, 1 }, kit::Rigid(0));
    kit.Finish(24.0f, 0);
    mesh->Release();
    // The finished file is built again under a new name, and the old mesh is released first.
    mesh = entitymodels::BuildMesh(file, "bricks2", nullptr);
    ASSERT_NE(mesh, nullptr);
    mesh->AnimateJoints(0.0f, 0, 0, 0, 0, 0, 0, 0, -1, IdentityMatrix());
    EXPECT_EQ(entitymodels::CountPieces(*mesh, entitymodels::SkinnedPositions(*mesh)), 2);
    mesh->Release();
}

// ---------------------------------------------------------------------------
// Loading into the model table

class EntityModelLoad : public LoggedRootTest
{
protected:
    // A recording device and empty description and vehicle tables replace the program's globals.
    // The originals are saved so TearDown can restore them, because the loader reads g_pD3DDevice
    // and g_EntityDescriptions.
    void SetUp() override
    {
        LoggedRootTest::SetUp();
        ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording));
        m_SavedDevice = g_pD3DDevice;
        g_pD3DDevice = m_Device.Device();
        m_SavedDescriptions.swap(g_EntityDescriptions);
        for (int i = 0; i < kMaxVehicleDefinitions; ++i)
            m_SavedVehicles[i] = std::exchange(g_VehicleDefinitions[i], VehicleDefinition{});
    }

    void TearDown() override
    {
        // Everything loaded here is released, and the texture bank reset, before the saved globals
        // return, so nothing from this test outlives its device.
        ReleaseEntityModels();
        g_Engine.m_TextureBank.Reset();
        g_pD3DDevice = m_SavedDevice;
        m_SavedDescriptions.swap(g_EntityDescriptions);
        for (int i = 0; i < kMaxVehicleDefinitions; ++i)
            g_VehicleDefinitions[i] = m_SavedVehicles[i];
        LoggedRootTest::TearDown();
    }

    CGraphicsTestDevice            m_Device;
    IDirect3DDevice9*              m_SavedDevice = nullptr;
    std::vector<EntityDescription> m_SavedDescriptions;
    VehicleDefinition              m_SavedVehicles[kMaxVehicleDefinitions];
};

TEST_F(EntityModelLoad, TheWholeEntitySetLoadsAndItsVehiclesFindTheirWheels)
{
    // The models only: the maps are many small files, and a missing map
    // only costs a substitute texture.
    for (const std::string& stem : EntitySetModelStems())
        ASSERT_TRUE(WriteEntitySetModel(stem, false)) << stem;
    // Rows are pushed in type order, so the description's index equals the type number the table
    // is indexed by.
    for (int type = 0; type < kEntitySetTypes; ++type)
        g_EntityDescriptions.push_back(DescriptionOf(type));
    LoadEntityTypeModels();

    const std::string log = Log();
    // Each type must log exactly two success lines, one for each level it loads.
    EXPECT_EQ(Occurrences(log, "SUCESSFULLY Loaded entity model"), 2 * kEntitySetTypes);
    EXPECT_EQ(log.find("FAILED to load model"), std::string::npos);
    EXPECT_NE(log.find("SUCESSFULLY Loaded entity model 'data\\models\\tank_LOD0.ms3d' (Tank, #10)"), std::string::npos);
    // Every type must have a mesh at every level, so no level was skipped for any row.
    for (int type = 0; type < kEntitySetTypes; ++type)
        for (int level = 0; level < kEntityModelLods; ++level)
            ASSERT_NE(pEntityModels[type][level], nullptr) << type << " level " << level;
    EXPECT_EQ(g_LoadingProgress, 100);

    // A vehicle row of each drivable type assembles every wheel of its model.
    std::string xml = "<VehicleSet>";
    // The level-0 WHEEL_ joints of each vehicle row, the Train excepted, are counted, and one
    // vehicle entry is written per row with that count. The definitions loader must then assemble
    // that many wheels from the model.
    std::map<std::string, int> wheels;
    for (int type = 0; type < kEntitySetTypes; ++type)
    {
        const EntitySetRow& row = GetEntitySetRow(type);
        if (strcmp(row.physics, "vehicle") != 0 || strcmp(row.identifier, "Train") == 0)
            continue;
        int count = 0;
        for (const SkinnedJoint& joint : pEntityModels[type][0]->m_Joints)
            count += strncmp(joint.m_Name, "WHEEL_", 6) == 0;
        wheels[row.identifier] = count;
        xml += std::string("<Vehicle VehicleName=\"") + row.identifier + "\" ChassisNumWheels=\"" +
               std::to_string(count) + "\"/>";
    }
    m_Root.WriteFile("data/VehicleDescriptions.xml", xml + "</VehicleSet>");
    LoadVehicleDefinitions(&g_Engine);
    EXPECT_EQ(Occurrences(Log(), "Wheels cannot be assembled"), 0);
    for (const auto& entry : wheels)
    {
        const int row = FindVehicleDefinition(entry.first.c_str());
        ASSERT_GE(row, 0) << entry.first;
        EXPECT_GE(entry.second, 4) << entry.first;
        for (int w = 0; w < entry.second; ++w)
            EXPECT_GE(g_VehicleDefinitions[row].Wheels[w].JointIndex, 2) << entry.first << " wheel " << w;
        EXPECT_GT(g_VehicleDefinitions[row].ModelSpawnHeight, 2.0) << entry.first;
        // Only the tank and the hummer carry a weapon; they are the two vehicle stems with a
        // TURRET joint in the table above.
        EXPECT_EQ(g_VehicleDefinitions[row].HasWeapon, entry.first == "Tank" || entry.first == "Hummer") << entry.first;
    }
}

TEST_F(EntityModelLoad, AMissingFirstLevelIsLoggedAndASecondLevelMayBeMissing)
{
    // The immediately called lambda lets an expectation run while building a const copy of the
    // crate model.
    const MS3DFileData crate = [] {
        MS3DFileData file;
        EXPECT_TRUE(MakeEntitySetModel("crate", &file));
        return file;
    }();
    ASSERT_TRUE(sys::CreateDirectories("data\\models"));
    // Writing the crate as onlyfirst_LOD0 gives the second description a first level and nothing
    // more. Only the written file matters, so the mesh is released at once.
    entitymodels::BuildMesh(crate, "onlyfirst_LOD0", nullptr)->Release();
    EntityDescription missing, onlyFirst;
    missing.Identifier = "Missing";
    missing.ModelPath = "data\\models\\nothing";
    onlyFirst.Identifier = "OnlyFirst";
    onlyFirst.ModelPath = "data\\models\\onlyfirst";
    // Type 0 has no file at any level, and type 1 has only its first level.
    g_EntityDescriptions = { missing, onlyFirst };
    LoadEntityTypeModels();

    const std::string log = Log();
    EXPECT_EQ(Occurrences(log, "FAILED to load model LOD0 file data\\models\\nothing_LOD0.ms3d"), 1);
    // Only the missing first level of type 0 is logged; the absent second levels of both types are
    // not.
    EXPECT_EQ(Occurrences(log, "FAILED to load model"), 1) << "the missing second level is silent";
    EXPECT_EQ(pEntityModels[0][0], nullptr);
    EXPECT_EQ(pEntityModels[0][1], nullptr);
    ASSERT_NE(pEntityModels[1][0], nullptr);
    EXPECT_EQ(pEntityModels[1][1], nullptr);
    // With a device present, the loaded mesh also gets a vertex buffer.
    EXPECT_NE(pEntityModels[1][0]->m_pVertexBuffer, nullptr);
}

TEST_F(EntityModelLoad, TexturesLoadAtTheLevelOfTheCategory)
{
    struct Case { const char* category; int bias; int level; };
    // Each case pairs a category, in varying case, and a bias with the level that the texture log
    // line must show.
    const Case kCases[] = {
        { "Prop", 5, 4 },  { "pROP", 0, 1 },      { "None", 0, 1 },     { "none", 3, 3 },
        { "building", 7, 1 }, { "Character", 1, 2 }, { "Vehicle", 1, 2 }, { "Weapon", 2, 3 },
        { "detail", -4, 1 },
    };
    for (size_t c = 0; c < sizeof(kCases) / sizeof(kCases[0]); ++c)
    {
        const std::string name = "levelprobe" + std::to_string(c);
        MS3DFileData file;
        kit::CModelBuilder kit(&file);
        kit.Joint("base", "", kit::Vec3{ 0, 0, 0 });
        kit.Box(kit.Group(name.c_str(), kit::Colour{ 90, 90, 90 }), kit::Vec3{ 0, 0, 0 }, kit::Vec3{ 1, 1, 1 },
                kit::Rigid(0));
        kit.Finish(24.0f, 0);
        // Each probe writes its own textures and model, so its colour map is named after it:
        // "levelprobe<c>_c.tga".
        ASSERT_TRUE(WriteModelTextures(file));
        entitymodels::BuildMesh(file, name + "_LOD0", nullptr)->Release();
        EntityDescription type;
        type.Identifier = name;
        type.ModelPath = "data\\models\\" + name;
        type.Category = kCases[c].category;
        type.TextureLODBias = kCases[c].bias;
        g_EntityDescriptions.push_back(type);
    }
    LoadEntityTypeModels();
    const std::string log = Log();
    for (size_t c = 0; c < sizeof(kCases) / sizeof(kCases[0]); ++c)
    {
        const std::string entry = "'levelprobe" + std::to_string(c) + "_c.tga' (";
        const size_t at = log.find(entry);
        ASSERT_NE(at, std::string::npos) << entry;
        const std::string expected = std::to_string(kCases[c].level) + " LOD_HIGH)";
        // The text after the next ") (" following the entry must begin with "<level> LOD_HIGH)".
        // For case 0, that is "4 LOD_HIGH)" after "'levelprobe0_c.tga' (".
        EXPECT_EQ(log.compare(log.find(") (", at) + 3, expected.size(), expected), 0)
            << kCases[c].category << " with bias " << kCases[c].bias;
    }
}

TEST_F(EntityModelLoad, TheDeclarationHoldsTheEightyByteVertex)
{
    ASSERT_TRUE(CreateEntityVertexDeclaration());
    ASSERT_NE(g_pEntityVertexDeclaration, nullptr);
    // The array has room for the maximum elements plus one. count goes in as the capacity and
    // comes back as the number written.
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH + 1];
    uint32_t count = MAXD3DDECLLENGTH + 1;
    ASSERT_EQ(g_pEntityVertexDeclaration->GetDeclaration(elements, &count), S_OK);
    struct Element { int offset, type, usage, index; };
    const Element kElements[] = {
        { 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0 }, { 12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0 },
        { 20, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0 },   { 32, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TANGENT, 0 },
        { 48, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 1 }, { 64, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 2 },
    };
    ASSERT_GE(count, 6u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(elements[i].Stream, 0);
        EXPECT_EQ(elements[i].Offset, kElements[i].offset) << i;
        EXPECT_EQ(elements[i].Type, kElements[i].type) << i;
        EXPECT_EQ(elements[i].Usage, kElements[i].usage) << i;
        EXPECT_EQ(elements[i].UsageIndex, kElements[i].index) << i;
    }
    // The last element starts at 64 and holds four floats, so the vertex spans 64 + 16 = 80 bytes.
    EXPECT_EQ(sizeof(SkinnedVertex), 80u);
}

TEST_F(EntityModelLoad, WithoutDescriptionsTheLoadWarnsAfterTheDeclaration)
{
    LoadAllGPUEntityModels();
    const std::string log = Log();
    // The memory usage line and the empty-table warning are both logged, but the loading message
    // never appears, so nothing is loaded.
    EXPECT_NE(log.find("MAX ENTITY MEMORY USAGE: 8355.3KB"), std::string::npos);
    EXPECT_NE(log.find("WARNING: No entities found in definition .xml file!"), std::string::npos);
    EXPECT_EQ(log.find("Loading all entities..."), std::string::npos);
    EXPECT_NE(g_pEntityVertexDeclaration, nullptr);
    // The recording device's journal must show exactly one matching declaration call.
    EXPECT_EQ(m_Device.Journal()->Count("CreateVertexDeclaration", { 6 }), 1);
    EXPECT_TRUE(g_EntityDescriptions.empty());
}

TEST_F(EntityModelLoad, WithoutADeviceTheDeclarationErrorEndsTheLoad)
{
    // With no device, creating the declaration fails. The load ends there even though a
    // description exists, before the empty-table warning or the loading message.
    g_pD3DDevice = nullptr;
    g_EntityDescriptions.push_back(DescriptionOf(0));
    LoadAllGPUEntityModels();
    const std::string log = Log();
    EXPECT_NE(log.find("Failed to create GPU entity vertex declaration."), std::string::npos);
    EXPECT_EQ(log.find("No entities found"), std::string::npos);
    EXPECT_EQ(log.find("Loading all entities..."), std::string::npos);
    EXPECT_EQ(g_pEntityVertexDeclaration, nullptr);
}

TEST_F(EntityModelLoad, ReleaseEmptiesTheTableAndDropsDeclarationAndEffect)
{
    for (int type : { 94, 185, 201 })
    {
        ASSERT_TRUE(WriteEntitySetModel(GetEntitySetRow(type).model, false));
        // resize fills the gaps with default descriptions, so only types 94, 185 and 201 name a
        // model.
        g_EntityDescriptions.resize(static_cast<size_t>(type) + 1);
        g_EntityDescriptions[static_cast<size_t>(type)] = DescriptionOf(type);
    }
    LoadEntityTypeModels();
    ASSERT_TRUE(CreateEntityVertexDeclaration());
    ASSERT_NE(pEntityModels[185][0], nullptr);
    ASSERT_NE(pEntityModels[201][1], nullptr);
    ReleaseEntityModels();
    // After ReleaseEntityModels, every level slot of every type must be null, not only the three
    // that were loaded.
    for (auto& levels : pEntityModels)
        for (CD3DSkinnedMesh* mesh : levels)
            ASSERT_EQ(mesh, nullptr);
    EXPECT_EQ(g_pEntityVertexDeclaration, nullptr);
    EXPECT_EQ(pEntityEffect, nullptr);
}
