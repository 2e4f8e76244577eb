/*
 * Tests PerformGameplayEvent and GetGameplayEventTypeName on the rules harness. The event services
 * are swapped for lambdas that write one text per outgoing call into g_Record, so sounds,
 * messages, popups and server requests can be checked as strings. The fixture spawns a controlled
 * soldier in slot 10 with low health, 100 cash and a part-filled M4. Tests spawn their target in
 * slot 20 and fire events through Perform. Two parameterised suites check two rules: while
 * connected, server-owned events change nothing locally, and an event whose target slot now holds
 * a different type leaves that entity alone. TearDown puts back the game's services and clears
 * campaign, text and controlled-entity state so the globals do not leak into later tests.
 */
#include "engine/Console.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "world/Campaign.h"
#include "world/ControlModes.h"
#include "world/GameplayEvents.h"
#include "world/GameplayTexts.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // What the events asked of the world around them, one text per call.
    struct EventRecord
    {
        // Returned by the services' connection query; true turns pickup and vehicle events into
        // recorded requests and stops the server-owned events.
        bool                     connected = false;
        // Returned as the listener position, which decides whether a positional sound is recorded.
        D3DXVECTOR3              listener{ 0.0f, 0.0f, 0.0f };
        std::vector<std::string> calls;

        bool Has(const std::string& call) const
        {
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        }
    };
    // The service lambdas capture nothing, so they reach the record through this global; SetUp
    // replaces it with a fresh one for every test.
    EventRecord g_Record;

    void Record(const std::string& call)
    {
        g_Record.calls.push_back(call);
    }

    // The fields are set by position, so the lambdas must follow the member order of
    // GameplayEventServices. The two queries answer from g_Record, and every other call appends
    // one text such as "cue Money_Pickup" or "pickup request 20".
    const GameplayEventServices kRecordingServices = {
        [] { return g_Record.connected; },
        [](int32_t target) { Record("pickup request " + std::to_string(target)); },
        [](int32_t vehicle) { Record("vehicle request " + std::to_string(vehicle)); },
        [](const char* name) { Record(std::string("cue ") + name); },
        [](const char* name, const D3DXVECTOR3&) { Record(std::string("3d cue ") + name); },
        [] { return g_Record.listener; },
        [](const char* text, double) { Record(std::string("message ") + text); },
        [](const char* text, int32_t, double, int32_t) { Record(std::string("popup ") + text); },
        [](int32_t id, double) { Record("help " + std::to_string(id)); },
        [](int32_t report, const D3DXVECTOR3&, int32_t) { Record("police " + std::to_string(report)); },
        [] { Record("hq menu"); },
    };

    const int32_t kActorSlot = 10;
    const int32_t kTargetSlot = 20;
    const int32_t kActorCash = 100;
    const int32_t kTargetCash = 500;
    const int32_t kBriefcase = kBriefcaseEntityType;
    const int32_t kCash = ENTITY_TYPE_CASH_PICKUP;
    // Named after the weapons that the pickup test expects these entity types to give, or to be
    // dropped as.
    const int32_t kM4Pickup = 208;
    const int32_t kUspPickup = 211;

    // A controlled soldier in slot 10 with 100 cash and a half-empty M4 in
    // its first slot, on the rules descriptions, with the events' services
    // recorded.
    class GameplayEventsTest : public EntityRulesTest
    {
    protected:
        void SetUp() override
        {
            EntityRulesTest::SetUp();
            g_Record = EventRecord();
            g_GameplayEventServices = kRecordingServices;
            InitWeaponTable();
            m_pHarness->SetNow(60000.0);
            m_pActor = Spawn(kTypeSoldier, kActorSlot);
            ASSERT_NE(m_pActor, nullptr);
            m_pActor->m_Cash = kActorCash;
            // Health 10, a clip of 1 and a reserve of 2 are below what the medic kit and ammo box
            // restore, so those events have something to do.
            m_pActor->m_Health = 10;
            m_pActor->m_Inventory[0].m_Weapon = WEAPON_M4_RIFLE;
            m_pActor->m_Inventory[0].m_Clip = 1;
            m_pActor->m_Inventory[0].m_Reserve = 2;
            // Slot 0 is the weapon in hand, which a weapon pickup drops first.
            m_pActor->m_CurrentSlot = 0;
            // Player-only behaviour, such as tool-tips and the player controller trigger flag, is
            // decided against this pointer.
            g_pControlledEntity = m_pActor;
        }

        void TearDown() override
        {
            g_pControlledEntity = nullptr;
            g_GameplayEventServices = kGameGameplayEventServices;
            ResetCampaign(&g_Campaign);
            FreeGameplayTextStrings();
            g_GameplayTextOnScreen[0] = '\0';
            g_GameplayTextEndTime = 0.0;
            EntityRulesTest::TearDown();
        }

        // Cash is set only when Spawn succeeds; the default 500 lets tests check that a target's
        // cash was left untouched.
        CBaseEntity* Target(int32_t type, int32_t cash = kTargetCash)
        {
            CBaseEntity* target = Spawn(type, kTargetSlot);
            if (target != nullptr)
                target->m_Cash = cash;
            return target;
        }

        static GameplayInteraction Interaction(int32_t type, int32_t target = kTargetSlot, const char* text = "",
                                               uint8_t flags = 0)
        {
            GameplayInteraction interaction{};
            interaction.m_Type = type;
            interaction.m_Target = target;
            interaction.m_Value = -1;
            std::snprintf(interaction.m_Text, sizeof(interaction.m_Text), "%s", text);
            interaction.m_Flags = flags;
            return interaction;
        }

        static bool Perform(int32_t type, int32_t target = kTargetSlot, int32_t actor = kActorSlot)
        {
            // The first argument of PerformGameplayEvent is null in every test here.
            return PerformGameplayEvent(nullptr, Interaction(type, target), actor);
        }

        static int CountType(int32_t type)
        {
            int count = 0;
            // Scans every entity slot, so drops made anywhere in the table are counted.
            for (CBaseEntity* entity : g_pEntities)
                if (entity != nullptr && entity->m_Type == type)
                    ++count;
            return count;
        }

        CBaseEntity* m_pActor = nullptr;
    };

    // Events that change shared state and have no request message of their
    // own, each with the target it acts on (-1: none).
    struct ServerCase
    {
        const char* name;
        int32_t     event;
        // -1 means the event takes no target and is performed with target -1.
        int32_t     targetType;
    };
    const ServerCase kServerCases[] = {
        { "medic kit", GAMEPLAY_EVENT_USE_MEDIC_KIT, -1 },
        { "ammo box", GAMEPLAY_EVENT_USE_AMMO_BOX, -1 },
        { "robbing", GAMEPLAY_EVENT_ROB_CIVILIAN, kTypeCivilian },
        { "cash", GAMEPLAY_EVENT_PICK_UP_CASH, kCash },
        { "briefcase", GAMEPLAY_EVENT_PICK_UP_BRIEFCASE, kBriefcase },
    };

    class ConnectedEventTest : public GameplayEventsTest, public testing::WithParamInterface<ServerCase>
    {
    };

    // Events whose target slot now holds something else than the event is
    // about (the slot was freed and filled again since the offer).
    struct StaleCase
    {
        const char* name;
        int32_t     event;
        int32_t     slotType;
    };
    const StaleCase kStaleCases[] = {
        { "cash on a soldier", GAMEPLAY_EVENT_PICK_UP_CASH, kTypePlainSoldier },
        { "cash on a briefcase", GAMEPLAY_EVENT_PICK_UP_CASH, kBriefcase },
        { "briefcase on cash", GAMEPLAY_EVENT_PICK_UP_BRIEFCASE, kCash },
        { "briefcase on a prop", GAMEPLAY_EVENT_PICK_UP_BRIEFCASE, kTypeProp },
        { "robbing a police soldier", GAMEPLAY_EVENT_ROB_CIVILIAN, kTypePlainSoldier },
    };

    class StaleTargetTest : public GameplayEventsTest, public testing::WithParamInterface<StaleCase>
    {
    };
}

