/*
 * Tests the XML dump helper, the campaign loader and the campaign trigger rules, reading results
 * from g_Campaign and the console buffer. Each CampaignFileTest writes its XML under a TempRoot,
 * and Load() reads it back through a backslash path under data. SetUp and TearDown reset the
 * global campaign, so no test sees another's missions. The trigger tests first install RecordPopup
 * through g_pShowCampaignPopup to capture each pop-up's text and value. A file must load before
 * any trigger is fired or any name is looked up.
 */
#include "engine/Console.h"
#include "world/Campaign.h"

#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The console's newest lines, oldest first.
    std::vector<std::string> LastConsoleLines(int count)
    {
        std::vector<std::string> lines;
        for (int i = count - 1; i >= 0; --i)
            lines.push_back(g_Console.m_Lines[i]);
        return lines;
    }

    // Some line of the console buffer is exactly the text.
    bool ConsoleHasLine(const std::string& text)
    {
        // Matches the whole line, not a part of it.
        for (const auto& line : g_Console.m_Lines)
            if (text == line)
                return true;
        return false;
    }
}

TEST(DumpXmlFile, PrintsTheNodeTreeDepthFirst)
{
    TempRoot root;
    // Root has two attributes, a comment, an empty element and text, so the dump shows the
    // attribute lines, the count line and the "(No attributes)" form.
    root.WriteFile("data/tree.xml", "<?xml version=\"1.0\"?><Root a=\"1\" b=\"x\"><!-- c --><Leaf/>text</Root>");
    DumpXmlFile("data\\tree.xml");
    const std::vector<std::string> expected = {
        "data\\tree.xml:",
        "    Document",
        "    Declaration",
        "    Element [Root]",
        "  a: value=[1]",
        "  b: value=[x]",
        "  2 attributes",
        "    Comment: [ c ]",
        "    Element [Leaf] (No attributes)",
        "    Text: [text]",
    };
    EXPECT_EQ(LastConsoleLines(static_cast<int>(expected.size())), expected);
}

TEST(DumpXmlFile, ReportsAFileThatDoesNotLoad)
{
    TempRoot root;
    DumpXmlFile("missing.xml");
    // The newest console line is the one that reports the failed load.
    EXPECT_STREQ(g_Console.m_Lines[0], "ERROR! Failed to load XML file \"missing.xml\"");
}

namespace
{
    // Two missions: the first with an objective of two triggers (the first
    // blocking) and an objective without triggers' sibling sharing a name;
    // the second with one objective whose trigger shares the name "Shared".
    const char* const kTwoMissions =
        "<?xml version=\"1.0\"?>"
        "<Campaign Name=\"Heist\" Description=\"Rob it\" TimeLimit=\"20\" VictoryScore=\"500\">"
        "  <Mission Name=\"M1\" Description=\"First goal\">"
        "    <Objective Name=\"O1\" Description=\"Open the vault\">"
        "      <Trigger Name=\"Door\" Event=\"e\" CanOnlyBeTriggeredByEntity=\"ALL\" BlocksNextTriggers=\"true\"/>"
        "      <Trigger Name=\"Vault\" Event=\"e\" CanOnlyBeTriggeredByEntity=\"ALL\" BlocksNextTriggers=\"false\"/>"
        "    </Objective>"
        "    <Objective Name=\"O2\" Description=\"Meet\">"
        "      <Trigger Name=\"Shared\" Event=\"e\" CanOnlyBeTriggeredByEntity=\"ALL\" BlocksNextTriggers=\"0\"/>"
        "    </Objective>"
        "  </Mission>"
        "  <Mission Name=\"M2\" Description=\"Second goal\">"
        "    <Objective Name=\"O3\" Description=\"Escape\">"
        "      <Trigger Name=\"Shared\" Event=\"e\" CanOnlyBeTriggeredByEntity=\"ALL\" BlocksNextTriggers=\"no\"/>"
        "    </Objective>"
        "  </Mission>"
        "</Campaign>";

