// "Online.xml": defaults for what is missing, a line and the default for
// what is wrong.
#include "net/OnlineSettings.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(OnlineSettings, MissingOrWrongValuesKeepTheirDefaults)
{
    // In each row, `file` is the Online.xml contents (nullptr writes none), `server` and `lan` are
    // the expected addresses, and `logged` is text the console must hold, which is checked only
    // when it is set.
    struct Row { const char* file; const char* server; const char* lan; const char* logged; };
    // An empty ServerAddress keeps the empty default, while an empty LanTarget is reported. An
    // address with text after it, a wrong root element and an unreadable file each leave the
    // defaults, and an unknown key is reported while the valid keys beside it still apply.
    const Row rows[] = {
        { nullptr, "", "255.255.255.255", nullptr },
        { "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\"/>", "127.0.0.1", "127.0.0.1", nullptr },
        { "<Online LanTarget=\"127.0.0.1\"/>", "", "127.0.0.1", nullptr },
        { "<Online ServerAddress=\"\"/>", "", "255.255.255.255", nullptr },
        { "<Online LanTarget=\"my.lan\"/>", "", "255.255.255.255",
          "Online settings: 'my.lan' is no IPv4 address for LanTarget; keeping '255.255.255.255'." },
        { "<Online LanTarget=\"\"/>", "", "255.255.255.255", "is no IPv4 address for LanTarget" },
        { "<Online ServerAddress=\"127.0.0.1; rm\"/>", "", "255.255.255.255", "is no IPv4 address for ServerAddress" },
        { "<Online Port=\"5420\" LanTarget=\"127.0.0.1\"/>", "", "127.0.0.1", "Online settings: unknown setting 'Port' ignored." },
        { "<Settings LanTarget=\"127.0.0.1\"/>", "", "255.255.255.255", "has no root element 'Online'" },
        { "<Online", "", "255.255.255.255", "cannot be read; using the defaults." },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file != nullptr ? row.file : "(no file)");
        // Each row gets a fresh TempRoot, so the file from the row before it is gone; with no
        // file, the row must read as all defaults.
        TempRoot root;
        if (row.file != nullptr)
            root.WriteFile("Online.xml", row.file);
        // The console is cleared, so ConsoleHas sees only what this read logged.
        ClearConsole();
        ReadOnlineSettings();
        EXPECT_STREQ(g_OnlineSettings.m_ServerAddress, row.server);
        EXPECT_STREQ(g_OnlineSettings.m_LanTarget, row.lan);
        if (row.logged != nullptr)
            EXPECT_TRUE(ConsoleHas(row.logged));
    }
}

TEST(OnlineSettings, TheMasterServersKeysTakeOnlyWhatTheyCanUse)
{
    struct Row { const char* file; const char* page; int port; const char* fallback; const char* logged; };
    // MasterPage must be an http or https address, MasterPort must not be 0 or contain letters,
    // and MasterFallback must be a non-empty host without a port. Each rejected value keeps its
    // default: no page, port 5390 and 127.0.0.1.
    const Row rows[] = {
        { nullptr, "", 5390, "127.0.0.1", nullptr },
        { "<Online MasterPage=\"https://example.org/skarnhold/MasterServer.html\" MasterPort=\"5391\" MasterFallback=\"master.example.org\"/>",
          "https://example.org/skarnhold/MasterServer.html", 5391, "master.example.org", nullptr },
        { "<Online MasterPage=\"file:///etc/passwd\"/>", "", 5390, "127.0.0.1", "is no http or https address for MasterPage" },
        { "<Online MasterPort=\"0\"/>", "", 5390, "127.0.0.1", "Online settings: '0' is no port for MasterPort; keeping 5390." },
        { "<Online MasterPort=\"53x\"/>", "", 5390, "127.0.0.1", "is no port for MasterPort" },
        { "<Online MasterFallback=\"127.0.0.1:5390\"/>", "", 5390, "127.0.0.1", "is no host for MasterFallback" },
        { "<Online MasterFallback=\"\"/>", "", 5390, "127.0.0.1", "is no host for MasterFallback" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file != nullptr ? row.file : "(no file)");
        TempRoot root;
        if (row.file != nullptr)
            root.WriteFile("Online.xml", row.file);
        ClearConsole();
        ReadOnlineSettings();
        EXPECT_STREQ(g_OnlineSettings.m_MasterPage, row.page);
        EXPECT_EQ(g_OnlineSettings.m_MasterPort, row.port);
        EXPECT_STREQ(g_OnlineSettings.m_MasterFallback, row.fallback);
        if (row.logged != nullptr)
            EXPECT_TRUE(ConsoleHas(row.logged));
    }
}

