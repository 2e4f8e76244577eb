/*
 * Drives SaveGameSettings and LoadGameSettings against Settings.xml in the temporary root that
 * LoggedRootTest provides, and checks both the file text and the log lines each call writes. A
 * save must put the XML declaration first, write the volumes in the order music, SFX, voice in
 * their shortest form, and leave no Settings.xml.new behind. A failed save returns false and keeps
 * the old file. A load must round-trip the fields it sets, keep the defaults for broken files,
 * read yes and no words for flags, and bring out-of-range values into range with a warning.
 */
#include "engine/GameEngine.h"
#include "tests/support/LoggedRootTest.h"
#include "engine/GameSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    // Adds nothing to LoggedRootTest; the fixture only gives these tests their own name.
    class GameSettingsFile : public LoggedRootTest
    {
    };
}

TEST_F(GameSettingsFile, SavedDefaultsWriteVolumesMusicFirstInShortestForm)
{
    CGameSettings defaults;
    ASSERT_TRUE(SaveGameSettings(&defaults, &g_Engine, kSettingsFile));
    std::string text = m_Root.ReadFile("Settings.xml");
    EXPECT_EQ(text.find("<?xml version=\"1.0\" ?>"), 0u) << text;
    size_t music = text.find("MusicVolume=\"0.35\"");
    // The value 1.0 must be written as "1", in its shortest form.
    size_t sfx = text.find("SFXVolume=\"1\"");
    size_t voice = text.find("VoiceVolume=\"0.8\"");
    ASSERT_NE(music, std::string::npos) << text;
    ASSERT_NE(sfx, std::string::npos) << text;
    ASSERT_NE(voice, std::string::npos) << text;
    EXPECT_LT(music, sfx);
    EXPECT_LT(sfx, voice);
    EXPECT_NE(text.find("<GameSettings>"), std::string::npos);
    EXPECT_NE(text.find("Windowed=\"0\""), std::string::npos);
    EXPECT_NE(Log().find("Saved XML settings file 'Settings.xml'!"), std::string::npos);
    // A save writes through Settings.xml.new, as the failed-save test shows by blocking that path,
    // so that file must not remain after success.
    EXPECT_FALSE(std::filesystem::exists(m_Root.Native("Settings.xml.new")));
}

TEST_F(GameSettingsFile, RoundTripsEveryField)
{
    CGameSettings saved;
    // The ampersand and angle brackets check that escaping in the file survives the round trip.
    saved.m_Username = "Rook & <Co>";
    saved.m_CursorType = 3;
    saved.m_Difficulty = 1;
    // The volumes are exact binary fractions, so exact equality still holds after the trip through
    // text.
    saved.m_SFXVolume = 0.25;
    saved.m_MusicVolume = 0.125;
    saved.m_VoiceVolume = 0.5;
    saved.m_ResolutionIndex = 4;
    saved.m_ResolutionWidth = 1920;
    saved.m_ResolutionHeight = 1080;
    saved.m_Windowed = 1;
    saved.m_VSync = 1;
    saved.m_DisplayFPS = 0;
    saved.m_FOV = 90;
    saved.m_SpeechBubbleFilter = 0;
    saved.m_TextureFilterQuality = 3;
    ASSERT_TRUE(SaveGameSettings(&saved, &g_Engine, kSettingsFile));

    CGameSettings loaded;
    LoadGameSettings(&g_Engine, &loaded);
    EXPECT_EQ(loaded.m_Username, saved.m_Username);
    EXPECT_EQ(loaded.m_CursorType, 3);
    EXPECT_EQ(loaded.m_Difficulty, 1);
    EXPECT_EQ(loaded.m_SFXVolume, 0.25);
    EXPECT_EQ(loaded.m_MusicVolume, 0.125);
    EXPECT_EQ(loaded.m_VoiceVolume, 0.5);
    EXPECT_EQ(loaded.m_ResolutionIndex, 4);
    EXPECT_EQ(loaded.m_ResolutionWidth, 1920);
    EXPECT_EQ(loaded.m_ResolutionHeight, 1080);
    EXPECT_EQ(loaded.m_Windowed, 1);
    EXPECT_EQ(loaded.m_VSync, 1);
    EXPECT_EQ(loaded.m_DisplayFPS, 0);
    EXPECT_EQ(loaded.m_FOV, 90);
    EXPECT_EQ(loaded.m_SpeechBubbleFilter, 0);
    EXPECT_EQ(loaded.m_TextureFilterQuality, 3);
    EXPECT_NE(Log().find("Loaded XML settings file 'Settings.xml'!"), std::string::npos);
}

