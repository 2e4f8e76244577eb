/*
 * Checks that a default-constructed CGameSettings holds the expected value for each attribute in a
 * table, plus the username. Each table row holds an attribute name, a reader lambda that widens
 * the member to double, and the expected value. Because every reader returns double, integer,
 * boolean and volume members can all be compared by one EXPECT_DOUBLE_EQ loop.
 */
#include "ui/GameSettings.h"

#include <gtest/gtest.h>

// Before "Settings.xml" is read the record holds the constructor's defaults;
// a missing file or attribute leaves exactly these values in place.
TEST(GameSettings, StartWithTheirDefaults)
{
    // The lambdas capture nothing, so each converts to the plain function pointer `read`.
    // `attribute` is used only to label a failing row; it is never looked up in a file.
    struct Case { const char* attribute; double (*read)(const CGameSettings&); double value; };
    const Case kCases[] = {
        { "CursorType",            [](const CGameSettings& s) { return double(s.m_CursorType); },            0    },
        { "Difficulty",            [](const CGameSettings& s) { return double(s.m_Difficulty); },            3    },
        { "SFXVolume",             [](const CGameSettings& s) { return s.m_SFXVolume; },                     1.0  },
        { "MusicVolume",           [](const CGameSettings& s) { return s.m_MusicVolume; },                   0.35 },
        { "VoiceVolume",           [](const CGameSettings& s) { return s.m_VoiceVolume; },                   0.8  },
        { "ResolutionIndex",       [](const CGameSettings& s) { return double(s.m_ResolutionIndex); },       0    },
        { "ResolutionWidth",       [](const CGameSettings& s) { return double(s.m_ResolutionWidth); },       1280 },
        { "ResolutionHeight",      [](const CGameSettings& s) { return double(s.m_ResolutionHeight); },      720  },
        { "Windowed",              [](const CGameSettings& s) { return double(s.m_Windowed); },              0    },
        { "VSync",                 [](const CGameSettings& s) { return double(s.m_VSync); },                 0    },
        { "DisplayFPS",            [](const CGameSettings& s) { return double(s.m_DisplayFPS); },            1    },
        { "FOV",                   [](const CGameSettings& s) { return double(s.m_FOV); },                   65   },
        { "FOVType",               [](const CGameSettings& s) { return double(s.m_FOVType); },               1    },
        { "WaterQuality",          [](const CGameSettings& s) { return double(s.m_WaterQuality); },          2    },
        { "TextureQuality",        [](const CGameSettings& s) { return double(s.m_TextureQuality); },        2    },
        { "TerrainQuality",        [](const CGameSettings& s) { return double(s.m_TerrainQuality); },        2    },
        { "ShadowQuality",         [](const CGameSettings& s) { return double(s.m_ShadowQuality); },         2    },
        { "MSAAQuality",           [](const CGameSettings& s) { return double(s.m_MSAAQuality); },           0    },
        { "TextureFilterQuality",  [](const CGameSettings& s) { return double(s.m_TextureFilterQuality); },  5    },
        { "InteriorRenderQuality", [](const CGameSettings& s) { return double(s.m_InteriorRenderQuality); }, 0    },
        { "SSAOQuality",           [](const CGameSettings& s) { return double(s.m_SSAOQuality); },           1    },
        { "DOFQuality",            [](const CGameSettings& s) { return double(s.m_DOFQuality); },            1    },
        { "ReflectionsQuality",    [](const CGameSettings& s) { return double(s.m_ReflectionsQuality); },    1    },
        { "SpeechBubbleFilter",    [](const CGameSettings& s) { return double(s.m_SpeechBubbleFilter); },    2    },
    };
    // The record is constructed without reading anything, so every value checked below comes from
    // the constructor alone.
    const CGameSettings settings;
    // The username is text, so it is checked on its own rather than through the numeric table.
    EXPECT_EQ(settings.m_Username, "Username");
    // EXPECT rather than ASSERT lets the loop go on past a wrong row, so one run reports every
    // default that differs, each tagged with its attribute name.
    for (const Case& c : kCases)
        EXPECT_DOUBLE_EQ(c.read(settings), c.value) << c.attribute;
}
