/*
 * Checks how AddGameplayEventTriggers builds the gameplay event trigger list from two sources:
 * named groups in the models of placed buildings, and world triggers that may match campaign
 * triggers by name. The fixture puts a one-triangle model in the building type's first model slot.
 * The fixture owns that model and unhooks it before deleting it. It clears world triggers,
 * gameplay triggers and the campaign around each test, so no list carries over. Each test fills
 * the world first, calls AddGameplayEventTriggers last and reads the results by index, so the
 * order of groups and world triggers fixes the order of the triggers.
 */
#include "engine/Console.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "world/Campaign.h"
#include "world/GameplayEventTriggers.h"
#include "world/WorldTriggers.h"

#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    const int kBuildingType = 5;

    // A building model whose groups are named by the test; each group but an
    // empty one is one triangle spanning (0,0,0) to (4,2,8) in model units.
    class GameplayEventTriggersTest : public EntityHarnessTest
    {
    protected:
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            // The description list is made first so the building type has an entry for
            // SetPhysicsType to write.
            m_pHarness->MakeDescriptionList(20);
            m_pHarness->SetPhysicsType(kBuildingType, 0);
            ClearWorldTriggers();
            ResetCampaign(&g_Campaign);
            m_Mesh.m_pModel = new CMS3DXModel;
            // From here on any entity placed with kBuildingType finds this mesh, while the model
            // it points at stays owned by the fixture.
            pEntityModels[kBuildingType][0] = &m_Mesh;
        }

        void TearDown() override
        {
            // The slot is cleared before the model is freed so the shared model table never points
            // at a deleted model.
            pEntityModels[kBuildingType][0] = nullptr;
            delete m_Mesh.m_pModel;   // the mesh's release step is not run for a mesh made here
            m_Mesh.m_pModel = nullptr;
            ClearGameplayEventTriggers();
            ClearWorldTriggers();
            ResetCampaign(&g_Campaign);
            EntityHarnessTest::TearDown();
        }

        // Only the first call builds the three vertices and the one triangle. Every later group
        // shares triangle 0, so all groups with a triangle have the same 4 by 2 by 8 bounds;
        // withTriangle false leaves the group with no triangle indices.
        void AddGroup(const char* name, bool withTriangle)
        {
            CMS3DXModel* model = m_Mesh.m_pModel;
            if (model->m_Vertices.empty())
            {
                const float corners[3][3] = { { 0, 0, 0 }, { 4, 2, 0 }, { 0, 0, 8 } };
                for (const auto& c : corners)
                {
                    MS3DXVertex vertex{};
                    std::memcpy(vertex.position, c, sizeof(c));
                    model->m_Vertices.push_back(vertex);
                }
                MS3DXTriangle triangle{};
                triangle.vertexIndices[0] = 0;
                triangle.vertexIndices[1] = 1;
                triangle.vertexIndices[2] = 2;
                model->m_Triangles.push_back(triangle);
            }
            MS3DXGroup group{};
            // snprintf cuts a name longer than the group's name buffer instead of writing past it.
            std::snprintf(group.name, sizeof(group.name), "%s", name);
            if (withTriangle)
                group.triangleIndices.push_back(0);
            model->m_Groups.push_back(group);
        }

        CD3DSkinnedMesh m_Mesh;
        // m_Building and m_Prop differ only in their constructor argument; the first test expects
        // every trigger to name slot 12, so only m_Building's groups are read.
        CTestEntity     m_Building{ 0 };
        CTestEntity     m_Prop{ 1 };
    };
}

// Type -1 is the expected type of a trigger group whose name has no recognised suffix after
// "*trigger".
struct GroupCase { const char* name; int32_t type; };
static const GroupCase kGroups[] = {
    { "a*trigger#door", kGameplayEventToolTip },   // "#" is tested first
    { "b*trigger_door", kGameplayEventOpenDoor },
    { "c*trigger", -1 },
};

TEST_F(GameplayEventTriggersTest, BuildingGroupsGiveBoxesNamesAndTypes)
{
    for (const GroupCase& c : kGroups)
        AddGroup(c.name, true);
    AddGroup("plain", true);
    AddGroup("empty*trigger", false);   // no triangles: no inverted box
    m_pHarness->Place(&m_Building, 12, kBuildingType, D3DXVECTOR3(100.0f, 0.0f, 0.0f));
    m_pHarness->Place(&m_Prop, 13, kBuildingType, D3DXVECTOR3(0.0f, 0.0f, 0.0f));   // not a building
    AddGameplayEventTriggers(nullptr);

    // Three triggers are expected because "plain" lacks the "*trigger" marker and "empty*trigger"
    // has no triangles; only the kGroups entries count, in the order they were added, which the
    // loop below relies on.
    ASSERT_EQ(GetGameplayEventTriggerCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const GameplayEventTrigger* trigger = GetGameplayEventTrigger(i);
        EXPECT_STREQ(trigger->m_Text, kGroups[i].name);
        EXPECT_EQ(trigger->m_Type, kGroups[i].type) << kGroups[i].name;
        EXPECT_EQ(trigger->m_SourceEntity, 12);
        EXPECT_EQ(trigger->m_Flags, 0);
    }
    // Worked numbers: the triangle spans x 0..4 and z 0..8, so the scaled box centre x is 100 + 2
    // * 0.225 = 100.45, and the half extents are 0.45 in x and 0.9 in z.
    const OrientedBox& box = GetGameplayEventTrigger(0)->m_Box;   // corners scaled by 0.225
    EXPECT_NEAR(box.transform(3, 0), 100.0f + 2.0f * 0.225f, 1e-4f);
    EXPECT_NEAR(box.halfExtents.x, 2.0f * 0.225f, 1e-4f);
    EXPECT_NEAR(box.halfExtents.z, 4.0f * 0.225f, 1e-4f);
    EXPECT_TRUE(ConsoleHas("'empty*trigger' has no triangles"));
}

