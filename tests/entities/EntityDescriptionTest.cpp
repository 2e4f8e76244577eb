// The entity description files: what a type element puts in its record, how
// types are numbered across files, the lookup by identifier, and the damaged
// files that must add nothing.
#include "engine/Console.h"
#include "entities/EntityDescription.h"

#include "engine/GameEngine.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
    // These are game paths with backslashes. Load converts them only to write the file, and the
    // loader gets them as written.
    const char kFirstFile[] = "data\\EntityDescriptions.xml";
    const char kSecondFile[] = "data\\ModEntityDescriptions.xml";

    // LoggedRootTest supplies the data root m_Root and the log text read by Log().
    class EntityDescriptionTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            // The swap saves the real description list and leaves the test an empty one. TearDown
            // swaps it back.
            m_Saved.swap(g_EntityDescriptions);
            // The console is cleared so that ConsoleHas sees only lines written during this test.
            ClearConsole();
        }

        void TearDown() override
        {
            m_Saved.swap(g_EntityDescriptions);
            LoggedRootTest::TearDown();
        }

        static void ClearConsole()
        {
            // Blanking the first character empties each line, so strstr no longer finds anything
            // in it.
            for (auto& line : g_Console.m_Lines)
                line[0] = 0;
        }

        static bool ConsoleHas(const std::string& text)
        {
            // The text may appear anywhere within any console line.
            for (const auto& line : g_Console.m_Lines)
                if (strstr(line, text.c_str()) != nullptr)
                    return true;
            return false;
        }

        // Writes the file (under the data root, by its game path) and loads it.
        void Load(const char* path, const std::string& xml)
        {
            // Backslashes become slashes for the native write, while the loader is still given the
            // backslash path.
            std::string native = path;
            for (char& c : native)
                c = c == '\\' ? '/' : c;
            m_Root.WriteFile(native, xml);
            LoadEntityDescriptions(&g_Engine, path);
        }

        // A file of the given type elements under a model directory.
        static std::string File(const std::string& entities, const std::string& directory = "models\\")
        {
            // The model directory is joined to each ModelFilePrefix, so the default "models\\" and
            // "soldier" give "models\\soldier".
            return "<EntityDescriptions><Header ModelDirectory=\"" + directory + "\"/><Entities>" + entities +
                   "</Entities></EntityDescriptions>";
        }

        // count elements named <prefix><n>, all props.
        static std::string Types(const std::string& prefix, int count)
        {
            // The elements are numbered from 0, so Types("Mod", 10) yields Mod0 through Mod9.
            std::string entities;
            for (int i = 0; i < count; ++i)
                entities += "<" + prefix + std::to_string(i) + " Physics=\"prop\"/>";
            return entities;
        }

        // This holds the real list while a test runs.
        std::vector<EntityDescription> m_Saved;
    };
}

