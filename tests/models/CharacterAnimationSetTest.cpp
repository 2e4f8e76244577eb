// tests/models/CharacterAnimationSetTest.cpp
#include "models/CharacterAnimationSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(CharacterAnimationSet, SlotsHoldTheirActions)
{
    struct Slot { int slot; const char* action; };
    static const Slot kSlots[] = {
        { 0, "Idle" },
        { 7, "Walk" },
        { 79, "Run_New" },
        { kUseFlashlightSlot, "UseFlashlight" },
        { 109, "G3Idle" },
        { kNumCharacterAnimations - 1, "InjuredWalk" },
    };
    for (const Slot& s : kSlots)
        EXPECT_STREQ(kCharacterAnimations[s.slot].m_Action, s.action) << "slot " << s.slot;
    EXPECT_EQ(kUseFlashlightSlot, 83);
    EXPECT_EQ(kNumCharacterAnimations, 113);
}

TEST(CharacterAnimationSet, EveryActionNamesOneFile)
{
    std::set<std::string> actions;
    for (const CharacterAnimation& a : kCharacterAnimations)
    {
        ASSERT_NE(a.m_Action, nullptr);
        EXPECT_GT(std::strlen(a.m_Action), 0u);
        EXPECT_TRUE(actions.insert(a.m_Action).second) << "twice: " << a.m_Action;
    }
}

TEST(CharacterAnimationSet, SlotsPlayAtTheirSpeeds)
{
    struct Speed { const char* action; float speed; };
    static const Speed kSpeeds[] = {
        { "Idle", 0.25f },        { "G3Idle", 0.25f },        { "Crouch", 0.35f },
        { "Scared", 0.35f },      { "CrouchWalk", 0.65f },    { "Walk", 0.625f },
        { "WalkBack", 0.725f },   { "SMGIdle", 0.31f },       { "Swimming", 0.55f },
        { "TreadWater", 0.45f },  { "Robbery", 0.32f },       { "Run", 1.0f },
        { "SMGRun", 1.0f },       { "UseFlashlight", 1.0f },  { "InjuredWalk", 1.0f },
    };
    for (const Speed& s : kSpeeds)
    {
        const CharacterAnimation* found = nullptr;
        for (const CharacterAnimation& a : kCharacterAnimations)
            if (std::strcmp(a.m_Action, s.action) == 0)
                found = &a;
        ASSERT_NE(found, nullptr) << s.action;
        EXPECT_FLOAT_EQ(found->m_Speed, s.speed) << s.action;
    }
}

TEST(CharacterAnimationSet, SlotsAfterG3IdlePlayAtNormalSpeed)
{
    for (int slot = 110; slot < kNumCharacterAnimations; ++slot)
        EXPECT_FLOAT_EQ(kCharacterAnimations[slot].m_Speed, 1.0f) << "slot " << slot;
}