TEST_P(ConnectedEventTest, ChangesNothingThatIsTheServers)
{
    const ServerCase& c = GetParam();
    g_Record.connected = true;
    CBaseEntity* target = c.targetType >= 0 ? Target(c.targetType) : nullptr;

    EXPECT_FALSE(Perform(c.event, c.targetType >= 0 ? kTargetSlot : -1));

    EXPECT_EQ(m_pActor->m_Health, 10);
    EXPECT_EQ(m_pActor->m_Cash, kActorCash);
    EXPECT_EQ(m_pActor->m_Inventory[0].m_Clip, 1);
    if (target != nullptr)
    {
        ASSERT_EQ(g_pEntities[kTargetSlot], target);   // still there before it is read
        EXPECT_EQ(target->m_Cash, kTargetCash);
    }
    // Only the cash case spawned a cash entity itself; a robbery performed locally would have
    // dropped more.
    EXPECT_EQ(CountType(kCash), c.targetType == kCash ? 1 : 0);   // nothing dropped
    // The streamed message is only evaluated when the check fails, that is when calls is not
    // empty, so front() always has an element there.
    EXPECT_TRUE(g_Record.calls.empty()) << g_Record.calls.front();
    EXPECT_TRUE(ConsoleHas("is the server's while connected"));
}