TEST_F(EntityDescriptionTest, AttributesFillTheRecord)
{
    // The boolean attributes mix spellings on purpose: false, no, yes, 1, true, TRUE, 0, No and
    // Yes.
    Load(kFirstFile, File("<Soldier Description=\"Rifleman\" Category=\"character\" ModelFilePrefix=\"soldier\" "
                          "Physics=\"human\" SmoothNormals=\"false\" MeshMender=\"no\" TextureLODBias=\"3\" "
                          "CanBePortal=\"yes\" CanBeInstanced=\"1\" RenderRefraction=\"true\" "
                          "RenderReflection=\"TRUE\" FloatsInWater=\"0\" ImpactSoundType=\"4\" "
                          "SelectableInEditor=\"No\" IsUsable=\"Yes\" AmbientScaleValue=\"0.8\" "
                          "SpecularScaleValue=\"12.5\"/>"));
    ASSERT_EQ(g_EntityDescriptions.size(), 1u);
    const EntityDescription& d = g_EntityDescriptions[0];
    EXPECT_EQ(d.Identifier, "Soldier");
    EXPECT_EQ(d.Description, "Rifleman");
    EXPECT_EQ(d.Category, "character");
    // The model path is the header's directory followed by the prefix.
    EXPECT_EQ(d.ModelPath, "models\\soldier");
    EXPECT_EQ(d.Physics, "human");
    // The physics name "human" converts to type 2.
    EXPECT_EQ(d.PhysicsType, 2);
    EXPECT_FALSE(d.SmoothNormals);
    EXPECT_FALSE(d.MeshMender);
    EXPECT_EQ(d.TextureLODBias, 3);
    EXPECT_TRUE(d.CanBePortal);
    EXPECT_TRUE(d.CanBeInstanced);
    EXPECT_TRUE(d.RenderRefraction);
    EXPECT_TRUE(d.RenderReflection);
    EXPECT_FALSE(d.FloatsInWater);
    EXPECT_EQ(d.ImpactSoundType, 4);
    EXPECT_FALSE(d.SelectableInEditor);
    EXPECT_TRUE(d.IsUsable);
    EXPECT_FLOAT_EQ(d.AmbientScaleValue, 0.8f);
    EXPECT_FLOAT_EQ(d.SpecularScaleValue, 12.5f);
    // The first type loaded into an empty list gets index 0.
    EXPECT_EQ(d.Index, 0);

    EXPECT_TRUE(ConsoleHas("Loading XML entity description file 'data\\EntityDescriptions.xml'..."));
    EXPECT_TRUE(ConsoleHas("Loaded XML entity description file 'data\\EntityDescriptions.xml'!"));
    EXPECT_TRUE(ConsoleHas("    1 entities total"));
    // The line for each type goes to the log file only.
    EXPECT_NE(Log().find("  Found entity ID(0) ident(Soldier) desc(Rifleman) path(models\\soldier) phys(human) "
                         "usable(YES)"), std::string::npos);
    // The per-type "Found entity" line reaches the log file only, never the console.
    EXPECT_FALSE(ConsoleHas("Found entity"));
}

TEST_F(EntityDescriptionTest, AnElementWithoutAttributesKeepsTheDefaults)
{
    // A type element with no attributes at all leaves every field at its default.
    Load(kFirstFile, File("<Barrel/>"));
    ASSERT_EQ(g_EntityDescriptions.size(), 1u);
    const EntityDescription& d = g_EntityDescriptions[0];
    EXPECT_EQ(d.Identifier, "Barrel");
    EXPECT_EQ(d.Description, "_INVALID_");
    EXPECT_EQ(d.Category, "_INVALID_");
    EXPECT_EQ(d.ModelPath, "_INVALID_");
    EXPECT_EQ(d.Physics, "_INVALID_");
    EXPECT_EQ(d.PhysicsType, 0);
    // A missing Physics attribute leaves "_INVALID_", and converting that name gives 0 and logs
    // the error.
    EXPECT_TRUE(ConsoleHas("ERROR! Unknown physics type string in ConvertStringToEntityPhysicsType()! (_INVALID_)"));
    EXPECT_TRUE(d.MeshMender);
    EXPECT_TRUE(d.SmoothNormals);
    EXPECT_EQ(d.TextureLODBias, 1);
    EXPECT_FALSE(d.CanBePortal);
    EXPECT_TRUE(d.FloatsInWater);
    EXPECT_TRUE(d.SelectableInEditor);
    EXPECT_FALSE(d.IsUsable);
    EXPECT_EQ(d.ImpactSoundType, 0);
    EXPECT_FLOAT_EQ(d.AmbientScaleValue, 0.55f);
    EXPECT_FLOAT_EQ(d.SpecularScaleValue, 31.0f);
    EXPECT_NE(Log().find("ident(Barrel) desc(_INVALID_) path(_INVALID_) phys(_INVALID_) usable(NO)"),
              std::string::npos);
}

