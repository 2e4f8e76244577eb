// The soldier's interactions: what touching each kind of entity offers, the
// prompt, the search cadence and its limit of nine, the triggers, and the
// keys that carry an interaction out with their gates.
#include "tests/entities/SoldierHarness.h"

#include "engine/KeyBindings.h"
#include "entities/EntityTable.h"
#include "entities/Interactions.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameplayEventTriggers.h"
#include "world/GameplayEvents.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The soldier's spawn point; entities made by Touching are placed at offsets from it.
    const D3DXVECTOR3 kAt(0.0f, 1523.5f, 0.0f);

    struct Performed
    {
        int32_t type;
        int32_t target;
        int32_t entity;
    };

    // Holds what the stub services saw and what they will answer; tests set its fields to steer
    // the interaction code.
    struct InteractionRecord
    {
        std::vector<Performed>   performed;
        std::vector<std::string> texts;
        bool                     keys[256] = {};
        bool                     padA = false;
        bool                     paused = false;
        bool                     captured = false;
        bool                     hqMenu = false;
        // Far in the past by default, so the recent-GUI-input gate never blocks unless a case sets
        // it.
        double                   guiInput = -1.0e9;
        // Returned by Perform; setting it false makes every performed event count as failed.
        bool                     succeed = true;
    };
    // Plain function pointers cannot capture, so the stubs reach the fixture's record through this
    // pointer. SetUp sets it and TearDown clears it.
    InteractionRecord* s_pRecord = nullptr;

    bool Perform(const GameplayInteraction& i, int32_t entity)
    {
        s_pRecord->performed.push_back({ i.m_Type, i.m_Target, entity });
        return s_pRecord->succeed;
    }
    bool HQMenu() { return s_pRecord->hqMenu; }
    double GUIInput() { return s_pRecord->guiInput; }
    bool Captured() { return s_pRecord->captured; }
    bool Paused() { return s_pRecord->paused; }
    bool KeyDown(uint8_t code) { return s_pRecord->keys[code]; }
    // Reports only the interaction pad button, and only while padA is set.
    bool PadDown(uint16_t mask) { return mask == kInteractionPadButton && s_pRecord->padA; }
    // Checks that every prompt uses the standard prompt duration and passes the true text length
    // before recording it.
    void ShowText(double ms, int32_t length, const char* text)
    {
        EXPECT_EQ(ms, kInteractionPromptMs);
        EXPECT_EQ(length, static_cast<int32_t>(std::string(text).size()));
        s_pRecord->texts.push_back(text);
    }

    // Aggregate initialisation, so the order must match the field order of InteractionServices.
    const InteractionServices kRecordingServices = {
        &Perform, &HQMenu, &GUIInput, &Captured, &Paused, &KeyDown, &PadDown, &ShowText,
    };

    // Identity rotation with the centre written into row 3, the D3DX translation row; the
    // half-extent is the same on all three axes.
    OrientedBox BoxAt(const D3DXVECTOR3& centre, float half)
    {
        D3DXMATRIX transform;
        D3DXMatrixIdentity(&transform);
        transform(3, 0) = centre.x;
        transform(3, 1) = centre.y;
        transform(3, 2) = centre.z;
        return OrientedBox(transform, D3DXVECTOR3(half, half, half));
    }
}

