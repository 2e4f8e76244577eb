// The file transfers against a small HTTP server on 127.0.0.1 and a file://
// folder of the test's, and the web-page opener with a fake in place of the
// system's.
#include "net/FileTransfer.h"
#include "net/OnlineSettings.h"
#include "net/WebPage.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace
{
    // Tests the file download, gang-symbol upload and web-page opening routines against a local
    // HTTP server and a temporary folder tree, and checks both the return values and the console
    // lines they log. Before each test the fixture copies the global online settings, and
    // afterwards it restores them, so an upload address, user or password that one test sets never
    // reaches the next. SetUp also empties the console, so each ConsoleHas check sees only lines
    // from the current test. Exists resolves a path under the temporary root and reports whether
    // stat finds it.
    class FileTransfer : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Saved = g_OnlineSettings;
            ClearConsole();
        }
        void TearDown() override { g_OnlineSettings = m_Saved; }

        bool Exists(const std::string& relative) const
        {
            struct stat info;
            return stat(m_Root.Native(relative).c_str(), &info) == 0;
        }

        // Paths passed to WriteFile, ReadFile and Native are relative to this root, so the files
        // the tests write stay inside it.
        TempRoot       m_Root;
        OnlineSettings m_Saved{};
    };

    // Holds each address that RecordOpen receives, in order, so the test can compare the whole
    // sequence at once.
    std::vector<std::string> s_Opened;
    // Takes the place of g_pfnOpenUrl: it records the address and reports success without
    // launching anything.
    bool RecordOpen(const char* address)
    {
        s_Opened.push_back(address);
        return true;
    }
}

// Each row first writes "earlier" into page.txt, so a failed download can show that the old
// contents survive, and a successful one can show that they were replaced.
TEST_F(FileTransfer, ADownloadReplacesTheFileOnlyWhenItSucceeds)
{
    CLocalHttpServer http;
    ASSERT_TRUE(http.Started());
    http.SetPage("/page.txt", 200, "the new page");
    http.SetPage("/empty.txt", 200, "");
    // This page is served so that the transfer stops early, and the "a dropped transfer" row
    // expects curl code 18 for it.
    http.SetPage("/cut.txt", 200, std::string(5000, 'c'), 100);
    http.SetPage("/broken.txt", 500, "server error text");

    struct Row { const char* what; std::string address; bool ok; const char* after; const char* logged; };
    const Row rows[] = {
        { "a 404", http.Url("/missing.txt"), false, "earlier", "ERROR! - Curl told us 22" },
        { "a 500", http.Url("/broken.txt"), false, "earlier", "ERROR! - Curl told us 22" },
        { "a dropped transfer", http.Url("/cut.txt"), false, "earlier", "ERROR! - Curl told us 18" },
        { "a local file", "file:///etc/hostname", false, "earlier", "only http, https, ftp and ftps addresses" },
        { "a success", http.Url("/page.txt"), true, "the new page", "File download success! 12 Bytes" },
        { "an empty 200", http.Url("/empty.txt"), true, "", "File download success! 0 Bytes" },
    };
    for (const Row& r : rows)
    {
        m_Root.WriteFile("data/cache/page.txt", "earlier");
        ClearConsole();
        // The destination is given with backslashes and read back with forward slashes, so the
        // download must resolve both forms to the same file.
        EXPECT_EQ(DownloadFile(r.address.c_str(), "data\\cache\\page.txt"), r.ok) << r.what;
        EXPECT_EQ(m_Root.ReadFile("data/cache/page.txt"), r.after) << r.what;
        // The .tmp file is where the download is staged, and it must be gone after both success
        // and failure.
        EXPECT_FALSE(Exists("data/cache/page.txt.tmp")) << r.what;
        EXPECT_TRUE(ConsoleHas(r.logged)) << r.what;
        // A failed row must log no line containing "success".
        EXPECT_FALSE(ConsoleHas("success") && !r.ok) << r.what;
    }
    // Five of the six rows use the server, so this count shows that each of them made exactly one
    // request.
    EXPECT_EQ(http.Requests(), 5);   // the file:// address was never fetched
}