TEST_F(EntityDescriptionTest, PhysicsTypeNames)
{
    // This is "human" followed by 200 spaces, a case that must be logged and give 0.
    const std::string tooLong = "human" + std::string(200, ' ');
    struct Case { const char* name; int32_t type; bool logged; };
    // Names match whole and in any letter case. Near misses, a trailing space, the empty name and
    // the over-long name give 0 and log an error, while "building" also gives 0 but without the
    // error.
    const Case kCases[] = {
        { "building", 0, false }, { "prop", 1, false },     { "human", 2, false },
        { "Human", 2, false },    { "HUMAN", 2, false },    { "vehicle", 3, false },
        { "Helicopter", 5, false }, { "watercraft", 7, false }, { "MONSTER", 8, false },
        { "humans", 0, true },    { "hum", 0, true },       { "", 0, true },
        { "wheeled", 0, true },   { "zeppelin", 0, true },  { "human ", 0, true },
        { tooLong.c_str(), 0, true },
    };
    for (const Case& c : kCases)
    {
        ClearConsole();
        EXPECT_EQ(ConvertStringToEntityPhysicsType(c.name), c.type) << "'" << c.name << "'";
        EXPECT_EQ(ConsoleHas("ERROR! Unknown physics type string in ConvertStringToEntityPhysicsType()! (" +
                             std::string(c.name) + ")"), c.logged) << "'" << c.name << "'";
    }
}

TEST_F(EntityDescriptionTest, AttributeValuesThatDoNotParseKeepTheDefault)
{
    // Each case is one type element with one attribute; check reads the field.
    struct Case
    {
        const char* attribute;
        const char* value;
        bool (*check)(const EntityDescription&);
        const char* what;
    };
    // The booleans are read by their leading letters, so "nope" means no and "1st" means yes,
    // while "maybe" and the empty string keep the default. Integers take their leading digits, and
    // floats that do not parse keep the default.
    const Case kCases[] = {
        { "CanBePortal", "Yes", [](const EntityDescription& d) { return d.CanBePortal; }, "yes in any case" },
        { "CanBePortal", "nope", [](const EntityDescription& d) { return !d.CanBePortal; }, "begins with no" },
        { "FloatsInWater", "nope", [](const EntityDescription& d) { return !d.FloatsInWater; }, "no over a true default" },
        { "FloatsInWater", "maybe", [](const EntityDescription& d) { return d.FloatsInWater; }, "keeps true" },
        { "CanBePortal", "maybe", [](const EntityDescription& d) { return !d.CanBePortal; }, "keeps false" },
        { "IsUsable", "1st", [](const EntityDescription& d) { return d.IsUsable; }, "begins with 1" },
        { "CanBePortal", "", [](const EntityDescription& d) { return !d.CanBePortal; }, "empty keeps false" },
        { "FloatsInWater", "", [](const EntityDescription& d) { return d.FloatsInWater; }, "empty keeps true" },
        { "TextureLODBias", "-2", [](const EntityDescription& d) { return d.TextureLODBias == -2; }, "negative" },
        { "TextureLODBias", "7abc", [](const EntityDescription& d) { return d.TextureLODBias == 7; }, "leading digits" },
        { "TextureLODBias", "abc", [](const EntityDescription& d) { return d.TextureLODBias == 1; }, "keeps 1" },
        { "ImpactSoundType", "", [](const EntityDescription& d) { return d.ImpactSoundType == 0; }, "empty keeps 0" },
        { "AmbientScaleValue", "0.25", [](const EntityDescription& d) { return d.AmbientScaleValue == 0.25f; }, "read" },
        { "AmbientScaleValue", "dim", [](const EntityDescription& d) { return d.AmbientScaleValue == 0.55f; }, "keeps 0.55" },
        { "SpecularScaleValue", "x", [](const EntityDescription& d) { return d.SpecularScaleValue == 31.0f; }, "keeps 31" },
        { "Physics", "Vehicle", [](const EntityDescription& d) { return d.PhysicsType == 3 && d.Physics == "Vehicle"; },
          "kept as written, converted in any case" },
    };
    for (const Case& c : kCases)
    {
        // The list is cleared for each case so that the single record is element 0.
        g_EntityDescriptions.clear();
        Load(kFirstFile, File(std::string("<T ") + c.attribute + "=\"" + c.value + "\"/>"));
        ASSERT_EQ(g_EntityDescriptions.size(), 1u) << c.what;
        EXPECT_TRUE(c.check(g_EntityDescriptions[0])) << c.attribute << "=\"" << c.value << "\": " << c.what;
    }
}

