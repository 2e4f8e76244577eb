/*
 * Checks ParseLaunchSwitches on whole command lines. In the first test each case parses into a
 * fresh LaunchSwitches and compares the mode, the host window and the texture source. The cases
 * show that the switch words match case-sensitively as substrings anywhere in the line, the
 * program's path included. They also show the switches are tested in a fixed order, so "play
 * gen_textures" gives Play and "activex ... version" gives ActiveX. The second test feeds lines
 * far longer than the buffers and checks they are cut with room left for the terminator.
 */
#include "engine/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

TEST(LaunchSwitches, AreTestedInTheirOrderAnywhereInTheLine)
{
    // host is the hexadecimal word after activex, or 0 when there is none or it is not hex, as
    // with "zz". source is the word after gen_textures, or empty when nothing follows.
    struct Case { const char* line; LaunchMode mode; uint32_t host; const char* source; };
    const Case kCases[] = {
        { "/opt/skarnhold",                           LaunchMode::Game,        0,      "" },
        { "/opt/skarnhold play gen_textures",         LaunchMode::Play,        0,      "" },
        { "/opt/skarnhold activex 1f2e version",      LaunchMode::ActiveX,     0x1f2e, "" },
        { "/opt/skarnhold activex",                   LaunchMode::ActiveX,     0,      "" },
        { "/opt/skarnhold activex zz",                LaunchMode::ActiveX,     0,      "" },
        { "/opt/skarnhold gen_textures /src/tex",     LaunchMode::GenTextures, 0,      "/src/tex" },
        { "/opt/skarnhold gen_textures",              LaunchMode::GenTextures, 0,      "" },
        { "/opt/skarnhold version",                   LaunchMode::Version,     0,      "" },
        { "/home/version/skarnhold",                  LaunchMode::Version,     0,      "" },   // the path counts
        { "/games/gen_textures/skarnhold gen_textures in", LaunchMode::GenTextures, 0,  "in" },
        { "/opt/skarnhold PLAY VERSION",              LaunchMode::Game,        0,      "" },   // case-sensitive
        { "/opt/display/skarnhold",                   LaunchMode::Play,        0,      "" },   // "display" holds "play"
    };
    for (const Case& c : kCases)
    {
        // A fresh struct for each case, so no field can be left over from the case before.
        LaunchSwitches switches;
        ParseLaunchSwitches(c.line, &switches);
        EXPECT_EQ(switches.mode, c.mode) << c.line;
        EXPECT_EQ(switches.hostWindow, c.host) << c.line;
        EXPECT_STREQ(switches.textureSource, c.source) << c.line;
    }
}

TEST(LaunchSwitches, CutLongLinesAndLongWordsWithoutOverrunning)
{
    // 23 + 3000 + 3 = 3026 characters, of which commandLine keeps only 1023. The host word "ff"
    // lies past the cut, so only the mode is checked.
    std::string line = "/opt/skarnhold activex " + std::string(3000, 'a') + " ff";
    LaunchSwitches switches;
    ParseLaunchSwitches(line.c_str(), &switches);
    EXPECT_EQ(switches.mode, LaunchMode::ActiveX);
    EXPECT_EQ(strlen(switches.commandLine), 1023u);

    std::string jobLine = "x gen_textures " + std::string(2000, 'b');
    // The same struct is reused here. The 2000-letter source word must be cut short of
    // textureSource's size rather than overrun it.
    ParseLaunchSwitches(jobLine.c_str(), &switches);
    EXPECT_EQ(switches.mode, LaunchMode::GenTextures);
    EXPECT_LT(strlen(switches.textureSource), sizeof(switches.textureSource));
}
