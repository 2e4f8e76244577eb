// tests/physics/RagdollTablesTest.cpp
//
// The three ragdoll tables must agree with each other: every bone is driven
// by a part body (except the two that no body drives), and the constraints
// join the eleven parts into one tree.
#include "physics/Havok.h"

#include <gtest/gtest.h>

static int PartOfBone(int bone)
{
    for (int part = 0; part < kRagdollParts; ++part)
        if (kRagdollPartBones[part] == bone)
            return part;
    return -1;
}

TEST(RagdollTables, EveryBoneButTwoIsDrivenByAPartBody)
{
    for (int bone = 0; bone < kRagdollBones; ++bone)
    {
        bool driven = PartOfBone(kRagdollBoneToPartBone[bone]) >= 0;
        EXPECT_EQ(driven, bone != 33 && bone != 34) << "bone " << bone;
    }
}

TEST(RagdollTables, PartBonesDriveThemselves)
{
    for (int part = 0; part < kRagdollParts; ++part)
    {
        int bone = kRagdollPartBones[part];
        EXPECT_EQ(kRagdollBoneToPartBone[bone], bone) << "part " << part;
    }
}

TEST(RagdollTables, ConstraintsJoinThePartsIntoOneTree)
{
    int timesChild[kRagdollParts] = {};
    for (const RagdollConstraintRow& row : kRagdollConstraintTable)
    {
        int parent = PartOfBone(row.m_ParentBone);
        int child = PartOfBone(row.m_ChildBone);
        ASSERT_GE(parent, 0) << row.m_ParentBone;
        ASSERT_GE(child, 0) << row.m_ChildBone;
        ++timesChild[child];
        EXPECT_GE(row.m_Joint, 0);
        EXPECT_LT(row.m_Joint, kRagdollBones);
    }
    int roots = 0;
    for (int part = 0; part < kRagdollParts; ++part)
    {
        EXPECT_LE(timesChild[part], 1) << "part " << part;
        roots += timesChild[part] == 0 ? 1 : 0;
    }
    EXPECT_EQ(roots, 1);
}