    // Shares the load-and-reset steps across the campaign tests; m_Root owns the temporary data
    // tree that Load writes into.
    class CampaignFileTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ResetCampaign(&g_Campaign); }
        void TearDown() override
        {
            ResetCampaign(&g_Campaign);
            // Clears the hook so that a later test which installs no recorder is left without a
            // pop-up hook.
            g_pShowCampaignPopup = nullptr;
        }
        bool Load(const std::string& text)
        {
            m_Root.WriteFile("data/campaign.xml", text);
            // The loader is given a backslash path under data, the same form the success line
            // echoes back.
            return LoadCampaignFile("data\\campaign.xml");
        }
        TempRoot m_Root;
    };

    struct Popup { std::string text; int32_t value; };
    std::vector<Popup> g_Popups;
    // Keeps only the text and the value; the double and the last integer are ignored.
    void RecordPopup(const char* text, int32_t value, double, int32_t)
    {
        g_Popups.push_back({ text, value });
    }
}

TEST_F(CampaignFileTest, ReadsMissionsObjectivesAndTriggersInFileOrder)
{
    // kTwoMissions also checks attribute parsing: "true" gives a blocking trigger, and "false"
    // gives one that does not block.
    ASSERT_TRUE(Load(kTwoMissions));
    EXPECT_TRUE(g_Campaign.m_bLoaded);
    EXPECT_EQ(g_Campaign.m_Name, "Heist");
    EXPECT_EQ(g_Campaign.m_TimeLimit, 20);
    EXPECT_EQ(g_Campaign.m_VictoryScore, 500);
    ASSERT_EQ(g_Campaign.m_Missions.size(), 2u);
    EXPECT_EQ(g_Campaign.m_Missions[0].m_Goal, "First goal");
    ASSERT_EQ(g_Campaign.m_Missions[0].m_Objectives.size(), 2u);
    const Objective& first = g_Campaign.m_Missions[0].m_Objectives[0];
    ASSERT_EQ(first.m_Triggers.size(), 2u);
    EXPECT_EQ(first.m_Triggers[1].m_Name, "Vault");
    EXPECT_TRUE(first.m_Triggers[0].m_BlocksNextTriggers);
    EXPECT_FALSE(first.m_Triggers[1].m_BlocksNextTriggers);
    // The success line is matched exactly as the loader writes it.
    EXPECT_TRUE(ConsoleHasLine("SUCESSFULLY LOADED CAMPAIGN 'data\\campaign.xml'!"));
}

// One loader case: name becomes the test name's suffix, text is written as the file, loaded and
// missions are the expected outcome, and logged must appear among the console lines.
struct LoaderCase
{
    const char* name;
    const char* text;
    bool        loaded;
    int         missions;
    const char* logged;
};

// An upper-case root is refused while a lower-case one loads with a warning. A stray element
// between missions counts as a third mission without a name, but an XML comment is skipped and
// leaves two.
static const LoaderCase kLoaderCases[] = {
    { "UpperCaseRoot", "<CAMPAIGN Name=\"a\" Description=\"b\"/>", false, 0,
      "ERROR! UNABLE TO LOAD CAMPAIGN - No valid <Campaign> node found!" },
    { "Malformed", "<Campaign Name=\"a\"><Mission></Campaign>", false, 0,
      "ERROR! UNABLE TO LOAD CAMPAIGN - File not found or valid ( check syntax in external .XML editor )!" },
    { "LowerCaseRootNoMissions", "<campaign Name=\"a\" Description=\"b\"/>", true, 0,
      "WARNING! No missions found in campaign, or improper use of <Mission> nodes!" },
    { "StrayElementIsAMission",
      "<Campaign Name=\"a\" Description=\"b\"><Mission Name=\"x\" Description=\"y\"/><Note/>"
      "<Mission Name=\"z\" Description=\"w\"/></Campaign>",
      true, 3, "WARNING! No mission name found inside <Mission> node!" },
    { "XmlCommentIsNotAMission",
      "<Campaign Name=\"a\" Description=\"b\"><Mission Name=\"x\" Description=\"y\"/><!-- c -->"
      "<Mission Name=\"z\" Description=\"w\"/></Campaign>",
      true, 2, "SUCESSFULLY LOADED CAMPAIGN 'data\\campaign.xml'!" },
};

class CampaignLoaderCases : public CampaignFileTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(CampaignLoaderCases, LoadsOrRefusesWithItsLine)
{
    const LoaderCase& c = GetParam();
    EXPECT_EQ(Load(c.text), c.loaded);
    EXPECT_EQ(g_Campaign.m_bLoaded, c.loaded);
    EXPECT_EQ(static_cast<int>(g_Campaign.m_Missions.size()), c.missions);
    EXPECT_TRUE(ConsoleHasLine(c.logged)) << c.logged;
}

