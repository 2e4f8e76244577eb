// The program as a whole process: its offline jobs and the single-copy rule.
#include "platform/system/DevilLock.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempRoot.h"

#include <IL/il.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
    std::string LockVariable(const TempRoot& root)
    {
        return "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock");
    }

    // An uncompressed 24-bit TGA of the given size.
    std::string MakeTga(int width, int height)
    {
        std::string bytes(18, '\0');
        bytes[2] = 2;
        bytes[12] = static_cast<char>(width & 0xFF);
        bytes[13] = static_cast<char>(width >> 8);
        bytes[14] = static_cast<char>(height & 0xFF);
        bytes[15] = static_cast<char>(height >> 8);
        bytes[16] = 24;
        for (int i = 0; i < width * height; ++i)
            bytes += std::string{ static_cast<char>(i), static_cast<char>(i * 3), static_cast<char>(i * 7) };
        return bytes;
    }

    bool ImageSize(const std::string& path, int* width, int* height)
    {
        std::lock_guard<std::mutex> lock(sys::DevilMutex());
        ilInit();
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        bool loaded = ilLoadImage(path.c_str());
        *width = ilGetInteger(IL_IMAGE_WIDTH);
        *height = ilGetInteger(IL_IMAGE_HEIGHT);
        ilDeleteImages(1, &image);
        return loaded;
    }
}

TEST(Program, VersionJobWritesExactlyItsFiveBytes)
{
    TempRoot root;
    ProgramResult result = RunProgram({ "version" }, root.Path(), { LockVariable(root) });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.ReadFile("ver.txt"), "0 100");
}

TEST(Program, TextureJobWritesFiveLevelsAndCountsOnlyConvertedImages)
{
    TempRoot root;
    root.WriteFile("source/wall.tga", MakeTga(200, 100));
    root.WriteFile("source/tiny.tga", MakeTga(4, 4));
    root.WriteFile("source/broken.tga", "not an image at all");
    std::filesystem::create_directories(root.Native("source/folder"));
    root.WriteFile("data/textures/LOD3/stale.tga", "old");

    ProgramResult result = RunProgram({ "gen_textures", "source" }, root.Path(), { LockVariable(root) });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("FAILED TO LOAD SOURCE IMAGE!"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("... 2 texture(s) converted!"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(root.Native("data/textures/LOD3/stale.tga")));

    struct Level { int level; int wallWidth; int wallHeight; };
    const Level kLevels[] = { { 1, 200, 100 }, { 2, 100, 50 }, { 3, 50, 25 }, { 4, 25, 12 }, { 5, 12, 8 } };
    for (const Level& l : kLevels)
    {
        std::string folder = root.Native("data/textures/LOD" + std::to_string(l.level) + "/");
        int width = 0, height = 0;
        ASSERT_TRUE(ImageSize(folder + "wall.tga", &width, &height)) << l.level;
        EXPECT_EQ(width, l.wallWidth);
        EXPECT_EQ(height, l.wallHeight);
        ASSERT_TRUE(ImageSize(folder + "tiny.tga", &width, &height)) << l.level;
        EXPECT_EQ(width, 8);
        EXPECT_EQ(height, 8);
        EXPECT_FALSE(std::filesystem::exists(folder + "broken.tga"));
    }
}

TEST(Program, TextureJobWithAnUnreadableSourceChangesNothing)
{
    TempRoot root;
    root.WriteFile("data/textures/LOD1/keep.tga", "kept");
    ProgramResult result = RunProgram({ "gen_textures" }, root.Path(), { LockVariable(root) });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Unable to read the source folder"), std::string::npos) << result.output;
    EXPECT_EQ(root.ReadFile("data/textures/LOD1/keep.tga"), "kept");
}

TEST(Program, SecondCopyReturnsOneWhileTheFirstRunsOn)
{
    TempRoot root;
    ProgramRun first = StartProgram({}, root.Path(), { LockVariable(root) });
    ASSERT_GT(first.pid, 0);
    // Wait until the first copy holds the lock.
    bool held = false;
    for (int attempt = 0; attempt < 300 && !held; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int fd = open(root.Native("skarnhold.lock").c_str(), O_RDWR);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0)
            held = true;
        if (fd >= 0)
            close(fd);
    }
    ASSERT_TRUE(held);
    ProgramResult second = RunProgram({}, root.Path(), { LockVariable(root) }, 30);
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_NE(second.output.find("'Skarnhold' is already running!"), std::string::npos) << second.output;
    EXPECT_EQ(kill(first.pid, 0), 0) << "the first copy ended";

    kill(first.pid, SIGTERM);   // a termination request closes the window
    ProgramResult firstResult = FinishProgram(first, 30);
    EXPECT_EQ(firstResult.exitCode, 0) << firstResult.output;
}