// The generator turns spaces into underscores because parameterised test names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(GameplayEvents, ConnectedEventTest, testing::ValuesIn(kServerCases),
                         [](const testing::TestParamInfo<ServerCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_P(StaleTargetTest, LeavesTheEntityNowInTheSlotAlone)
{
    const StaleCase& c = GetParam();
    CBaseEntity* other = Target(c.slotType);
    ASSERT_NE(other, nullptr);

    // The event expects one kind of target, but slot 20 holds c.slotType, so it must fail and log
    // the type it found.
    EXPECT_FALSE(Perform(c.event));

    ASSERT_EQ(g_pEntities[kTargetSlot], other);   // still there before it is read
    EXPECT_EQ(other->m_Cash, kTargetCash);
    EXPECT_EQ(m_pActor->m_Cash, kActorCash);
    EXPECT_EQ(CountType(kCash), c.slotType == kCash ? 1 : 0);
    EXPECT_TRUE(ConsoleHas("now holds type"));
}

INSTANTIATE_TEST_SUITE_P(GameplayEvents, StaleTargetTest, testing::ValuesIn(kStaleCases),
                         [](const testing::TestParamInfo<StaleCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(GameplayEventsTest, ConnectedRequestsGoToTheServerAndNothingChangesHere)
{
    g_Record.connected = true;
    CBaseEntity* pickup = Target(kM4Pickup);
    // A connected pickup only sends a request naming slot 20; the pickup stays in its slot and
    // Perform reports false.
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_PICK_UP));
    EXPECT_EQ(g_pEntities[kTargetSlot], pickup);
    EXPECT_TRUE(g_Record.Has("pickup request 20"));

    CBaseEntity* car = Spawn(kTypeTruck, 30);
    ASSERT_NE(car, nullptr);
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_ENTER_VEHICLE, 30));
    EXPECT_TRUE(g_Record.Has("vehicle request 30"));
    EXPECT_EQ(m_pActor->m_Seat, -1);
    // Exit is sent as a vehicle request with -1 rather than the vehicle's slot.
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_EXIT_VEHICLE, 30));
    EXPECT_TRUE(g_Record.Has("vehicle request -1"));
}