TEST_F(GameplayEventTriggersTest, BuildingWithoutModelIsSkipped)
{
    // Clearing the slot that SetUp filled leaves the building placed below with no mesh; the
    // expected result is a console note and no triggers.
    pEntityModels[kBuildingType][0] = nullptr;
    m_pHarness->Place(&m_Building, 12, kBuildingType, D3DXVECTOR3());
    AddGameplayEventTriggers(nullptr);
    EXPECT_EQ(GetGameplayEventTriggerCount(), 0);
    EXPECT_TRUE(ConsoleHas("has no model"));
}

TEST_F(GameplayEventTriggersTest, WorldTriggersLinkToTheirCampaignTriggers)
{
    // Root() is only offered as const, hence the const_cast needed to write the campaign file.
    TempRoot& root = const_cast<TempRoot&>(m_pHarness->Root());
    root.WriteFile("data/c.xml", "<Campaign Name=\"c\" Description=\"d\"><Mission Name=\"m\" Description=\"g\">"
                                 "<Objective Name=\"o\" Description=\"d\"><Trigger Name=\"Gate\" Event=\"e\""
                                 " CanOnlyBeTriggeredByEntity=\"PLAYER_CONTROLLER,ALL\" BlocksNextTriggers=\"1\"/>"
                                 "</Objective></Mission></Campaign>");
    ASSERT_TRUE(LoadCampaignFile("data\\c.xml"));
    // Firing Gate before the rebuild lets the check below show that AddGameplayEventTriggers
    // clears the fired state.
    FireCampaignTrigger("Gate");
    // The third argument becomes the box half extents, which is why halfExtents.z is expected to
    // be 3.
    AddWorldTrigger(InitWorldTrigger("Gate", WorldTrigger().m_Transform, D3DXVECTOR3(1.0f, 2.0f, 3.0f)));
    AddWorldTrigger(InitWorldTrigger("Lonely", WorldTrigger().m_Transform, D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
    AddGameplayEventTriggers(nullptr);

    ASSERT_EQ(GetGameplayEventTriggerCount(), 2);
    GameplayEventTrigger* gate = GetGameplayEventTrigger(0);
    // Gate matches the campaign trigger by name, so it gets the objective type; its flags come
    // from CanOnlyBeTriggeredByEntity (PLAYER_CONTROLLER and ALL) plus BlocksNextTriggers. Lonely
    // matches nothing and keeps flags 0 and a definition that resolves to null.
    EXPECT_EQ(gate->m_Type, kGameplayEventObjectiveComplete);
    EXPECT_EQ(gate->m_Flags, kTriggerPlayerController | kTriggerAll | kTriggerBlocksNext);
    EXPECT_EQ(ResolveTriggerRef(gate->m_Definition), &g_Campaign.m_Missions[0].m_Objectives[0].m_Triggers[0]);
    EXPECT_FLOAT_EQ(gate->m_Box.halfExtents.z, 3.0f);
    EXPECT_FALSE(g_Campaign.m_Missions[0].m_Objectives[0].m_Triggers[0].m_bFired);   // the rebuild resets them
    EXPECT_EQ(GetGameplayEventTrigger(1)->m_Flags, 0);
    EXPECT_EQ(ResolveTriggerRef(GetGameplayEventTrigger(1)->m_Definition), nullptr);

    // BuildInteractionFromTrigger stamps the trigger's m_LastUsed with the harness clock, 500
    // here, and copies the trigger's text and flags into an interaction that has no target entity
    // (-1).
    m_pHarness->SetNow(500.0);
    GameplayInteraction interaction{};
    ASSERT_TRUE(BuildInteractionFromTrigger(gate, &interaction));
    EXPECT_DOUBLE_EQ(gate->m_LastUsed, 500.0);
    EXPECT_STREQ(interaction.m_Text, "Gate");
    EXPECT_EQ(interaction.m_Target, -1);
    EXPECT_EQ(interaction.m_Flags, gate->m_Flags);

    // Reloading the campaign without a rebuild leaves the trigger and its
    // interaction naming nothing, never the freed records.
    ResetCampaign(&g_Campaign);
    ASSERT_TRUE(LoadCampaignFile("data\\c.xml"));
    EXPECT_EQ(ResolveTriggerRef(gate->m_Definition), nullptr);
    EXPECT_EQ(ResolveTriggerRef(interaction.m_Definition), nullptr);
}
