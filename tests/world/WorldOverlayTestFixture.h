// tests/world/WorldOverlayTestFixture.h
//
// The world overlay pass under test: the world harness (recording device, no
// physics), the pass's neighbours answered from a record the test fills
// (OverlayWorld), every line-list draw captured with its vertices, and the
// console variables of the pass set to 0 and given back afterwards.
#pragma once

#include "engine/ConsoleVariables.h"
#include "tests/support/WorldHarness.h"
#include "world/LineLists.h"
#include "world/WorldOverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct OverlayWorld
{
    bool                     editor = false;
    std::vector<std::string> calls;              // the other drawings, by name
    int32_t                  firstLight = -1, secondLight = -1;
    D3DXVECTOR3              cursor{ 0, 0, 0 };
    int32_t                  cursorEntity = -1;
    int32_t                  dragged = -1;
    OverlayViewElements      view;
    std::vector<D3DXVECTOR3> samples;
    D3DXVECTOR3              meshHit{ 0, 0, 0 };
    bool                     connected = false;
    std::vector<OverlayDecal> decals;            // records 0, 1, ... in use
    std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>> tracks;
    bool                     serverJoint = false;
    D3DXVECTOR3              serverJointPosition{ 0, 0, 0 };
    int32_t                  serverJointType = -1, serverJointIndex = -1;
    float                    clock = 0.0f;
    D3DXVECTOR3              rayHit{ 0, -9999.0f, 0 };
    D3DXVECTOR3              rayNormal{ 0, 0, 0 };
};

extern OverlayWorld* g_pOverlayWorld;

class WorldOverlayTest : public EntityHarnessTest
{
protected:
    WorldOverlayTest();
    void SetUp() override;
    void TearDown() override;

    // The vertices of every draw since the last Run, batch by batch.
    std::vector<std::vector<LineVertex>>& Batches();
    // Clears the captures and the journal, then runs the pass.
    void Run();
    // Lines of a colour over every batch of the last Run.
    int  CountLines(D3DCOLOR colour) const;
    int  TotalLines() const;
    bool AllFinite() const;
    const LineVertex* FirstLine(D3DCOLOR colour) const;   // null when none

    OverlayWorld m_World;
    size_t       m_PassCalls = 0;   // device calls the last Run's pass made

private:
    float m_SavedVariables[16] = {};
};