TEST_F(GameplayEventsTest, CashPickupPaysItsAmountOnceAndSaturates)
{
    Target(kCash, 250);
    // Worked: 100 + 250 = 350, and the cash entity is removed, so a second press finds an empty
    // slot and fails.
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_PICK_UP_CASH));
    EXPECT_EQ(m_pActor->m_Cash, kActorCash + 250);
    EXPECT_EQ(g_pEntities[kTargetSlot], nullptr);
    EXPECT_TRUE(ConsoleHas("Picked up $250 cash."));
    EXPECT_TRUE(g_Record.Has("cue Money_Pickup"));
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_PICK_UP_CASH));   // the slot is empty now
    EXPECT_EQ(m_pActor->m_Cash, kActorCash + 250);

    // INT32_MAX - 10 plus 250 would overflow; the sum is expected to stop at INT32_MAX.
    m_pActor->m_Cash = INT32_MAX - 10;
    Target(kCash, 250);
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_PICK_UP_CASH));
    EXPECT_EQ(m_pActor->m_Cash, INT32_MAX);
}

TEST_F(GameplayEventsTest, BriefcasePaysOnce)
{
    // The briefcase's own cash is 0, yet the payout is kBriefcasePayout, shown as $1000, so the
    // amount comes from the constant and not from the entity.
    Target(kBriefcase, 0);
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_PICK_UP_BRIEFCASE));
    EXPECT_TRUE(ConsoleHas("Picking up Money in Briefcase ($1000)"));
    // After the first pickup the briefcase is gone, so the later presses fail and pay nothing.
    for (int press = 0; press < 3; ++press)
        EXPECT_FALSE(Perform(GAMEPLAY_EVENT_PICK_UP_BRIEFCASE));
    EXPECT_EQ(m_pActor->m_Cash, kActorCash + kBriefcasePayout);
    EXPECT_EQ(CountType(kBriefcase), 0);
}

TEST_F(GameplayEventsTest, RobbingACivilianDropsItsCashAndMakesItFlee)
{
    CBaseEntity* victim = Target(kTypeCivilian, 400);
    const D3DXVECTOR3 at = victim->m_vPosition;
    // Worked: the civilian's 400 cash is split into two cash entities of 200 each, placed 6 units
    // above where it stood. It flees for 8000 ms from now with the actor recorded as its threat.
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_ROB_CIVILIAN));

    EXPECT_EQ(victim->m_Cash, 0);
    EXPECT_DOUBLE_EQ(victim->m_FleeUntil, Now() + 8000.0);
    EXPECT_DOUBLE_EQ(victim->m_RobbedTime, Now());
    EXPECT_EQ(victim->m_pThreat, m_pActor);
    EXPECT_STREQ(m_pActor->GetSpeechText(), "Give me all your cash!");
    EXPECT_STREQ(victim->GetSpeechText(), "Take my money! Don't hurt me!");
    int dropped = 0;
    for (CBaseEntity* entity : g_pEntities)
        if (entity != nullptr && entity->m_Type == kCash)
        {
            ++dropped;
            EXPECT_EQ(entity->m_Cash, 200);
            EXPECT_NEAR(entity->m_vPosition.y, at.y + 6.0f, 1e-3f);
        }
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(m_pActor->m_Cash, kActorCash);   // the cash lies on the ground

    g_Record.calls.clear();
    // With no cash left the robbery still returns true, but it drops nothing and makes no service
    // call.
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_ROB_CIVILIAN));   // no cash left: consumed, nothing else
    EXPECT_EQ(CountType(kCash), 2);
    EXPECT_TRUE(g_Record.calls.empty());
}

TEST_F(GameplayEventsTest, MedicKitAndAmmoBoxRestoreWhatIsShort)
{
    // The medic kit and ammo box return false even when they act, so their effect is read from
    // health, ammo, the console and the recorded cues.
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_USE_MEDIC_KIT, -1));
    EXPECT_EQ(m_pActor->m_Health, m_pActor->GetDefaultHealth());
    EXPECT_TRUE(ConsoleHas("Healing event - entity 10"));
    EXPECT_TRUE(g_Record.Has("cue Health_Powerup"));
    EXPECT_TRUE(g_Record.Has("message Health Fully Restored!"));

    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_USE_AMMO_BOX, -1));
    EXPECT_EQ(m_pActor->m_Inventory[0].m_Clip, g_WeaponTable[WEAPON_M4_RIFLE].m_ClipSize);
    EXPECT_EQ(m_pActor->m_Inventory[0].m_Reserve, g_WeaponTable[WEAPON_M4_RIFLE].m_MaxReserve);
    EXPECT_TRUE(g_Record.Has("cue Ammo_Pickup"));

    ClearConsole();
    g_Record.calls.clear();
    // With health and ammo full, both events do nothing at all: no cue, no message and no console
    // line.
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_USE_MEDIC_KIT, -1));   // full: nothing to do
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_USE_AMMO_BOX, -1));
    EXPECT_TRUE(g_Record.calls.empty());
    EXPECT_FALSE(ConsoleHas("event - entity"));
}

