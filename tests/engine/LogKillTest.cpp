// The HTML log of a program killed outright (SIGKILL, no chance to close or
// flush anything) holds every line it had written, whole.
#include "tests/support/RunProgram.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
    const char* kLinePattern =
        R"(<font size=1>\[\d+\.\d{3} Seconds\] \[\d+\.\d{4} GBytes RAM Used\]</font> <font size=3>\| (.*)</font><br>)";
    const char* kLastBannerLine = "<b>CConsole::[Initilized CGameEngine and CConsole ... ]</b>";

    // The text of the run's log; "" while there is none.
    std::string ReadRunLog(const TempRoot& root)
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root.Native("Data/LogFiles"), error))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        return std::string();
    }
}

TEST(LogKill, EveryLineWrittenBeforeAKillIsKeptWhole)
{
    TempRoot root;
    ProgramRun run = StartProgram({}, root.Path(), { "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock") });
    ASSERT_GT(run.pid, 0);

    // The moment the banner's last line can be read from the file, the program
    // is killed: a line still held in the program's memory would be lost.
    std::string log;
    for (int attempt = 0; attempt < 3000 && log.find(kLastBannerLine) == std::string::npos; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = ReadRunLog(root);
    }
    kill(run.pid, SIGKILL);
    FinishProgram(run, 30);
    ASSERT_NE(log.find(kLastBannerLine), std::string::npos) << "the banner never reached the file:\n" << log;

    std::string kept = ReadRunLog(root);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), '\n') << "the last line is whole";
    EXPECT_EQ(kept.rfind(log, 0), 0u) << "what was read before the kill is still there";
    std::vector<std::string> messages;
    std::stringstream stream(kept);
    for (std::string line; std::getline(stream, line);)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, std::regex(kLinePattern))) << line;
        messages.push_back(match[1].str());
    }
    auto started = std::find_if(messages.begin(), messages.end(), [](const std::string& message) {
        return message.rfind("<b>CGameEngine::['Skarnhold", 0) == 0;
    });
    ASSERT_NE(started, messages.end()) << kept;
    EXPECT_NE(std::find(started, messages.end(), kLastBannerLine), messages.end()) << kept;
}