class InteractionsTest : public SoldierTest
{
protected:
    void SetUp() override
    {
        SoldierTest::SetUp();
        s_pRecord = &m_Rec;
        // The stubs are installed only after s_pRecord points at this test's record, so no stub
        // can run against a null record.
        g_InteractionServices = kRecordingServices;
        // Clears the use-key repeat timer so a previous test's key press cannot rate-limit this
        // one.
        g_LastUseKeyActionTime = -1.0e9;
        m_SavedMode = g_CurrentGameplayMode;
        g_CurrentGameplayMode = kGameModeVigilante;
        ClearGameplayEventTriggers();
        // Both headquarters types get building physics here, so they are spawned and touched like
        // other entities in the tests.
        m_pHarness->SetPhysicsType(INTERACTION_TYPE_GANG_HQ, kPhysicsBuilding);
        m_pHarness->SetPhysicsType(INTERACTION_TYPE_VIGILANTE_HQ, kPhysicsBuilding);
        m_pSoldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 30, 60);
        ASSERT_NE(m_pSoldier, nullptr);
        Toucher(m_pSoldier);
        // Making the soldier the controlled entity is what lets its searches show prompts.
        g_pControlledEntity = m_pSoldier;
    }

    void TearDown() override
    {
        g_pControlledEntity = nullptr;
        ResetVehicleSeats();
        ClearGameplayEventTriggers();
        g_CurrentGameplayMode = m_SavedMode;
        // Restores the game's own services so later tests do not call stubs whose record is gone.
        g_InteractionServices = kGameInteractionServices;
        s_pRecord = nullptr;
        SoldierTest::TearDown();
    }

    // Radius 10 and a box of 2 around the position: two such entities
    // touch within 6 units.
    static void Toucher(CBaseEntity* e)
    {
        e->m_Size = 10.0f;
        e->m_Box = BoxAt(e->m_vPosition, 2.0f);
    }

    CBaseEntity* Touching(int32_t type, const D3DXVECTOR3& offset = D3DXVECTOR3(1.0f, 4.0f, 0.0f))
    {
        CBaseEntity* e = m_pHarness->Spawn(type, kAt + offset);
        if (e != nullptr)
            Toucher(e);
        return e;
    }

    // A fresh search now.
    void Search()
    {
        // Putting the last search far in the past makes the 150 ms cadence in
        // UpdateEntityInteractions run the search at once.
        m_pSoldier->m_InteractionTime = -1.0e9;
        UpdateEntityInteractions(m_pSoldier);
    }

    // Returns the offered event types in list order, so comparisons also check ordering.
    std::vector<int32_t> OfferedTypes() const
    {
        std::vector<int32_t> types;
        for (const GameplayInteraction& i : m_pSoldier->m_Interactions)
            types.push_back(i.m_Type);
        return types;
    }

    // The stubs read and write this through s_pRecord.
    InteractionRecord m_Rec;
    CSoldierEntity*   m_pSoldier = nullptr;
    int32_t           m_SavedMode = 0;
};

TEST_F(InteractionsTest, EachKindOfTouchedEntityOffersItsInteraction)
{
    struct Case
    {
        const char* name;
        int32_t     type;
        int32_t     cash;
        int32_t     mode;
        int32_t     offered;   // GAMEPLAY_EVENT_NONE: nothing
    };
    const Case kCases[] = {
        { "computer", INTERACTION_TYPE_COMPUTER, 0, kGameModeVigilante, GAMEPLAY_EVENT_USE_COMPUTER },
        { "medic kit", INTERACTION_TYPE_MEDIC_KIT, 0, kGameModeVigilante, GAMEPLAY_EVENT_USE_MEDIC_KIT },
        { "ammo box", INTERACTION_TYPE_AMMO_BOX, 0, kGameModeVigilante, GAMEPLAY_EVENT_USE_AMMO_BOX },
        { "cash", ENTITY_TYPE_CASH_PICKUP, 0, kGameModeVigilante, GAMEPLAY_EVENT_PICK_UP_CASH },
        { "briefcase", kBriefcaseEntityType, 0, kGameModeVigilante, GAMEPLAY_EVENT_PICK_UP_BRIEFCASE },
        { "weapon pick-up", 206, 0, kGameModeVigilante, GAMEPLAY_EVENT_PICK_UP },
        { "other prop", 50, 0, kGameModeVigilante, GAMEPLAY_EVENT_NONE },
        { "civilian without cash", kTypeCivilian, 0, kGameModeVigilante, GAMEPLAY_EVENT_NONE },
        { "civilian with cash", kTypeCivilian, 40, kGameModeVigilante, GAMEPLAY_EVENT_ROB_CIVILIAN },
        { "truck", kTypeTruck, 0, kGameModeVigilante, GAMEPLAY_EVENT_ENTER_VEHICLE },
        { "traveller", ENTITY_TYPE_TRAVELLER, 0, kGameModeVigilante, GAMEPLAY_EVENT_NONE },
        { "gang HQ in Vigilante", INTERACTION_TYPE_GANG_HQ, 0, kGameModeVigilante, GAMEPLAY_EVENT_NONE },
        { "gang HQ in Gang War", INTERACTION_TYPE_GANG_HQ, 0, kGameModeGangWar, GAMEPLAY_EVENT_OPEN_GANG_HQ_MENU },
        { "gang HQ in Open City", INTERACTION_TYPE_GANG_HQ, 0, kGameModeOpenCity, GAMEPLAY_EVENT_OPEN_GANG_HQ_MENU },
        { "vigilante HQ", INTERACTION_TYPE_VIGILANTE_HQ, 0, kGameModeVigilante,
          GAMEPLAY_EVENT_OPEN_VIGILANTE_HQ_MENU },
    };
    // Each case spawns one entity, searches, checks the single offer, then removes the entity so
    // the next case stands alone.
    for (const Case& c : kCases)
    {
        g_CurrentGameplayMode = c.mode;
        CBaseEntity* e = Touching(c.type);
        ASSERT_NE(e, nullptr) << c.name;
        // Cash matters only for civilians: 0 offers nothing and 40 offers a robbery.
        e->m_Cash = c.cash;
        Search();
        if (c.offered == GAMEPLAY_EVENT_NONE)
            EXPECT_TRUE(m_pSoldier->m_Interactions.empty()) << c.name;
        else
        {
            ASSERT_EQ(m_pSoldier->m_Interactions.size(), 1u) << c.name;
            const GameplayInteraction& i = m_pSoldier->m_Interactions[0];
            EXPECT_EQ(i.m_Type, c.offered) << c.name;
            EXPECT_EQ(i.m_Target, e->m_ID) << c.name;
            EXPECT_EQ(i.m_Value, -1) << c.name;
            EXPECT_STREQ(i.m_Text, "Entity_OBB_Collision") << c.name;
            // A successful offer also stamps the entity's pick-up time with the current time.
            EXPECT_EQ(e->m_PickupTime, Now()) << c.name;
        }
        // Without this removal the entity would stay touching and add an extra offer to the next
        // case.
        RemoveEntity(g_pEntities[e->m_ID], false);
    }
}