TEST_F(GameplayEventsTest, WeaponPickupDropsTheWeaponInHandFirst)
{
    CBaseEntity* pickup = Target(kUspPickup);
    ASSERT_NE(pickup, nullptr);
    // The M4 in hand is dropped as a kM4Pickup entity before the USP takes slot 0, and the USP
    // pickup is removed.
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_PICK_UP));
    EXPECT_EQ(m_pActor->m_Inventory[0].m_Weapon, WEAPON_USP_PISTOL);
    EXPECT_EQ(g_pEntities[kTargetSlot], nullptr);
    EXPECT_EQ(CountType(kM4Pickup), 1);   // the M4 went to the ground

    m_pActor->m_Inventory[0].m_Weapon = WEAPON_NONE;   // empty hands drop nothing
    Target(kM4Pickup);
    const int32_t before = CountEntities();
    // With nothing in hand the entity count drops by exactly one: the pickup is removed and
    // nothing is dropped.
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_PICK_UP));
    EXPECT_EQ(m_pActor->m_Inventory[0].m_Weapon, WEAPON_M4_RIFLE);
    EXPECT_EQ(CountEntities(), before - 1);
    EXPECT_EQ(CountType(kUspPickup), 0);

    // A building type has no weapon row, so the pickup fails and leaves the entity in slot 20.
    CBaseEntity* prop = Target(kTypeBuilding);   // no weapon row names it
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_PICK_UP));
    EXPECT_EQ(g_pEntities[kTargetSlot], prop);
}

TEST_F(GameplayEventsTest, FlagIsTakenOnlyWhenNobodyCarriesIt)
{
    CBaseEntity* flag = Target(kFlagEntityType);
    CBaseEntity* other = Spawn(kTypeSoldier, 11);
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(other, nullptr);

    // The three steps show both refusals: a flag someone already carries, and an actor that has a
    // parent itself. Only with both parents clear does the flag attach to the actor and raise a
    // popup.
    ASSERT_TRUE(flag->SetParent(other));   // carried by someone else
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_PICK_UP));
    EXPECT_EQ(flag->m_pParent, other);

    flag->SetParent(nullptr);
    m_pActor->SetParent(other);            // the actor follows something
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_PICK_UP));
    EXPECT_EQ(flag->m_pParent, nullptr);

    m_pActor->SetParent(nullptr);
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_PICK_UP));
    EXPECT_EQ(flag->m_pParent, m_pActor);
    EXPECT_TRUE(g_Record.Has("popup Picked up Flag!"));
}