// With a nonzero account id the remote name is that id plus ".jpg". With zero, only letters and
// digits of the player name are kept, so "../Bo b!\\x" becomes "Bobx.jpg". When nothing is left,
// as with "/..", the name falls back to "player.jpg".
TEST_F(FileTransfer, TheGangSymbolGoesUnderTheAccountsNameAndNeverWithoutItsFile)
{
    char name[64];
    GangSymbolRemoteName(76561197960287930ull, "Bob", name, sizeof(name));
    EXPECT_STREQ(name, "76561197960287930.jpg");
    GangSymbolRemoteName(0, "../Bo b!\\x", name, sizeof(name));
    EXPECT_STREQ(name, "Bobx.jpg");
    GangSymbolRemoteName(0, "/..", name, sizeof(name));
    EXPECT_STREQ(name, "player.jpg");

    // With an empty upload address the upload fails and logs "nowhere to go".
    g_OnlineSettings.m_UploadAddress[0] = '\0';
    m_Root.WriteFile("data/cache/gangsymbols/1.jpg", "JPEG bytes");
    EXPECT_FALSE(UploadGangSymbolAs(kGangSymbolFile, "Bob.jpg"));
    EXPECT_TRUE(ConsoleHas("Gang symbol upload has nowhere to go"));

    m_Root.WriteFile("upload/gang_symbols/other.jpg", "someone else's");
    snprintf(g_OnlineSettings.m_UploadAddress, kOnlineUrlLength, "file://%s/upload/", m_Root.Path().c_str());
    snprintf(g_OnlineSettings.m_UploadUser, kOnlineAddressLength, "%s", "uploader");
    snprintf(g_OnlineSettings.m_UploadPassword, kOnlineAddressLength, "%s", "pass-w0rd");
    EXPECT_TRUE(UploadGangSymbolAs(kGangSymbolFile, "Bob.jpg"));
    EXPECT_EQ(m_Root.ReadFile("upload/gang_symbols/Bob.jpg"), "JPEG bytes");
    EXPECT_EQ(m_Root.ReadFile("upload/gang_symbols/other.jpg"), "someone else's");
    // The 10 is the length of "JPEG bytes".
    EXPECT_TRUE(ConsoleHas("CGameEngine::[Gang symbol file size = 10]"));
    EXPECT_TRUE(ConsoleHas("CGameEngine::[Upload success!]"));

    ClearConsole();
    // If the source file is missing, the upload fails before any transfer, so no success line is
    // logged.
    EXPECT_FALSE(UploadGangSymbolAs("data\\cache\\gangsymbols\\none.jpg", "Bob.jpg"));
    EXPECT_TRUE(ConsoleHas("cannot be read"));
    EXPECT_FALSE(ConsoleHas("Upload success"));

    // An http address is refused, and neither the user name nor the password may appear in what is
    // logged.
    snprintf(g_OnlineSettings.m_UploadAddress, kOnlineUrlLength, "%s", "http://127.0.0.1/upload");
    EXPECT_FALSE(UploadGangSymbolAs(kGangSymbolFile, "Bob.jpg"));
    EXPECT_TRUE(ConsoleHas("Upload refused"));
    EXPECT_FALSE(ConsoleHas("pass-w0rd"));
    EXPECT_FALSE(ConsoleHas("uploader"));
}

// Only http and https addresses reach the opener, and the scheme is matched in any letter case.
// File paths, bare program names, javascript: and a null pointer are all refused. The real opener
// is put back before the expectations run.
TEST_F(FileTransfer, OnlyWebAddressesReachTheOpener)
{
    auto saved = g_pfnOpenUrl;
    g_pfnOpenUrl = &RecordOpen;
    s_Opened.clear();
    for (const char* address : { "file:///etc/passwd", "xterm", "/usr/bin/xterm", "javascript:alert(1)",
                                 "https://example.invalid/", "HTTP://example.invalid/a" })
        OpenWebPage(address);
    OpenWebPage(nullptr);
    g_pfnOpenUrl = saved;
    EXPECT_EQ(s_Opened, (std::vector<std::string>{ "https://example.invalid/", "HTTP://example.invalid/a" }));
    EXPECT_TRUE(ConsoleHas("Refusing to open 'file:///etc/passwd'"));
    EXPECT_TRUE(ConsoleHas("Refusing to open 'xterm'"));
    EXPECT_TRUE(ConsoleHas("Opening web browser to url 'https://example.invalid/'..."));
}