TEST_F(InteractionsTest, OnlyWhatIsTouchedAndAliveIsOffered)
{
    // A prop counts by distance alone; a civilian needs the boxes to meet.
    CBaseEntity* far = Touching(INTERACTION_TYPE_MEDIC_KIT, D3DXVECTOR3(7.0f, 4.0f, 0.0f));
    CBaseEntity* civilian = Touching(kTypeCivilian, D3DXVECTOR3(5.0f, 4.0f, 0.0f));
    ASSERT_TRUE(far && civilian);
    civilian->m_Cash = 100;
    // The civilian is in reach by distance, but its box is moved 50 units away, so it is not
    // offered.
    civilian->m_Box = BoxAt(kAt + D3DXVECTOR3(50.0f, 0.0f, 0.0f), 2.0f);   // boxes apart
    Search();
    EXPECT_TRUE(m_pSoldier->m_Interactions.empty());

    far->m_vPosition = kAt + D3DXVECTOR3(5.0f, 4.0f, 0.0f);   // within (10 + 10) x 0.3 of the raised point
    civilian->m_Box = BoxAt(kAt, 2.0f);
    Search();
    // Both are offered, in the order they were spawned.
    EXPECT_EQ(OfferedTypes(), (std::vector<int32_t>{ GAMEPLAY_EVENT_USE_MEDIC_KIT, GAMEPLAY_EVENT_ROB_CIVILIAN }));

    // The same civilian, now dead, is dropped while the medic kit stays.
    civilian->m_State = kStateDead;
    Search();
    EXPECT_EQ(OfferedTypes(), (std::vector<int32_t>{ GAMEPLAY_EVENT_USE_MEDIC_KIT }));
}

TEST_F(InteractionsTest, HeadquartersAreNotOfferedWhileTheirMenuIsOpen)
{
    ASSERT_NE(Touching(INTERACTION_TYPE_VIGILANTE_HQ), nullptr);
    ASSERT_NE(Touching(ENTITY_TYPE_CASH_PICKUP), nullptr);
    // With the HQ menu open the headquarters is skipped, but the cash beside it is still offered.
    m_Rec.hqMenu = true;
    Search();
    EXPECT_EQ(OfferedTypes(), (std::vector<int32_t>{ GAMEPLAY_EVENT_PICK_UP_CASH }));
}

