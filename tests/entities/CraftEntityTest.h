// tests/entities/CraftEntityTest.h
//
// The fixture of the self-moving craft's tests (the helicopter, the boats,
// the airship): the world harness without physics or city, its clock at
// 10 s and stepped 25 ms a frame, 267 description types of which the
// fixture's craft types have the craft's physics type. The craft services
// and the AI aggression are the test's to change: the gameplay type answers
// s_GameplayType (0 at the start), and both go back at the end, as does the
// controlled entity.
#pragma once

#include "engine/ConsoleVariables.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/WatercraftServices.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

const float kGround = 1523.5f;   // ground level

class CraftEntityTest : public EntityTypesTest
{
protected:
    CraftEntityTest(int32_t physics, std::vector<int32_t> types) : m_Physics(physics), m_Types(std::move(types))
    {
        m_Settings.m_FrameMs = 25.0;
    }
    void SetUp() override
    {
        EntityTypesTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int32_t type : m_Types)
            m_pHarness->SetPhysicsType(type, m_Physics);
        m_SavedServices = g_WatercraftServices;
        m_SavedAggression = gv_ai_aggression;
        s_GameplayType = 0;
        g_WatercraftServices.m_pfnGetGameplayType = [] { return s_GameplayType; };
    }
    void TearDown() override
    {
        g_pControlledEntity = nullptr;
        g_WatercraftServices = m_SavedServices;
        gv_ai_aggression = m_SavedAggression;
        EntityTypesTest::TearDown();
    }

    // A craft of the type, its input clock stamped now.
    template <class Craft>
    Craft* SpawnCraft(int32_t type, const D3DXVECTOR3& at, uint8_t team = 255)
    {
        CBaseEntity* e = m_pHarness->Spawn(type, at, team);
        EXPECT_NE(e, nullptr);
        EXPECT_EQ(e != nullptr ? e->GetPhysicsType() : -1, m_Physics);
        if (e != nullptr)
            e->m_LastInputTime = Now();
        return static_cast<Craft*>(e);
    }

    static inline int32_t s_GameplayType = 0;

private:
    int32_t              m_Physics;
    std::vector<int32_t> m_Types;
    WatercraftServices   m_SavedServices{};
    float                m_SavedAggression = 0.0f;
};
