// tests/entities/HumanSoldierFixture.h
//
// The demo human (tools/fixtures/HumanModel.h) as the world harness's
// soldier: the fixture rows plus the skeleton type that every human is
// tested and drawn on, with the human body in place of the boxes of both
// that type and the soldier type, at both levels of detail. And, for the
// pose tests, soldier animations made from the human's base motions put
// into slots of the animation set.
#pragma once

#include <cstdint>
#include <vector>

class CD3DSkinnedMesh;
class CWorldHarness;

// Loads the descriptions and models; true when the skeleton model is the
// 36-joint human.
bool LoadHumanSoldier(CWorldHarness& harness);

// Holds one action's animation in each of the given slots of the soldier
// set while it lives, and empties those slots when it goes.
class CTestAnimations
{
public:
    CTestAnimations() = default;
    ~CTestAnimations();
    CTestAnimations(const CTestAnimations&) = delete;
    CTestAnimations& operator=(const CTestAnimations&) = delete;

    // False when the action has no base motion or the mesh was not built.
    bool Put(int32_t slot, const char* action);

private:
    std::vector<int32_t> m_Slots;
};
