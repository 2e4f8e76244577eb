/*
 * Checks how SystemAddress parses and prints its text forms, how it compares and orders, and how
 * RakNetGUID reads and writes decimal text. Each address case starts from a known address, so a
 * refused parse can be seen to leave it unchanged.
 */
#include "platform/net/RakNetGUID.h"
#include "platform/net/SystemAddress.h"

#include <gtest/gtest.h>

#include <string>

TEST(SystemAddress, ParsesAndPrintsItsTextForms)
{
    // valid says whether FromString should accept the text. withPort and withoutPort are the
    // expected ToString outputs; they stay null for refused cases, which never read them.
    struct Case { const char* text; char delimiter; bool valid; const char* withPort; const char* withoutPort; };
    const Case kCases[] = {
        { "127.0.0.1|6402", '|', true, "127.0.0.1|6402", "127.0.0.1" },
        { "10.1.2.3:5390", ':', true, "10.1.2.3:5390", "10.1.2.3" },
        { "192.168.0.7", ':', true, "192.168.0.7:0", "192.168.0.7" },
        { "255.255.255.255:65535", ':', true, "255.255.255.255:65535", "255.255.255.255" },
        { "1.2.3.4:65536", ':', false, nullptr, nullptr },
        { "1.2.3:80", ':', false, nullptr, nullptr },
        { "host.example:80", ':', false, nullptr, nullptr },
        { "1.2.3.4:", ':', false, nullptr, nullptr },
        { "1.2.3.4:-1", ':', false, nullptr, nullptr },
        { "", ':', false, nullptr, nullptr },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.text);
        // A known starting value, so the refused cases can compare against this exact text and
        // show that a failed parse leaves nothing half written.
        SystemAddress address("9.9.9.9", 99);
        EXPECT_EQ(address.FromString(c.text, c.delimiter), c.valid);
        if (!c.valid)
        {
            EXPECT_EQ(std::string(address.ToString(true, ':')), "9.9.9.9:99");   // unchanged
            continue;
        }
        EXPECT_EQ(std::string(address.ToString(true, c.delimiter)), c.withPort);
        // ToString(false) prints the address alone, with no delimiter. For text without a port,
        // the port printed above is 0.
        EXPECT_EQ(std::string(address.ToString(false)), c.withoutPort);
    }
}

TEST(SystemAddress, ComparesAddressAndPortOnly)
{
    SystemAddress a("127.0.0.1", 6402);
    SystemAddress b("127.0.0.1", 6402);
    // systemIndex differs between a and b, yet they stay equal, because only the address and port
    // are compared.
    b.systemIndex = 5;
    EXPECT_EQ(a, b);
    EXPECT_NE(a, SystemAddress("127.0.0.1", 6403));
    EXPECT_NE(a, SystemAddress("127.0.0.2", 6402));
    // The address is compared before the port, so port 9 on .1 sorts before port 1 on .2.
    EXPECT_TRUE(SystemAddress("127.0.0.1", 9) < SystemAddress("127.0.0.2", 1));
    EXPECT_TRUE(a.IsLoopback());
    EXPECT_EQ(a.GetPort(), 6402);
    EXPECT_EQ(a.debugPort, 6402);

    EXPECT_EQ(std::string(UNASSIGNED_SYSTEM_ADDRESS.ToString(true, ':')), "255.255.255.255:65535");
    // The unassigned address prints as all 255s with port 65535, and a default-constructed address
    // is not equal to it.
    EXPECT_NE(SystemAddress(), UNASSIGNED_SYSTEM_ADDRESS);
}

TEST(RakNetGUID, PrintsAndParsesDecimalText)
{
    RakNetGUID guid(18446744073709551614ull);
    EXPECT_EQ(std::string(guid.ToString()), "18446744073709551614");
    RakNetGUID back;
    EXPECT_TRUE(back.FromString("18446744073709551614"));
    EXPECT_EQ(back, guid);
    // One past the largest 64-bit value. The failed parses here leave back holding the value it
    // had before.
    EXPECT_FALSE(back.FromString("18446744073709551616"));   // past 64 bits
    EXPECT_FALSE(back.FromString("-1"));
    EXPECT_FALSE(back.FromString("12ab"));
    EXPECT_EQ(back, guid);
    EXPECT_EQ(RakNetGUID(), UNASSIGNED_RAKNET_GUID);
}