TEST_F(GameplayEventsTest, ObjectiveFiresByItsFlags)
{
    m_pHarness->Root().WriteFile("data/c.xml",
                                 "<Campaign Name=\"c\"><Mission Name=\"m\"><Objective Name=\"o\">"
                                 "<Trigger Name=\"Gate\"/><Trigger Name=\"Other\"/></Objective></Mission></Campaign>");
    ASSERT_TRUE(LoadCampaignFile("data\\c.xml"));
    TriggerRef gate;
    ASSERT_TRUE(FindTriggerDefinition("Gate", &g_Campaign, &gate));
    CBaseEntity* bystander = Spawn(kTypeSoldier, 11);
    ASSERT_NE(bystander, nullptr);

    struct Case { uint8_t flags; int32_t actor; bool definition; bool fires; };
    // kTriggerAll fires for any actor, and kTriggerPlayerController only for the controlled actor
    // in slot 10. Flags 0 never fire, and without a definition nothing fires, even with
    // kTriggerAll.
    const Case kCases[] = {
        { kTriggerAll, 11, true, true },
        { kTriggerPlayerController, kActorSlot, true, true },
        { kTriggerPlayerController, 11, true, false },
        { 0, kActorSlot, true, false },
        { kTriggerAll, kActorSlot, false, false },   // no campaign trigger of that name
    };
    for (const Case& c : kCases)
    {
        // Reset before each case so a trigger fired by an earlier case does not count for this
        // one.
        ResetCampaignTriggers(&g_Campaign);
        GameplayInteraction interaction = Interaction(GAMEPLAY_EVENT_OBJECTIVE_COMPLETE, -1, "Gate", c.flags);
        if (c.definition)
            interaction.m_Definition = gate;
        // Objective events report true in every case; only m_bFired shows whether the trigger
        // fired.
        EXPECT_TRUE(PerformGameplayEvent(nullptr, interaction, c.actor));
        EXPECT_EQ(ResolveTriggerRef(gate)->m_bFired, c.fires) << int(c.flags) << " by " << c.actor;
    }
}

TEST_F(GameplayEventsTest, ToolTipShowsTheTextWhoseKeywordTheTriggerNameHolds)
{
    m_pHarness->Root().WriteFile("GameplayTextStrings.dat", "#DOOR_HINT\nPress use to open.\n");
    LoadGameplayTextStrings();

    // The keyword after "#" in the trigger name selects the text, which stays on screen for 500 ms
    // from now.
    EXPECT_TRUE(PerformGameplayEvent(nullptr, Interaction(GAMEPLAY_EVENT_TOOL_TIP, -1, "a*trigger#DOOR_HINT"),
                                     kActorSlot));
    EXPECT_STREQ(g_GameplayTextOnScreen, "Press use to open.");
    EXPECT_DOUBLE_EQ(g_GameplayTextEndTime, Now() + 500.0);

    EXPECT_TRUE(PerformGameplayEvent(nullptr, Interaction(GAMEPLAY_EVENT_TOOL_TIP, -1, "b*trigger#NOTHING"),
                                     kActorSlot));
    // An unknown keyword still shows something: the error identifier text replaces the previous
    // one.
    EXPECT_STREQ(g_GameplayTextOnScreen, "ERROR_UNKNOWN_TEXT_STRING_IDENTIFIER");

    g_pControlledEntity = nullptr;   // only the player sees tool-tips
    PerformGameplayEvent(nullptr, Interaction(GAMEPLAY_EVENT_TOOL_TIP, -1, "a*trigger#DOOR_HINT"), kActorSlot);
    EXPECT_STREQ(g_GameplayTextOnScreen, "ERROR_UNKNOWN_TEXT_STRING_IDENTIFIER");
}

TEST_F(GameplayEventsTest, DoorTogglesAtMostEveryFiveSeconds)
{
    CBaseEntity* door = Target(kTypeBuilding);
    g_Record.listener = door->m_vPosition + D3DXVECTOR3(150.0f, 0.0f, 0.0f);
    // Worked timing: the door opens at t, a press at t + 4000 is ignored, and at t + 5001 it
    // closes. The sound is recorded with the listener 150 units away but not at 250.
    Perform(GAMEPLAY_EVENT_OPEN_DOOR);
    EXPECT_TRUE(door->m_bOpen);
    EXPECT_TRUE(g_Record.Has("3d cue Bunker_Door"));

    m_pHarness->Advance(4000.0);
    Perform(GAMEPLAY_EVENT_OPEN_DOOR);
    EXPECT_TRUE(door->m_bOpen);

    g_Record.calls.clear();
    g_Record.listener = door->m_vPosition + D3DXVECTOR3(250.0f, 0.0f, 0.0f);   // too far to hear
    m_pHarness->Advance(1001.0);
    Perform(GAMEPLAY_EVENT_OPEN_DOOR);
    EXPECT_FALSE(door->m_bOpen);
    EXPECT_TRUE(g_Record.calls.empty());
}