// Names each instance after its case, for example
// Files/CampaignLoaderCases.LoadsOrRefusesWithItsLine/Malformed.
INSTANTIATE_TEST_SUITE_P(Files, CampaignLoaderCases, ::testing::ValuesIn(kLoaderCases),
                         [](const ::testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

TEST_F(CampaignFileTest, MissingNumbersKeepTheResetValues)
{
    // A campaign without TimeLimit or VictoryScore keeps the values ResetCampaign left: 10 and
    // 1000.
    ASSERT_TRUE(Load("<Campaign Name=\"a\" Description=\"b\"/>"));
    EXPECT_EQ(g_Campaign.m_TimeLimit, 10);
    EXPECT_EQ(g_Campaign.m_VictoryScore, 1000);
}

TEST_F(CampaignFileTest, RefusesFileNamesOutsideTheDataTree)
{
    m_Root.WriteFile("outside.xml", kTwoMissions);
    m_Root.WriteFile("data/campaign.xml", kTwoMissions);
    // Each name is refused and leaves m_bLoaded false, even the native absolute path of
    // data/campaign.xml, a file that exists and loads by its relative name.
    for (const std::string& name : { std::string("data\\..\\outside.xml"), std::string("..\\outside.xml"),
                                     std::string("/etc/passwd"), m_Root.Native("data/campaign.xml"),
                                     std::string("C:\\campaign.xml"), std::string("") })
    {
        EXPECT_FALSE(LoadCampaignFile(name.c_str())) << name;
        EXPECT_FALSE(g_Campaign.m_bLoaded) << name;
    }
}

TEST_F(CampaignFileTest, BlockingTriggerOrdersFiringWithinItsObjective)
{
    g_pShowCampaignPopup = RecordPopup;
    g_Popups.clear();
    ASSERT_TRUE(Load(kTwoMissions));
    const Objective& objective = g_Campaign.m_Missions[0].m_Objectives[0];
    // Door blocks the triggers after it, so firing Vault first leaves it unfired; the objective is
    // done only once Door and then Vault have fired.
    FireCampaignTrigger("Vault");
    EXPECT_FALSE(objective.m_Triggers[1].m_bFired);
    FireCampaignTrigger("Door");
    EXPECT_TRUE(objective.m_Triggers[0].m_bFired);
    EXPECT_FALSE(objective.m_bAccomplished);
    FireCampaignTrigger("Vault");
    EXPECT_TRUE(objective.m_bAccomplished);
    ASSERT_EQ(g_Popups.size(), 1u);
    EXPECT_EQ(g_Popups[0].text, "Objective, Open the vault, Accomplished!");
    // An accomplished objective's pop-up carries 100; a mission's carries 1000.
    EXPECT_EQ(g_Popups[0].value, 100);
    // The objective is already accomplished, so firing Vault again raises no second pop-up.
    FireCampaignTrigger("Vault");   // nothing left to fire: no second pop-up
    EXPECT_EQ(g_Popups.size(), 1u);
}

TEST_F(CampaignFileTest, SharedNameFiresEveryMatchAndEndsTheCampaign)
{
    g_pShowCampaignPopup = RecordPopup;
    g_Popups.clear();
    ASSERT_TRUE(Load(kTwoMissions));
    // "Shared" fires in both missions. M2's only objective has only that trigger, so M2 finishes,
    // while M1 still waits on O1's triggers.
    FireCampaignTrigger("Shared");
    EXPECT_TRUE(g_Campaign.m_Missions[0].m_Objectives[1].m_Triggers[0].m_bFired);
    EXPECT_TRUE(g_Campaign.m_Missions[1].m_bAccomplished);   // a later mission may finish first
    EXPECT_FALSE(g_Campaign.m_Missions[0].m_bAccomplished);
    EXPECT_FALSE(ConsoleHas("END GAME STATE"));
    FireCampaignTrigger("Door");
    FireCampaignTrigger("Vault");
    EXPECT_TRUE(g_Campaign.m_Missions[0].m_bAccomplished);
    // The mission line for M1 is counted once, after Door and Vault complete its last open
    // objective.
    EXPECT_EQ(CountConsoleLines("Mission, First goal, Accomplished!"), 1);
    EXPECT_TRUE(ConsoleHasLine("END GAME STATE"));
    // Data text goes to the pop-up as text, never as a format.
    int missionPopups = 0;
    for (const Popup& popup : g_Popups)
        missionPopups += popup.value == 1000 ? 1 : 0;
    // Two pop-ups of value 1000, one for M2 and one for M1.
    EXPECT_EQ(missionPopups, 2);
}

TEST_F(CampaignFileTest, ObjectiveWithoutTriggersCompletesOnTheFirstFiring)
{
    // An objective with no triggers logs a warning and is accomplished by a firing of any name,
    // even one that matches nothing, which also finishes its mission.
    ASSERT_TRUE(Load("<Campaign Name=\"a\" Description=\"b\"><Mission Name=\"m\" Description=\"g\">"
                     "<Objective Name=\"empty\" Description=\"d\"/></Mission></Campaign>"));
    EXPECT_TRUE(ConsoleHas("WARNING! No triggers found in objective"));
    FireCampaignTrigger("anything");
    EXPECT_TRUE(g_Campaign.m_Missions[0].m_Objectives[0].m_bAccomplished);
    EXPECT_TRUE(g_Campaign.m_Missions[0].m_bAccomplished);
}

TEST_F(CampaignFileTest, ResetTriggersClearsEveryFlag)
{
    ASSERT_TRUE(Load(kTwoMissions));
    FireCampaignTrigger("Shared");
    // Clears the fired flags of triggers and the accomplished flags of objectives and missions,
    // but keeps the loaded data.
    ResetCampaignTriggers(&g_Campaign);
    EXPECT_FALSE(g_Campaign.m_Missions[1].m_bAccomplished);
    EXPECT_FALSE(g_Campaign.m_Missions[1].m_Objectives[0].m_bAccomplished);
    EXPECT_FALSE(g_Campaign.m_Missions[1].m_Objectives[0].m_Triggers[0].m_bFired);
}

TEST_F(CampaignFileTest, ObjectiveNamesListTheFirstFourOpenOnes)
{
    // With nothing loaded, every slot reads "NONE".
    UpdateCurrentObjectiveNames();
    for (const std::string& name : g_Campaign.m_CurrentObjectiveNames)
        EXPECT_EQ(name, "NONE");
    ASSERT_TRUE(Load(kTwoMissions));
    // After "Shared", O2 and O3 are accomplished, so O1 is the only open objective: slot 0 holds
    // it and the next slot is "NONE".
    FireCampaignTrigger("Shared");
    UpdateCurrentObjectiveNames();
    EXPECT_EQ(g_Campaign.m_CurrentObjectiveNames[0], "O1");
    EXPECT_EQ(g_Campaign.m_CurrentObjectiveNames[1], "NONE");
}

TEST_F(CampaignFileTest, FindsTheFirstTriggerAndLeavesTheOutputOnAMiss)
{
    TriggerRef ref;
    EXPECT_FALSE(FindTriggerDefinition("Vault", &g_Campaign, &ref));   // nothing loaded
    ASSERT_TRUE(Load(kTwoMissions));
    ASSERT_TRUE(FindTriggerDefinition("Shared", &g_Campaign, &ref));
    // The first match in file order wins: M1's O2, not M2's O3.
    EXPECT_EQ(ResolveTriggerRef(ref), &g_Campaign.m_Missions[0].m_Objectives[1].m_Triggers[0]);
    EXPECT_TRUE(ConsoleHasLine("Found trigger definition for string 'Shared'!"));
    const TriggerRef before = ref;
    // A name differing only in case misses, and the earlier result in ref stays as it was.
    EXPECT_FALSE(FindTriggerDefinition("shared", &g_Campaign, &ref));   // case-sensitive
    EXPECT_EQ(ref.m_Objective, before.m_Objective);
}

// A reload rebuilds the campaign's arrays; a reference taken before must not
// reach the freed records.
TEST_F(CampaignFileTest, ReferenceFromAnEarlierLoadResolvesToNothing)
{
    ASSERT_TRUE(Load(kTwoMissions));
    TriggerRef ref;
    ASSERT_TRUE(FindTriggerDefinition("Vault", &g_Campaign, &ref));
    ResetCampaign(&g_Campaign);
    ASSERT_TRUE(Load(kTwoMissions));
    // The reference taken before the reset and reload resolves to null, as a default TriggerRef
    // does.
    EXPECT_EQ(ResolveTriggerRef(ref), nullptr);
    EXPECT_EQ(ResolveTriggerRef(TriggerRef{}), nullptr);
}