TEST(OnlineSettings, TheQueryPortAndTheStoreSwitchKeepTheirDefaultsWhenWrong)
{
    struct Row { const char* file; int port; bool store; const char* logged; };
    // Store takes only "on" or "off", so "no" keeps it on. QueryPort rejects 70000, which is
    // beyond any port, and "12ab", which has letters; both keep kDefaultQueryPort.
    const Row rows[] = {
        { "<Online/>", kDefaultQueryPort, true, nullptr },
        { "<Online QueryPort=\"27015\" Store=\"off\"/>", 27015, false, nullptr },
        { "<Online Store=\"on\"/>", kDefaultQueryPort, true, nullptr },
        { "<Online QueryPort=\"70000\"/>", kDefaultQueryPort, true,
          "Online settings: '70000' is no port for QueryPort; keeping 2248." },
        { "<Online QueryPort=\"12ab\"/>", kDefaultQueryPort, true, "is no port for QueryPort" },
        { "<Online Store=\"no\"/>", kDefaultQueryPort, true,
          "Online settings: 'no' is neither on nor off for Store; keeping on." },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        TempRoot root;
        root.WriteFile("Online.xml", row.file);
        ClearConsole();
        ReadOnlineSettings();
        EXPECT_EQ(g_OnlineSettings.m_QueryPort, row.port);
        EXPECT_EQ(g_OnlineSettings.m_StoreEnabled, row.store);
        if (row.logged != nullptr)
            EXPECT_TRUE(ConsoleHas(row.logged));
    }
    // Reading again in a root with no Online.xml puts the settings back to their defaults, as the
    // no-file rows of the first test show, so no later test inherits QueryPort 27015 or Store off
    // from this one.
    TempRoot root;
    ReadOnlineSettings();
}

TEST(OnlineSettings, QueryAndUploadSettingsWithTheEnvironmentsAccount)
{
    struct Row { const char* file; int port; const char* query; const char* upload; const char* user; const char* logged; };
    // A QueryPort of 0 or 99999 keeps 2248. The upload keys are taken as written, and the password
    // is checked after every row: it must never reach the console.
    const Row rows[] = {
        { "<Online/>", 2248, "", "", "", nullptr },
        { "<Online QueryPort=\"27015\" QueryAddress=\"127.0.0.1\"/>", 27015, "127.0.0.1", "", "", nullptr },
        { "<Online QueryPort=\"0\"/>", 2248, "", "", "", "Online settings: '0' is no port for QueryPort; keeping 2248." },
        { "<Online QueryPort=\"99999\"/>", 2248, "", "", "", "is no port for QueryPort" },
        { "<Online UploadAddress=\"ftp://127.0.0.1/up\" UploadUser=\"me\" UploadPassword=\"pw-in-file\"/>", 2248, "",
          "ftp://127.0.0.1/up", "me", nullptr },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        TempRoot root;
        root.WriteFile("Online.xml", row.file);
        ClearConsole();
        ReadOnlineSettings();
        EXPECT_EQ(g_OnlineSettings.m_QueryPort, row.port);
        EXPECT_STREQ(g_OnlineSettings.m_QueryAddress, row.query);
        EXPECT_STREQ(g_OnlineSettings.m_UploadAddress, row.upload);
        EXPECT_STREQ(g_OnlineSettings.m_UploadUser, row.user);
        if (row.logged != nullptr)
            EXPECT_TRUE(ConsoleHas(row.logged));
        EXPECT_FALSE(ConsoleHas("pw-in-file"));
    }

    // The environment's account takes the place of the file's.
    TempRoot root;
    root.WriteFile("Online.xml", "<Online UploadUser=\"me\" UploadPassword=\"pw-in-file\"/>");
    // The upload user and password are both read from the environment, replacing the file's
    // values.
    setenv("SKARNHOLD_UPLOAD_USER", "env-user", 1);
    setenv("SKARNHOLD_UPLOAD_PASSWORD", "env-pw", 1);
    ReadOnlineSettings();
    // The variables are removed again before the checks, so a failed expectation cannot leave them
    // set for other tests.
    unsetenv("SKARNHOLD_UPLOAD_USER");
    unsetenv("SKARNHOLD_UPLOAD_PASSWORD");
    EXPECT_STREQ(g_OnlineSettings.m_UploadUser, "env-user");
    EXPECT_STREQ(g_OnlineSettings.m_UploadPassword, "env-pw");
    // Reading again without the variables gives back the file's password, so the environment's
    // values are not kept between reads.
    ReadOnlineSettings();
    EXPECT_STREQ(g_OnlineSettings.m_UploadPassword, "pw-in-file");
}