TEST_F(InteractionsTest, PromptNamesTheUseKeyOrCountsTheInteractions)
{
    CBaseEntity* kit = Touching(INTERACTION_TYPE_MEDIC_KIT);
    ASSERT_NE(kit, nullptr);
    Search();
    ASSERT_FALSE(m_Rec.texts.empty());
    // With one offer, the prompt names the key bound to interact and the event's display name.
    const std::string expected = std::string("Press ") + GetKeyName(GetBoundKey(KEY_ACTION_INTERACT)) + " to " +
                                 GetGameplayEventTypeName(GAMEPLAY_EVENT_USE_MEDIC_KIT, kit->m_ID);
    EXPECT_EQ(m_Rec.texts.back(), expected);

    ASSERT_NE(Touching(INTERACTION_TYPE_AMMO_BOX), nullptr);
    Search();
    // With two offers, the prompt gives the count instead of a key.
    EXPECT_EQ(m_Rec.texts.back(), "2 INTERACTIONS Possible");

    // Another soldier's search shows nothing.
    g_pControlledEntity = nullptr;
    m_Rec.texts.clear();
    Search();
    // The list is still built for a soldier that is not controlled; only the prompt is suppressed.
    EXPECT_EQ(m_pSoldier->m_Interactions.size(), 2u);
    EXPECT_TRUE(m_Rec.texts.empty());
}

TEST_F(InteractionsTest, SeatedSoldierIsOfferedOnlyItsVehicleToLeaveByEscape)
{
    CBaseEntity* truck = Touching(kTypeTruck);
    CBaseEntity* other = Touching(kTypeTruck, D3DXVECTOR3(-1.0f, 4.0f, 0.0f));
    ASSERT_TRUE(truck && other);
    ASSERT_NE(Touching(INTERACTION_TYPE_MEDIC_KIT), nullptr);
    // Seat entry 0 puts the soldier in the first truck as its driver, and m_Seat points the
    // soldier at that entry.
    g_SeatTable[0] = SeatEntry{ static_cast<int16_t>(truck->m_ID), static_cast<int16_t>(m_pSoldier->m_ID), kSeatDriver };
    m_pSoldier->m_Seat = 0;
    Search();
    // The second truck and the medic kit are both touching, yet only leaving the soldier's own
    // truck is offered.
    ASSERT_EQ(m_pSoldier->m_Interactions.size(), 1u);
    EXPECT_EQ(m_pSoldier->m_Interactions[0].m_Type, GAMEPLAY_EVENT_EXIT_VEHICLE);
    EXPECT_EQ(m_pSoldier->m_Interactions[0].m_Target, truck->m_ID);
    ASSERT_FALSE(m_Rec.texts.empty());
    EXPECT_EQ(m_Rec.texts.back(),
              std::string("Press ESCAPE to ") + GetGameplayEventTypeName(GAMEPLAY_EVENT_EXIT_VEHICLE, truck->m_ID));
}

TEST_F(InteractionsTest, SearchRunsEvery150MsAndOffersAtMostNineInSlotOrder)
{
    std::vector<int32_t> slots;
    // Twelve kits, more than the limit, spawned in increasing slot order.
    for (int i = 0; i < 12; ++i)
    {
        CBaseEntity* kit = Touching(INTERACTION_TYPE_MEDIC_KIT);
        ASSERT_NE(kit, nullptr);
        slots.push_back(kit->m_ID);
    }
    Search();
    // The limit is nine: the first nine kits by slot.
    ASSERT_EQ(m_pSoldier->m_Interactions.size(), static_cast<size_t>(kMaxOfferedInteractions));
    for (int i = 0; i < kMaxOfferedInteractions; ++i)
        EXPECT_EQ(m_pSoldier->m_Interactions[i].m_Target, slots[i]);

    // Within 150 ms the list stands even though the first kit is gone.
    RemoveEntity(g_pEntities[slots[0]], false);
    m_pHarness->Advance(149.0);
    UpdateEntityInteractions(m_pSoldier);
    EXPECT_EQ(m_pSoldier->m_Interactions[0].m_Target, slots[0]);
    m_pHarness->Advance(1.0);
    UpdateEntityInteractions(m_pSoldier);
    ASSERT_EQ(m_pSoldier->m_Interactions.size(), static_cast<size_t>(kMaxOfferedInteractions));
    EXPECT_EQ(m_pSoldier->m_Interactions[0].m_Target, slots[1]);
    EXPECT_EQ(m_pSoldier->m_Interactions.back().m_Target, slots[9]);
}