TEST_F(GameSettingsFile, DamagedOrPartialFilesKeepTheDefaults)
{
    struct Case { const char* file; const char* logged; };
    const Case kCases[] = {
        { "<GameSettings><Values Username=", "ERROR! Unable to load XML settings 'Settings.xml'!" },
        { "", "ERROR! Unable to load XML settings 'Settings.xml'!" },
        { "<?xml version=\"1.0\" ?>", "ERROR! Unable to load XML settings 'Settings.xml', no vaid root!" },
        { "<Other><Values FOV=\"banana\" Difficulty=\"1\"/></Other>", "Loaded XML settings file 'Settings.xml'!" },
        { "<GameSettings><NoValues/></GameSettings>", "Loaded XML settings file 'Settings.xml'!" },
    };
    for (const Case& c : kCases)
    {
        m_Root.WriteFile("Settings.xml", c.file);
        CGameSettings settings;
        LoadGameSettings(&g_Engine, &settings);
        EXPECT_EQ(settings.m_Username, "Username") << c.file;
        EXPECT_EQ(settings.m_FOV, 65) << c.file;
        EXPECT_EQ(settings.m_ResolutionWidth, 1280) << c.file;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.file;
    }
    // One object is loaded twice, first from the last file of the loop and then from a root named
    // Other. This shows that the root's name is not checked and that Difficulty is still read from
    // Values.
    CGameSettings settings;   // the root is whatever the first element is
    LoadGameSettings(&g_Engine, &settings);
    m_Root.WriteFile("Settings.xml", "<Other><Values Difficulty=\"1\"/></Other>");
    LoadGameSettings(&g_Engine, &settings);
    EXPECT_EQ(settings.m_Difficulty, 1);
}

TEST_F(GameSettingsFile, FlagsReadYesNoAndLeaveOtherWordsAlone)
{
    struct Case { const char* value; uint8_t expected; };
    // Matching ignores case, as TRUE and No show. Any other word, including 2, leaves the value
    // preset to 7 untouched.
    const Case kCases[] = {
        { "yes", 1 }, { "TRUE", 1 }, { "1", 1 }, { "No", 0 }, { "false", 0 }, { "0", 0 },
        { "2", 7 }, { "maybe", 7 },
    };
    for (const Case& c : kCases)
    {
        m_Root.WriteFile("Settings.xml", std::string("<GameSettings><Values Windowed=\"") + c.value + "\"/></GameSettings>");
        CGameSettings settings;
        settings.m_Windowed = 7;
        LoadGameSettings(&g_Engine, &settings);
        EXPECT_EQ(settings.m_Windowed, c.expected) << c.value;
    }
}