TEST_F(EntityDescriptionTest, TheSecondFileNumbersOnAfterTheFirst)
{
    // 200 types load first and then 10 more, and the numbering carries on from 200 to 209.
    Load(kFirstFile, File(Types("Base", 200), "base\\"));
    Load(kSecondFile, File(Types("Mod", 10), "mod\\"));
    ASSERT_EQ(g_EntityDescriptions.size(), 210u);
    for (size_t i = 0; i < g_EntityDescriptions.size(); ++i)
        ASSERT_EQ(g_EntityDescriptions[i].Index, static_cast<int32_t>(i));
    EXPECT_EQ(g_EntityDescriptions[200].Identifier, "Mod0");
    EXPECT_EQ(g_EntityDescriptions[209].Identifier, "Mod9");
    EXPECT_EQ(FindEntityDescriptionIndex("Mod9"), 209);
    // Each load prints its own running total, 200 after the first file and 210 after the second.
    EXPECT_TRUE(ConsoleHas("    200 entities total"));
    EXPECT_TRUE(ConsoleHas("    210 entities total"));
    EXPECT_NE(Log().find("Found entity ID(209) ident(Mod9)"), std::string::npos);
}

TEST_F(EntityDescriptionTest, LookupIsExactAndFindsTheFirstOfTwins)
{
    // Tank appears twice, first as a vehicle and again as a prop.
    Load(kFirstFile, File("<Tank Physics=\"vehicle\"/><Jeep Physics=\"vehicle\"/><Tank Physics=\"prop\"/>"));
    ASSERT_EQ(g_EntityDescriptions.size(), 3u);
    // The duplicate is still added and gets its own index of 2.
    EXPECT_EQ(g_EntityDescriptions[2].Index, 2);

    struct Case { const char* identifier; int32_t index; };
    // The look-up is exact and case-sensitive. Empty and null identifiers return -1, and a null
    // one is reported as "(null)".
    const Case kCases[] = {
        { "Tank", 0 }, { "Jeep", 1 }, { "tank", -1 }, { "Tan", -1 }, { "Tanks", -1 }, { "", -1 }, { nullptr, -1 },
    };
    for (const Case& c : kCases)
    {
        ClearConsole();
        const std::string shown = c.identifier != nullptr ? c.identifier : "(null)";
        EXPECT_EQ(FindEntityDescriptionIndex(c.identifier), c.index) << shown;
        EXPECT_EQ(ConsoleHas("ERROR! Unable to find entity '" + shown + "' in description!"), c.index < 0) << shown;
    }
}

TEST_F(EntityDescriptionTest, LogsTheDigestOfTheFileAsRead)
{
    // The root element is named Set here, and it is still read. The digest is logged for the bytes
    // of the file as written.
    Load(kFirstFile, "<Set><Header ModelDirectory=\"m\\\"/><Entities><Crate Physics=\"prop\"/></Entities></Set>");
    EXPECT_TRUE(ConsoleHas("  Entity Description Md5 Hash: '46e35ae8ec1f844d39ed89018466ad94'"));
    EXPECT_EQ(g_EntityDescriptions.size(), 1u);
}

TEST_F(EntityDescriptionTest, AMissingFileAddsNothingAndHasNoDigest)
{
    Load(kFirstFile, File(Types("Base", 3)));
    ClearConsole();
    // The second file was never written, so its load fails. The digest is empty, no total line
    // appears and the list keeps its 3 types.
    LoadEntityDescriptions(&g_Engine, kSecondFile);
    EXPECT_TRUE(ConsoleHas("  Entity Description Md5 Hash: ''"));
    EXPECT_TRUE(ConsoleHas("ERROR! Unable to load XML entity descriptions 'data\\ModEntityDescriptions.xml'!"));
    EXPECT_FALSE(ConsoleHas("entities total"));
    EXPECT_EQ(g_EntityDescriptions.size(), 3u);
}