// Each event type is tried with two triggers, one over the soldier and one 100 units away. Only
// the one the soldier stands in fires, once, through Perform with the soldier's ID. Only choosable
// types, here USE_COMPUTER, are also added to the offered list.
TEST_F(InteractionsTest, TriggerActsWhenEnteredAndOnlyChoosableOnesAreOffered)
{
    struct Case { int32_t type; bool listed; };
    const Case kCases[] = {
        { GAMEPLAY_EVENT_TOOL_TIP, false },
        { GAMEPLAY_EVENT_OPEN_DOOR, false },
        { GAMEPLAY_EVENT_OBJECTIVE_COMPLETE, false },
        { GAMEPLAY_EVENT_USE_COMPUTER, true },
    };
    for (const Case& c : kCases)
    {
        ClearGameplayEventTriggers();
        GameplayEventTrigger inside;
        inside.m_Type = c.type;
        inside.m_Box = BoxAt(kAt, 3.0f);
        GameplayEventTrigger away;
        away.m_Type = c.type;
        away.m_Box = BoxAt(kAt + D3DXVECTOR3(100.0f, 0.0f, 0.0f), 3.0f);
        g_GameplayEventTriggers.m_Triggers = { away, inside };
        m_Rec.performed.clear();
        Search();
        ASSERT_EQ(m_Rec.performed.size(), 1u) << c.type;
        EXPECT_EQ(m_Rec.performed[0].type, c.type);
        EXPECT_EQ(m_Rec.performed[0].entity, m_pSoldier->m_ID);
        EXPECT_EQ(m_pSoldier->m_Interactions.size(), c.listed ? 1u : 0u) << c.type;
        // Index 1 is the inside trigger, whose last-used time is stamped when it fires.
        EXPECT_EQ(g_GameplayEventTriggers.m_Triggers[1].m_LastUsed, Now());
    }
}

// ---------------------------------------------------------------------------
// Keys.

TEST_F(InteractionsTest, NumberKeyPicksTheOfferedInteractionOfItsPlace)
{
    ASSERT_NE(Touching(INTERACTION_TYPE_MEDIC_KIT), nullptr);
    Search();
    m_Rec.keys[kFirstNumberKeyCode + 1] = true;   // key 2 with one offered
    ProcessPlayerInteractions(m_pSoldier);
    EXPECT_TRUE(m_Rec.performed.empty());

    // With a second offer, the still-held key 2 now selects index 1, the ammo box.
    CBaseEntity* box = Touching(INTERACTION_TYPE_AMMO_BOX);
    ASSERT_NE(box, nullptr);
    Search();
    ProcessPlayerInteractions(m_pSoldier);
    ASSERT_EQ(m_Rec.performed.size(), 1u);
    EXPECT_EQ(m_Rec.performed[0].type, GAMEPLAY_EVENT_USE_AMMO_BOX);
    EXPECT_EQ(m_Rec.performed[0].target, box->m_ID);
    // A successful use stamps the key time, which starts the 500 ms repeat gate.
    EXPECT_EQ(m_pSoldier->m_InteractionKeyTime, Now());

    // The same key again within 500 ms does nothing; after it, it acts.
    m_pHarness->Advance(500.0);
    ProcessPlayerInteractions(m_pSoldier);
    EXPECT_EQ(m_Rec.performed.size(), 1u);
    m_pHarness->Advance(1.0);
    ProcessPlayerInteractions(m_pSoldier);
    EXPECT_EQ(m_Rec.performed.size(), 2u);
}

TEST_F(InteractionsTest, HeldUseKeyPerformsTheFirstInteractionOncePerSecond)
{
    ASSERT_NE(Touching(INTERACTION_TYPE_MEDIC_KIT), nullptr);
    ASSERT_NE(Touching(INTERACTION_TYPE_AMMO_BOX), nullptr);
    Search();
    m_Rec.keys[GetBoundKey(KEY_ACTION_INTERACT)] = true;
    const double start = Now();
    while (Now() - start < 3000.0)   // three seconds held, frame by frame
    {
        ProcessPlayerInteractions(m_pSoldier);
        m_pHarness->Advance(kHarnessFrameMs);
    }
    ASSERT_EQ(m_Rec.performed.size(), 3u);
    for (const Performed& p : m_Rec.performed)
        EXPECT_EQ(p.type, GAMEPLAY_EVENT_USE_MEDIC_KIT);
}

TEST_F(InteractionsTest, PadButtonAActsLikeTheUseKey)
{
    ASSERT_NE(Touching(INTERACTION_TYPE_MEDIC_KIT), nullptr);
    Search();
    // The pad button alone, with no key, performs the first offer.
    m_Rec.padA = true;
    ProcessPlayerInteractions(m_pSoldier);
    EXPECT_EQ(m_Rec.performed.size(), 1u);
}

