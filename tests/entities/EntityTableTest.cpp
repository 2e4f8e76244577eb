#include "engine/Console.h"
#include "entities/EntityTable.h"

#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "world/ControlModes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Tests put entities of their own into the global table and the
    // description list; both are given back as they were.
    class EntityTableTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedDescriptions.swap(g_EntityDescriptions);
            for (int i = 0; i < 267; ++i)
            {
                EntityDescription description;
                description.Description = "Type " + std::to_string(i);
                description.PhysicsType = i % 10;
                description.Index = i;
                g_EntityDescriptions.push_back(description);
            }
        }

        void TearDown() override
        {
            for (CBaseEntity*& entity : g_pEntities)
                entity = nullptr;
            m_SavedDescriptions.swap(g_EntityDescriptions);
        }

        static const char* NewestConsoleLine()
        {
            return g_Console.m_Lines[0];
        }

        std::vector<EntityDescription> m_SavedDescriptions;
    };
}

TEST_F(EntityTableTest, PhysicsTypeLookupRefusesTypesOutsideTheModelTables)
{
    struct Case { int32_t type; int32_t physics; bool logged; };
    const Case kCases[] = {
        { 3, 3, false }, { 265, 5, false },
        { -1, 0, true }, { 266, 0, true },   // in the list, but beyond the model tables
        { 300, 0, true },
    };
    for (const Case& c : kCases)
    {
        g_Console.m_Lines[0][0] = 0;
        EXPECT_EQ(GetEntityPhysicsTypeFromModel(c.type, 12), c.physics) << c.type;
        char expected[128];
        snprintf(expected, sizeof(expected), "Invalid entity type %d (12) in GetEntityPhysicsTypeFromModel()!",
                 c.type);
        EXPECT_EQ(strcmp(NewestConsoleLine(), expected) == 0, c.logged) << c.type;
    }
}

TEST_F(EntityTableTest, TextNameIsTheDescriptionOrTheInvalidText)
{
    EXPECT_STREQ(GetTextNameFromEntityEnum(266), "Type 266");
    EXPECT_STREQ(GetTextNameFromEntityEnum(267), "_ERROR_INVALID_STRING_");
    EXPECT_STREQ(NewestConsoleLine(), "Invalid entity type 267 in GetTextNameFromEntityEnum()!");
    EXPECT_STREQ(GetTextNameFromEntityEnum(-4), "_ERROR_INVALID_STRING_");
}

TEST_F(EntityTableTest, DetailRangeGrowsWithSizeAndScale)
{
    // Size 10 at scale 1 reaches 10 x 0.225 x 9 + 15 = 35.25.
    CBaseEntity entity;
    entity.m_Size = 10.0f;
    g_pEntities[40] = &entity;
    struct Case { int16_t type; float distance; bool force; bool beyond; };
    const Case kCases[] = {
        { 0, 35.25f, false, true },
        { 0, 35.0f, false, false },
        { 0, 35.0f, true, true },
        { 185, 25.0f, false, true },    // scale 0.333 whatever the argument
        { 186, 19.0f, false, true },    // scale 0.15
        { 187, 30.0f, false, false },   // scale 0.75: 30.19
    };
    for (const Case& c : kCases)
    {
        entity.m_Type = c.type;
        entity.m_CameraDistance = c.distance;
        EXPECT_EQ(IsEntityBeyondDetailRange(40, 1.0f, c.force), c.beyond) << c.type << " at " << c.distance;
    }
    EXPECT_TRUE(IsEntityBeyondDetailRange(41, 1.0f, false));   // empty slot
}

TEST_F(EntityTableTest, AttachedEntityUsesItsRootsDistance)
{
    CBaseEntity vehicle, rider;
    vehicle.m_CameraDistance = 100.0f;
    rider.m_Size = 10.0f;
    rider.m_CameraDistance = 0.0f;
    rider.m_pParent = &vehicle;
    g_pEntities[7] = &rider;
    EXPECT_TRUE(IsEntityBeyondDetailRange(7, 1.0f, false));
}

TEST_F(EntityTableTest, ClearingEmptiesTheTableAndDropsControl)
{
    CBaseEntity a, b;
    g_pEntities[3] = &a;
    g_pEntities[900] = &b;
    EXPECT_EQ(CountEntities(), 2);
    g_pControlledEntity = &a;
    ClearEntityTables();
    EXPECT_EQ(CountEntities(), 0);
    EXPECT_EQ(g_pControlledEntity, nullptr);
}