// Every value that selects a list item or a row is brought into its list,
// with a line that names it; values already in range pass without a line.
TEST_F(GameSettingsFile, OutOfRangeSelectionsAndVolumesAreKeptInRange)
{
    // The member pointer picks which field is compared. A null logged means no warning may appear.
    struct Case { const char* attribute; int32_t CGameSettings::* member; int32_t kept; const char* logged; };
    const Case kCases[] = {
        { "CursorType=\"5\"", &CGameSettings::m_CursorType, 4, "CursorType 5 is outside 0..4, using 4" },
        { "CursorType=\"-1\"", &CGameSettings::m_CursorType, 0, "CursorType -1 is outside 0..4, using 0" },
        { "ResolutionIndex=\"900\"", &CGameSettings::m_ResolutionIndex, kMaxDisplayModes - 1,
          "ResolutionIndex 900 is outside 0..31, using 31" },
        { "WaterQuality=\"3\"", &CGameSettings::m_WaterQuality, 2, "WaterQuality 3 is outside 0..2, using 2" },
        { "TextureQuality=\"-7\"", &CGameSettings::m_TextureQuality, 0, "TextureQuality -7 is outside 0..2, using 0" },
        { "TerrainQuality=\"2147483647\"", &CGameSettings::m_TerrainQuality, 2,
          "TerrainQuality 2147483647 is outside 0..2, using 2" },
        { "ShadowQuality=\"9\"", &CGameSettings::m_ShadowQuality, 2, "ShadowQuality 9 is outside 0..2, using 2" },
        { "ShadowQuality=\"1\"", &CGameSettings::m_ShadowQuality, 1, nullptr },
        { "CursorType=\"4\"", &CGameSettings::m_CursorType, 4, nullptr },
    };
    for (const Case& c : kCases)
    {
        m_Root.WriteFile("Settings.xml", std::string("<GameSettings><Values ") + c.attribute + "/></GameSettings>");
        CGameSettings settings;
        // The log size is recorded first so that only lines from this load are searched.
        size_t before = Log().size();
        LoadGameSettings(&g_Engine, &settings);
        EXPECT_EQ(settings.*c.member, c.kept) << c.attribute;
        std::string logged = Log().substr(before);
        if (c.logged)
            EXPECT_NE(logged.find(std::string("WARNING! XML settings 'Settings.xml': ") + c.logged), std::string::npos)
                << c.attribute << logged;
        else
            EXPECT_EQ(logged.find("WARNING!"), std::string::npos) << c.attribute << logged;
    }

    // Volumes are held to 0..1 (7 gives 1 and -1 gives 0), and the absent VoiceVolume keeps 0.8.
    m_Root.WriteFile("Settings.xml", "<GameSettings><Values SFXVolume=\"7\" MusicVolume=\"-1\"/></GameSettings>");
    CGameSettings settings;
    LoadGameSettings(&g_Engine, &settings);
    EXPECT_EQ(settings.m_SFXVolume, 1.0);
    EXPECT_EQ(settings.m_MusicVolume, 0.0);
    EXPECT_EQ(settings.m_VoiceVolume, 0.8);
    EXPECT_NE(Log().find("SFXVolume 7 is outside 0..1, using 1"), std::string::npos);
    EXPECT_NE(Log().find("MusicVolume -1 is outside 0..1, using 0"), std::string::npos);
}

TEST_F(GameSettingsFile, AFailedSaveIsReportedAndLeavesTheOldFile)
{
    m_Root.WriteFile("Settings.xml", "<GameSettings><Values FOV=\"80\"/></GameSettings>");
    // A non-empty directory stands at the path of the new file, so the save cannot create it.
    std::filesystem::create_directories(m_Root.Native("Settings.xml.new/blocker"));   // the new file cannot be made
    CGameSettings settings;
    EXPECT_FALSE(SaveGameSettings(&settings, &g_Engine, kSettingsFile));
    EXPECT_NE(Log().find("ERROR! Unable to save XML settings file 'Settings.xml'!"), std::string::npos);
    EXPECT_EQ(Log().find("Saved XML settings file"), std::string::npos);
    EXPECT_EQ(m_Root.ReadFile("Settings.xml"), "<GameSettings><Values FOV=\"80\"/></GameSettings>");
    // A null settings pointer also makes the save return false.
    EXPECT_FALSE(SaveGameSettings(nullptr, &g_Engine, kSettingsFile));
}