// Joining a server compares the digest of the modder's file, so the demo tree
// ships one: it reads, has a digest and adds no type.
TEST_F(EntityDescriptionTest, TheDemoTreesModFileReadsWithADigestAndAddsNoType)
{
    Load(kFirstFile, File(Types("Base", 3)));
    // The demo file is read in binary so that its bytes, and with them its digest, match the file
    // on disk.
    std::ifstream demo(std::string(SKARNHOLD_SOURCE_ROOT) + "data/ModEntityDescriptions.xml", std::ios::binary);
    ASSERT_TRUE(demo.good()) << "the demo data tree has no ModEntityDescriptions.xml";
    const std::string bytes((std::istreambuf_iterator<char>(demo)), std::istreambuf_iterator<char>());
    ClearConsole();
    Load(kSecondFile, bytes);
    EXPECT_FALSE(ConsoleHas("  Entity Description Md5 Hash: ''"));
    EXPECT_TRUE(ConsoleHas("  Entity Description Md5 Hash: '"));
    EXPECT_FALSE(ConsoleHas("Unable to load"));
    EXPECT_FALSE(ConsoleHas("Unable to find header"));
    // The header has a ModelDirectory, since no error naming ModelDirectory was logged.
    EXPECT_FALSE(ConsoleHas("ModelDirectory"));
    EXPECT_EQ(g_EntityDescriptions.size(), 3u);
}

TEST_F(EntityDescriptionTest, DamagedFilesAddNothingAndSayWhy)
{
    struct Case { const char* what; std::string xml; const char* logged; bool closingLines; };
    // Each damaged file is checked for the error it logs and for whether the total line still
    // appears, even though nothing is added.
    const Case kCases[] = {
        { "cut off inside the third type", File(Types("T", 4)).substr(0, 120),
          "ERROR! Unable to load XML entity descriptions 'data\\EntityDescriptions.xml'!", false },
        { "an unclosed type element", File("<A Physics=\"prop\"/><B Physics=\"prop\">"),
          "ERROR! Unable to load XML entity descriptions 'data\\EntityDescriptions.xml'!", false },
        { "empty", "",
          "ERROR! Unable to load XML entity descriptions 'data\\EntityDescriptions.xml'!", false },
        { "no root, only a comment", "<?xml version=\"1.0\"?><!-- nothing -->",
          "no vaid root!", false },
        { "no Entities", "<Set><Header ModelDirectory=\"m\\\"/><Types><A/></Types></Set>",
          "ERROR! Unable to find entities node!", true },
        { "an empty Entities", File(""), "ERROR! Unable to find entities node!", true },
        // A comment or text before the first type element leaves the file
        // without types, though the elements after it are well formed.
        { "a comment before the first type", File("<!-- soldiers --><A Physics=\"human\"/><B/>"),
          "ERROR! Unable to find entities node!", true },
        { "text before the first type", File("soldiers<A Physics=\"human\"/>"),
          "ERROR! Unable to find entities node!", true },
    };
    for (const Case& c : kCases)
    {
        // Two placeholder records are put in first, so that any type the damaged file adds would
        // show as a size above 2.
        g_EntityDescriptions.assign(2, EntityDescription());
        ClearConsole();
        Load(kFirstFile, c.xml);
        EXPECT_EQ(g_EntityDescriptions.size(), 2u) << c.what;
        EXPECT_TRUE(ConsoleHas(c.logged)) << c.what;
        // Only the cases that get past parsing print the closing total, which stays at the 2
        // placeholders.
        EXPECT_EQ(ConsoleHas("    2 entities total"), c.closingLines) << c.what;
    }
}

