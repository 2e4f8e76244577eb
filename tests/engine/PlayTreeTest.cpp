// The demo tree that scripts/play lays out: the player's "Config.cfg" and
// "Settings.xml" survive a second run; missing ones come from the data tree.
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
    // Sources the build environment in bash and lays out the game tree at `game`. It returns
    // system()'s status, which is 0 when the script succeeds.
    int LayOut(const std::string& game)
    {
        std::string command = "bash -c 'source \"" + std::string(SKARNHOLD_SOURCE_ROOT) +
                              "scripts/build-env\" && lay_out_game_tree \"" + game + "\"'";
        return system(command.c_str());
    }

    // Reads the whole file as raw bytes, and a file that cannot be opened reads as an empty
    // string.
    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
}

TEST(PlayTree, KeepsThePlayersFilesAndCopiesOnlyMissingOnes)
{
    TempRoot root;
    std::string game = root.Native("game");
    std::string shipped = std::string(SKARNHOLD_SOURCE_ROOT) + "data/";
    ASSERT_EQ(LayOut(game), 0);
    // After the first run, each top-level file matches the shipped copy and is not also copied
    // under game/data.
    for (const char* file : { "Config.cfg", "Settings.xml", "Credits.dat" })
    {
        EXPECT_EQ(Read(game + "/" + file), Read(shipped + file)) << file;
        EXPECT_FALSE(std::filesystem::exists(game + "/data/" + file)) << file;
    }

    root.WriteFile("game/Config.cfg", "gv_showfps 1\n");             // edited by the player
    root.WriteFile("game/Settings.xml", "<Settings saved=\"1\"/>");  // saved by the game
    // The second run keeps both player files and leaves Credits.dat equal to the shipped copy.
    ASSERT_EQ(LayOut(game), 0);
    EXPECT_EQ(Read(game + "/Config.cfg"), "gv_showfps 1\n");
    EXPECT_EQ(Read(game + "/Settings.xml"), "<Settings saved=\"1\"/>");
    EXPECT_EQ(Read(game + "/Credits.dat"), Read(shipped + "Credits.dat"));

    // Once Settings.xml is gone, the next run copies it from the data tree again, and Config.cfg
    // is still kept.
    std::filesystem::remove(game + "/Settings.xml");
    ASSERT_EQ(LayOut(game), 0);
    EXPECT_EQ(Read(game + "/Settings.xml"), Read(shipped + "Settings.xml"));
    EXPECT_EQ(Read(game + "/Config.cfg"), "gv_showfps 1\n");
}