TEST_F(InteractionsTest, KeysDoNothingWhileTheGameOrTheSoldierCannotAct)
{
    struct Case
    {
        const char* name;
        void (*spoil)(CSoldierEntity*, InteractionRecord&, double now);
        bool useKeyActs;
        bool numberKeyActs;
    };
    // Each spoil function sets one blocking condition. Both keys block on death, pause, captured
    // keyboard and GUI input 300 ms ago. Reloading blocks only the use key, and GUI input 400 ms
    // ago blocks neither, so the GUI gate lies between 300 and 400 ms.
    const Case kCases[] = {
        { "dead", [](CSoldierEntity* s, InteractionRecord&, double) { s->m_Health = 0; }, false, false },
        { "GUI input 300 ms ago", [](CSoldierEntity*, InteractionRecord& r, double now) { r.guiInput = now - 300.0; },
          false, false },
        { "paused", [](CSoldierEntity*, InteractionRecord& r, double) { r.paused = true; }, false, false },
        { "keyboard captured", [](CSoldierEntity*, InteractionRecord& r, double) { r.captured = true; }, false,
          false },
        { "reloading", [](CSoldierEntity* s, InteractionRecord&, double) { s->m_bReloading = true; }, false, true },
        { "GUI input 400 ms ago", [](CSoldierEntity*, InteractionRecord& r, double now) { r.guiInput = now - 400.0; },
          true, true },
    };
    ASSERT_NE(Touching(INTERACTION_TYPE_MEDIC_KIT), nullptr);
    for (const Case& c : kCases)
    {
        Search();
        for (int key = 0; key < 2; ++key)
        {
            // The record, health, reloading flag and both key timers are reset each pass, so one
            // key's success cannot gate the next check.
            m_Rec = InteractionRecord();
            m_pSoldier->m_Health = 100;
            m_pSoldier->m_bReloading = false;
            m_pSoldier->m_InteractionKeyTime = -1.0e9;
            g_LastUseKeyActionTime = -1.0e9;
            c.spoil(m_pSoldier, m_Rec, Now());
            // Key 0 of the loop tests the bound use key; key 1 tests the first number key, which
            // selects offer 1.
            m_Rec.keys[key == 0 ? GetBoundKey(KEY_ACTION_INTERACT) : kFirstNumberKeyCode] = true;
            ProcessPlayerInteractions(m_pSoldier);
            const bool acts = key == 0 ? c.useKeyActs : c.numberKeyActs;
            EXPECT_EQ(m_Rec.performed.size(), acts ? 1u : 0u) << c.name << (key == 0 ? " use key" : " key 1");
        }
    }
}

TEST_F(InteractionsTest, FailedEventLeavesTheKeyFreeForTheNextTry)
{
    ASSERT_NE(Touching(INTERACTION_TYPE_MEDIC_KIT), nullptr);
    Search();
    // Perform reports failure, so no key time is stamped and the next frame tries again: two
    // performs, with the key time unchanged.
    m_Rec.succeed = false;
    const double keyTime = m_pSoldier->m_InteractionKeyTime;
    m_Rec.keys[kFirstNumberKeyCode] = true;
    ProcessPlayerInteractions(m_pSoldier);
    m_pHarness->Advance(kHarnessFrameMs);
    ProcessPlayerInteractions(m_pSoldier);
    EXPECT_EQ(m_Rec.performed.size(), 2u);
    EXPECT_EQ(m_pSoldier->m_InteractionKeyTime, keyTime);
}

TEST_F(InteractionsTest, ControlledSoldiersUpdateSearchesAndItsInputStepActs)
{
    CBaseEntity* kit = Touching(INTERACTION_TYPE_MEDIC_KIT);
    ASSERT_NE(kit, nullptr);
    // Update is called on the controlled soldier with the search due, so it runs the search
    // itself; ProcessInput then acts on the held use key.
    m_pSoldier->m_InteractionTime = -1.0e9;
    m_pSoldier->Update(0, 0);
    ASSERT_EQ(m_pSoldier->m_Interactions.size(), 1u);
    m_Rec.keys[GetBoundKey(KEY_ACTION_INTERACT)] = true;
    m_pSoldier->ProcessInput();
    ASSERT_EQ(m_Rec.performed.size(), 1u);
    EXPECT_EQ(m_Rec.performed[0].target, kit->m_ID);
}