TEST_F(EntityDescriptionTest, HeaderProblemsLeaveAnEmptyModelDirectory)
{
    struct Case { const char* what; std::string xml; const char* logged; };
    // With the header or its directory missing, the model path is the bare prefix, while the type
    // itself still loads.
    const Case kCases[] = {
        { "no Header", "<Set><Entities><A ModelFilePrefix=\"crate\"/></Entities></Set>",
          "ERROR! Unable to find header node!" },
        { "a Header without ModelDirectory", "<Set><Header/><Entities><A ModelFilePrefix=\"crate\"/></Entities></Set>",
          "ERROR! Unable to find ModelDirectory in header node!" },
    };
    for (const Case& c : kCases)
    {
        g_EntityDescriptions.clear();
        ClearConsole();
        Load(kFirstFile, c.xml);
        ASSERT_EQ(g_EntityDescriptions.size(), 1u) << c.what;
        EXPECT_EQ(g_EntityDescriptions[0].ModelPath, "crate") << c.what;
        EXPECT_TRUE(ConsoleHas(c.logged)) << c.what;
    }
}

TEST_F(EntityDescriptionTest, CommentsAndLayoutBetweenTypesAreSkipped)
{
    // Comments before the root and between type elements are skipped here, unlike a comment placed
    // before the first type.
    Load(kFirstFile, "<?xml version=\"1.0\"?>\n<!-- the demo set -->\n<EntityDescriptions>\n"
                     "  <Header ModelDirectory=\"models\\\"/>\n  <Entities>\n"
                     "    <Soldier Physics=\"human\"/>\n    <!-- vehicles -->\n"
                     "    <Tank Physics=\"vehicle\"/>\n  </Entities>\n</EntityDescriptions>\n");
    ASSERT_EQ(g_EntityDescriptions.size(), 2u);
    EXPECT_EQ(g_EntityDescriptions[0].Identifier, "Soldier");
    EXPECT_EQ(g_EntityDescriptions[1].Identifier, "Tank");
    EXPECT_EQ(g_EntityDescriptions[1].PhysicsType, 3);
}

TEST_F(EntityDescriptionTest, AFileThatWouldOverfillTheListAddsNothing)
{
    // Two places are left, so the 3-type file is refused as a whole rather than filled in part.
    g_EntityDescriptions.assign(kMaxEntityDescriptions - 2, EntityDescription());
    Load(kFirstFile, File(Types("T", 3)));
    EXPECT_EQ(g_EntityDescriptions.size(), static_cast<size_t>(kMaxEntityDescriptions - 2));
    EXPECT_TRUE(ConsoleHas("ERROR! Unable to load XML entity descriptions 'data\\EntityDescriptions.xml', 3 "
                           "entities but room for 2!"));
    EXPECT_EQ(Log().find("Found entity"), std::string::npos) << "nothing of the refused file is reported as found";

    // Exactly 2 types fill the list, and the last one gets index kMaxEntityDescriptions - 1.
    Load(kFirstFile, File(Types("T", 2)));
    ASSERT_EQ(g_EntityDescriptions.size(), static_cast<size_t>(kMaxEntityDescriptions));
    EXPECT_EQ(g_EntityDescriptions.back().Index, kMaxEntityDescriptions - 1);

    ClearConsole();
    // Adding to a full list returns false and leaves the size unchanged.
    EXPECT_FALSE(AddEntityDescription(EntityDescription()));
    EXPECT_TRUE(ConsoleHas("the list is full"));
    EXPECT_EQ(g_EntityDescriptions.size(), static_cast<size_t>(kMaxEntityDescriptions));
}

TEST_F(EntityDescriptionTest, TypesPastTheModelTableLoadWithAWarning)
{
    // A first file of exactly kMaxEntityTypes types loads with no warning.
    Load(kFirstFile, File(Types("Base", kMaxEntityTypes)));
    EXPECT_FALSE(ConsoleHas("cannot be used"));
    Load(kSecondFile, File(Types("Mod", 2)));
    EXPECT_EQ(g_EntityDescriptions.size(), static_cast<size_t>(kMaxEntityTypes + 2));
    // The message puts the total at 268, which is 266 + 2, and warns that types from index 266
    // upward cannot be used.
    EXPECT_TRUE(ConsoleHas("WARNING! Entity descriptions 'data\\ModEntityDescriptions.xml' bring 268 entities; "
                           "types 266 and above cannot be used!"));
}