TEST_F(GameplayEventsTest, EnteringAVehicleSeatsThePlayerAndNamesTheVehicle)
{
    CBaseEntity* truck = Spawn(kTypeTruck, 30);
    ASSERT_NE(truck, nullptr);
    truck->SetName("Red Truck");
    // A seat change 100 ms after the last one is refused; at 500 ms the same request is accepted.
    m_pActor->m_SeatTime = Now() - 100.0;   // too soon after the last change of seat
    EXPECT_FALSE(Perform(GAMEPLAY_EVENT_ENTER_VEHICLE, 30));
    EXPECT_EQ(FindSeatByOccupant(kActorSlot), -1);

    m_pActor->m_SeatTime = Now() - 500.0;
    Perform(GAMEPLAY_EVENT_ENTER_VEHICLE, 30);
    EXPECT_EQ(FindSeatByVehicle(30), FindSeatByOccupant(kActorSlot));
    EXPECT_NE(FindSeatByOccupant(kActorSlot), -1);
    EXPECT_TRUE(g_Record.Has("message Entering Red Truck!"));
    // Entering records a message naming the vehicle by the name given to SetName, plus help text
    // 1.
    EXPECT_TRUE(g_Record.Has("help 1"));
}

TEST_F(GameplayEventsTest, OtherTypesOnlyLogOrOpenMenus)
{
    // Each listed type is unknown to PerformGameplayEvent: it fails and logs the type number.
    for (int32_t type : { -1, 4, 5, 7, 10, 11, 15, 20, 1000 })
    {
        ClearConsole();
        EXPECT_FALSE(Perform(type));
        EXPECT_TRUE(ConsoleHas("ERROR! PerformGameplayEvent() Unknown event! Type: " + std::to_string(type)));
    }
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_TALK));
    EXPECT_TRUE(ConsoleHas("ERROR! Talk Event not coded yet!"));
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_OPEN_GANG_HQ_MENU));
    EXPECT_TRUE(ConsoleHas("Opening Gang HQ Menu."));
    EXPECT_TRUE(Perform(GAMEPLAY_EVENT_OPEN_VIGILANTE_HQ_MENU));
    EXPECT_TRUE(ConsoleHas("Opening Vigilante HQ Menu."));
    // Only the two HQ menu events call the menu service, once each.
    EXPECT_EQ(std::count(g_Record.calls.begin(), g_Record.calls.end(), "hq menu"), 2);

    for (int32_t actor : { -1, 1024, 500 })   // outside the table, or an empty slot
        EXPECT_FALSE(Perform(GAMEPLAY_EVENT_TALK, -1, actor));
}

TEST_F(GameplayEventsTest, TypeNamesNameTheTargetOrNothing)
{
    ASSERT_NE(Spawn(kTypeTruck, 30), nullptr);
    struct Case { int32_t type; int32_t slot; const char* name; };
    // Enter, Exit and Pick-up append the target's type name, while an empty or out-of-range slot
    // leaves only the prefix. Events without a target have a fixed name, -1 is "_NONE_", and any
    // other unknown type gets the error name.
    const Case kCases[] = {
        { 8, 30, "Enter Type 3" },
        { 8, 31, "Enter " },             // an empty slot: not the previous call's text
        { 9, 30, "Exit Type 3" },
        { 3, 5000, "Pick-up " },
        { 3, 30, "Pick-up Type 3" },
        { 18, -1, "Pick up Briefcase Money" },
        { 13, -1, "Objective Complete" },
        { -1, -1, "_NONE_" },
        { 20, -1, "_ERROR_INVALID_GAMEPLAY_EVENT_TYPE_" },
        { -7, -1, "_ERROR_INVALID_GAMEPLAY_EVENT_TYPE_" },
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(GetGameplayEventTypeName(c.type, c.slot), c.name) << c.type << " " << c.slot;
}
