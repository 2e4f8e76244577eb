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
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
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
    EXPECT_NE(result.exitCode, 0) << result.output;   // a failed job never reports success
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

namespace
{
    // Waits until the running copy holds the single-copy lock.
    bool WaitForLock(const TempRoot& root)
    {
        for (int attempt = 0; attempt < 300; ++attempt)
        {
            int fd = open(root.Native("skarnhold.lock").c_str(), O_RDWR);
            bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
            if (fd >= 0)
                close(fd);
            if (held)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string AllLogs(const TempRoot& root)
    {
        std::string text;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path(), error))
            if (entry.path().extension() == ".html")
            {
                std::ifstream in(entry.path());
                text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return text;
    }
}

// SIGTERM ends the game in order wherever it arrives: in the start-up's
// steps, or in the frames while every frame sleeps as long as the lag
// variable allows. The program ends by its shutdown with 0 and says why.
TEST(Program, TerminationEndsTheGameInOrderAtAnyPoint)
{
    struct Case { int afterLockMs; const char* config; };
    const Case kCases[] = {
        { 0,    "" },
        { 3000, "gv_simulated_render_lag_ms 1e9\n" },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.afterLockMs);
        TempRoot root;
        root.WriteFile("Config.cfg", c.config);
        ProgramRun run = StartProgram({}, root.Path(), { LockVariable(root) });
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(WaitForLock(root));
        std::this_thread::sleep_for(std::chrono::milliseconds(c.afterLockMs));
        kill(run.pid, SIGTERM);
        ProgramResult result = FinishProgram(run, 60);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        const std::string logs = AllLogs(root);
        EXPECT_TRUE(logs.find("Termination requested") != std::string::npos) << logs.substr(0, 4000);
        EXPECT_NE(logs.find(".exe stopped"), std::string::npos);
    }
}

// "ver.txt" cannot be opened (a folder has its name) or cannot be written
// whole (it leads to a full device): the job fails, and says so.
TEST(Program, VersionJobThatCannotWriteItsFileFails)
{
    const char* kCases[] = { "folder", "full device" };
    for (const char* what : kCases)
    {
        TempRoot root;
        if (what[0] == 'f' && what[1] == 'o')
            std::filesystem::create_directories(root.Native("ver.txt"));
        else
            std::filesystem::create_symlink("/dev/full", root.Native("ver.txt"));
        ProgramResult result = RunProgram({ "version" }, root.Path(), { LockVariable(root) });
        EXPECT_NE(result.exitCode, 0) << what << ": " << result.output;
        EXPECT_NE(result.output.find("CGameEngine::WriteVersionFile() failed!"), std::string::npos)
            << what << ": " << result.output;
    }
}

// The program's path holds the switches too, so it is built and laid out in
// a folder whose path holds none: run through that path, "version" writes
// "ver.txt" and does not start the game.
TEST(Program, VersionJobRunsThroughTheBuildFolderOfThePlayScript)
{
    std::ifstream script(std::string(SKARNHOLD_SOURCE_ROOT) + "scripts/play");
    std::stringstream text;
    text << script.rdbuf();
    std::smatch match;
    std::string content = text.str();
    ASSERT_TRUE(std::regex_search(content, match, std::regex("build=\"\\$root/([^\"]+)\"")));
    std::string folder = match[1].str();
    for (const char* word : { "play", "activex", "gen_textures", "version" })
        EXPECT_EQ(folder.find(word), std::string::npos) << folder << " holds " << word;

    TempRoot root;
    std::filesystem::create_directories(root.Native(folder));
    std::string program = root.Native(folder + "/skarnhold");
    std::filesystem::create_symlink(SKARNHOLD_EXE, program);
    // Started by that path, as the README says, from a shell in the game folder.
    std::string command = "cd '" + root.Path() + "' && " + LockVariable(root) + " '" + program + "' version 2>&1";
    FILE* run = popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string output;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof(chunk), run)) > 0;)
        output.append(chunk, got);
    int status = pclose(run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_EQ(root.ReadFile("ver.txt"), "0 100");
}

// A header that claims 65535 x 65535 pixels is refused before it is decoded;
// the other images are converted.
TEST(Program, TextureJobRefusesAnImageAboveTheSizeLimit)
{
    TempRoot root;
    std::string huge = MakeTga(1, 1);
    huge[12] = huge[13] = huge[14] = huge[15] = static_cast<char>(0xFF);
    huge += std::string(64, '\x7F');
    root.WriteFile("source/huge.tga", huge);
    root.WriteFile("source/wall.tga", MakeTga(64, 32));
    ProgramResult result = RunProgram({ "gen_textures", "source" }, root.Path(), { LockVariable(root) }, 120);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Refusing 'huge.tga': larger than 8192 x 8192 pixels"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("... 1 texture(s) converted!"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(root.Native("data/textures/LOD1/huge.tga")));
    EXPECT_TRUE(std::filesystem::exists(root.Native("data/textures/LOD5/wall.tga")));
}

// Writes that fail (here: past the file-size limit, as on a full disk) count
// no image, keep the old levels whole and end the job with a failure.
TEST(Program, TextureJobKeepsTheOldLevelsWhenAWriteFails)
{
    TempRoot root;
    root.WriteFile("source/wall.tga", MakeTga(200, 100));
    for (int level = 1; level <= 5; ++level)
        root.WriteFile("data/textures/LOD" + std::to_string(level) + "/wall.tga", "old level");

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails instead
    struct rlimit limited = saved;
    limited.rlim_cur = 20000;                               // level 1 needs 60018 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ProgramResult result = RunProgram({ "gen_textures", "source" }, root.Path(), { LockVariable(root) });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);

    EXPECT_NE(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("FAILED TO SAVE DESTINATION IMAGE!"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("... 0 texture(s) converted!"), std::string::npos) << result.output;
    for (int level = 1; level <= 5; ++level)
        EXPECT_EQ(root.ReadFile("data/textures/LOD" + std::to_string(level) + "/wall.tga"), "old level") << level;
}
