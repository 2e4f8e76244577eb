// tests/entities/CraftControlsTest.cpp
//
// The helm the boat keys ask for, as the boats and the airship take it with
// their own numbers: the later key of each pair wins.
#include "entities/CraftControls.h"

#include <gtest/gtest.h>

TEST(CraftControlsTest, LaterKeyOfEachPairWins)
{
    // Turn rate 20, left rudder 0.7, forward 0.35, backward -0.25.
    const struct { bool left, right, slow, accelerate; float turn, rudder, acceleration; } cases[] = {
        { false, false, false, false, 0.0f, 0.0f, 0.0f },
        { true, false, false, false, 20.0f, 0.7f, 0.0f },
        { false, true, false, false, -20.0f, -0.7f, 0.0f },
        { true, true, false, false, -20.0f, -0.7f, 0.0f },
        { false, false, true, false, 0.0f, 0.0f, -0.25f },
        { false, false, false, true, 0.0f, 0.0f, 0.35f },
        { false, false, true, true, 0.0f, 0.0f, 0.35f },
        { true, false, true, true, 20.0f, 0.7f, 0.35f },
    };
    for (const auto& c : cases)
    {
        BoatKeys keys;
        keys.turnLeft = c.left;
        keys.turnRight = c.right;
        keys.slowDown = c.slow;
        keys.accelerate = c.accelerate;
        const BoatHelm helm = TakeBoatHelm(keys, 20.0f, 0.7f, 0.35f, -0.25f);
        EXPECT_FLOAT_EQ(helm.turnRate, c.turn) << c.left << c.right << c.slow << c.accelerate;
        EXPECT_FLOAT_EQ(helm.rudder, c.rudder) << c.left << c.right << c.slow << c.accelerate;
        EXPECT_FLOAT_EQ(helm.acceleration, c.acceleration) << c.left << c.right << c.slow << c.accelerate;
    }
}
