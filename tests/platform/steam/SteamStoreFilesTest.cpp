// The store's file readers take a file whole or refuse it whole.
#include "platform/steam/SteamStoreFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Gives the string's bytes in the unsigned form the parsers take, without copying. The pointer
    // is valid only while the string lives.
    const uint8_t* Bytes(const std::string& text)
    {
        return reinterpret_cast<const uint8_t*>(text.data());
    }

    struct StatsCase
    {
        const char* text;
        bool        accepted;
    };

    // Each line is a kind, a name and one value. Statistics must fit a signed 32-bit integer, CRLF
    // endings are accepted, an achievement value of 2 is refused, and one bad line refuses the
    // whole file.
    const StatsCase kStatsCases[] = {
        { "", true },
        { "stat OfflineXP 12\nachievement WON_ONCE 1\n", true },
        { "stat OfflineXP -2147483648\r\n", true },
        { "stat OfflineXP 2147483648\n", false },        // beyond 32 bits
        { "stat OfflineXP twelve\n", false },
        { "stat Offline/XP 1\n", false },                // not a name
        { "stat OfflineXP 1 2\n", false },
        { "achievement WON_ONCE 2\n", false },
        { "bonus OfflineXP 1\n", false },
        { "stat OfflineXP 1\n\x01", false },             // not text
    };
}

TEST(SteamStoreFiles, StatisticsAreReadWholeOrRefused)
{
    for (const StatsCase& c : kStatsCases)
    {
        StoreStats stats;
        const std::string text = c.text;
        EXPECT_EQ(ParseStoreStats(Bytes(text), text.size(), &stats), c.accepted) << c.text;
    }
    // Formatting then parsing must give back the same maps, a negative statistic included.
    StoreStats stats;
    stats.stats["OnlineXP"] = -5;
    stats.achievements["WON_ONCE"] = true;
    const std::string written = FormatStoreStats(stats);
    StoreStats read;
    ASSERT_TRUE(ParseStoreStats(Bytes(written), written.size(), &read));
    EXPECT_EQ(read.stats, stats.stats);
    EXPECT_EQ(read.achievements, stats.achievements);
}

TEST(SteamStoreFiles, AccountsRefuseRepeatsAndKeepPersonaNamesWithSpaces)
{
    std::vector<StoreAccount> accounts;
    const std::string good = "76561197960265730 ann Ann of the Harbour\n";
    ASSERT_TRUE(ParseStoreAccounts(Bytes(good), good.size(), &accounts));
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].persona, "Ann of the Harbour");
    const std::string repeated = good + "76561197960265731 ann Another\n";
    // The second line reuses the user name ann with a different id and is refused.
    EXPECT_FALSE(ParseStoreAccounts(Bytes(repeated), repeated.size(), &accounts));
    const std::string noPersona = "76561197960265730 ann\n";
    EXPECT_FALSE(ParseStoreAccounts(Bytes(noPersona), noPersona.size(), &accounts));
    // A line of over 600 characters is refused.
    const std::string longLine = "1 u " + std::string(600, 'x') + "\n";
    EXPECT_FALSE(ParseStoreAccounts(Bytes(longLine), longLine.size(), &accounts));
}

TEST(SteamStoreFiles, AvatarsHoldExactlyThePixelsTheirSizeNames)
{
    // Two by one pixels at four bytes each gives the eight bytes.
    StoreAvatar avatar { 2, 1, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    std::vector<uint8_t> bytes = FormatStoreAvatar(avatar);
    StoreAvatar read;
    ASSERT_TRUE(ParseStoreAvatar(bytes.data(), bytes.size(), &read));
    EXPECT_EQ(read.rgba, avatar.rgba);
    // One byte fewer than the pixels its size names is refused.
    EXPECT_FALSE(ParseStoreAvatar(bytes.data(), bytes.size() - 1, &read));
    bytes[4] = 0;   // width 0
    EXPECT_FALSE(ParseStoreAvatar(bytes.data(), bytes.size(), &read));
}
