// The master log-in's proof and the master's account store: a proof passes
// only for the right password, nonce and name; no password is kept, and a
// verifier is not a proof; the accounts file is written and read back, and a
// damaged one is refused whole.
#include "net/MasterLogin.h"
#include "tests/support/TempRoot.h"
#include "tools/master/MasterAccounts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
    // The lowest accepted count keeps each derivation short; one below it is refused, as the
    // iteration test shows.
    const uint32_t kFastIterations = kMinLoginIterations;

    // A zero-filled name buffer of kLoginNameBytes: the member initializer zeroes it before the
    // constructor body runs, and strncpy copies at most one byte fewer, so the last byte stays
    // zero.
    struct NameField
    {
        explicit NameField(const char* name) { strncpy(bytes, name, sizeof(bytes) - 1); }
        char bytes[kLoginNameBytes] = {};
    };

    // Reads the whole file unchanged in binary; a file that cannot be opened gives an empty
    // string.
    std::string ReadFile(const std::string& path)
    {
        std::ifstream     in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
}

TEST(MasterLoginProof, PassesOnlyForTheRightPasswordNonceAndName)
{
    MasterVerifier verifier;
    ASSERT_TRUE(MakeMasterVerifier("correct horse", kFastIterations, &verifier));
    uint8_t nonce[kLoginNonceBytes];
    ASSERT_TRUE(FillLoginRandom(nonce, sizeof(nonce)));
    uint8_t otherNonce[kLoginNonceBytes];
    memcpy(otherNonce, nonce, sizeof(nonce));
    // A nonce one bit away from the real one, standing for a nonce of an earlier exchange.
    otherNonce[5] ^= 1;
    const NameField alice("alice"), bob("bob");

    struct Case
    {
        const char*      what;
        const char*      password;
        const uint8_t*   proofNonce;
        const NameField* proofName;
        // Bit index into the client proof, flipped after the proof is made.
        int              flipBit;   // -1 none
        bool             passes;
    };
    const Case cases[] = {
        { "right", "correct horse", nonce, &alice, -1, true },
        { "wrong password", "correct horsE", nonce, &alice, -1, false },
        { "empty password", "", nonce, &alice, -1, false },
        { "an older nonce", "correct horse", otherNonce, &alice, -1, false },
        { "another name", "correct horse", nonce, &bob, -1, false },
        { "one bit changed", "correct horse", nonce, &alice, 77, false },
    };
    for (const Case& c : cases)
    {
        // proof is the client's answer; expected is what the client will accept as the master's
        // proof.
        uint8_t proof[kLoginKeyBytes], expected[kLoginKeyBytes], serverProof[kLoginKeyBytes];
        ASSERT_TRUE(ComputeLoginProof(c.password, verifier.salt, verifier.iterations, c.proofNonce, c.proofName->bytes,
                                      proof, expected))
            << c.what;
        // The master's server proof, made for the nonce it gave and the name
        // it was asked for, is what this client expects exactly when the
        // client holds the right password for the same exchange.
        ASSERT_TRUE(ComputeServerProof(verifier, nonce, alice.bytes, serverProof));
        // The master's proof is always made for the real nonce and "alice", so it matches expected
        // only when password, nonce and name all agree; the flipped-bit case agrees too, since its
        // bit is flipped only afterwards.
        EXPECT_EQ(IsServerProofRight(expected, serverProof), c.passes || c.flipBit >= 0) << c.what;
        if (c.flipBit >= 0)
            proof[c.flipBit / 8] ^= static_cast<uint8_t>(1 << (c.flipBit % 8));
        // Checked against the real nonce and "alice", so each failing case differs from the right
        // one in just one input.
        EXPECT_EQ(CheckLoginProof(verifier, nonce, alice.bytes, proof), c.passes) << c.what;
    }
}

TEST(MasterLoginProof, TheVerifierIsSaltedAndIsNotAProof)
{
    MasterVerifier first, second;
    ASSERT_TRUE(MakeMasterVerifier("hunter22", kFastIterations, &first));
    ASSERT_TRUE(MakeMasterVerifier("hunter22", kFastIterations, &second));
    // Two verifiers of the same password get different salts, and so different stored keys.
    EXPECT_NE(memcmp(first.salt, second.salt, kLoginSaltBytes), 0);
    EXPECT_NE(memcmp(first.storedKey, second.storedKey, kLoginKeyBytes), 0);
    // The server key is derived apart from the stored key, not equal to it.
    EXPECT_NE(memcmp(first.serverKey, first.storedKey, kLoginKeyBytes), 0);
    uint8_t again[kLoginKeyBytes], againServer[kLoginKeyBytes];
    // The same password, salt and iteration count reproduce both keys exactly.
    ASSERT_TRUE(DeriveVerifierKeys("hunter22", first.salt, first.iterations, again, againServer));
    EXPECT_EQ(memcmp(again, first.storedKey, kLoginKeyBytes), 0);
    EXPECT_EQ(memcmp(againServer, first.serverKey, kLoginKeyBytes), 0);

    // One who stole the stored key sends it, or a proof built from it as if
    // it were the client key: neither passes.
    uint8_t nonce[kLoginNonceBytes] = { 1, 2, 3 };
    const NameField name("alice");
    // Sending the stored key itself as the proof is refused.
    EXPECT_FALSE(CheckLoginProof(first, nonce, name.bytes, first.storedKey));
    uint8_t zero[kLoginKeyBytes] = {};
    EXPECT_FALSE(CheckLoginProof(first, nonce, name.bytes, zero));
}

TEST(MasterLoginProof, ARefusedIterationCountMakesNoProof)
{
    const uint8_t   salt[kLoginSaltBytes] = {};
    const uint8_t   nonce[kLoginNonceBytes] = {};
    const NameField name("alice");
    uint8_t         proof[kLoginKeyBytes], expected[kLoginKeyBytes];
    // Counts outside the accepted range, the largest 32-bit value included, make no proof.
    for (uint32_t iterations : { 0u, kMinLoginIterations - 1, kMaxLoginIterations + 1, 0xFFFFFFFFu })
        EXPECT_FALSE(ComputeLoginProof("pw", salt, iterations, nonce, name.bytes, proof, expected)) << iterations;
    EXPECT_TRUE(ComputeLoginProof("pw", salt, kMinLoginIterations, nonce, name.bytes, proof, expected));
    MasterVerifier verifier;
    // Making a verifier is held to the same upper bound.
    EXPECT_FALSE(MakeMasterVerifier("pw", kMaxLoginIterations + 1, &verifier));
}

TEST(MasterAccountStore, AccountsAreSavedWithoutTheirPasswordsAndReadBack)
{
    TempRoot        root;
    const std::string path = root.Path() + "/accounts.txt";
    CMasterAccounts accounts;
    std::string     why;
    ASSERT_TRUE(accounts.Add("alice", "sw0rdfish-passphrase", &why)) << why;
    ASSERT_TRUE(accounts.Add("bob", "another-passphrase", &why)) << why;
    // A name already in use is refused with the reason "the name is taken".
    EXPECT_FALSE(accounts.Add("alice", "x", &why));
    EXPECT_EQ(why, "the name is taken");
    // An empty name, one with a blank or a tab, and a 34-character name are refused.
    for (const char* bad : { "", "has blank", "tab\there", "0123456789012345678901234567890123" })
        EXPECT_FALSE(accounts.Add(bad, "pw", &why)) << bad;
    // An empty password is refused.
    EXPECT_FALSE(accounts.Add("carol", "", &why));
    ASSERT_TRUE(accounts.Save(path.c_str(), &why)) << why;

    const std::string text = ReadFile(path);
    // The saved file holds no trace of either password.
    EXPECT_EQ(text.find("sw0rdfish"), std::string::npos);
    EXPECT_EQ(text.find("another-passphrase"), std::string::npos);

    CMasterAccounts loaded;
    ASSERT_TRUE(loaded.Load(path.c_str(), &why)) << why;
    ASSERT_EQ(loaded.Count(), 2);
    const MasterAccount* alice = loaded.Find("alice");
    ASSERT_NE(alice, nullptr);
    // Ids follow the order in which the accounts were added, starting at 1.
    EXPECT_EQ(alice->id, 1);
    EXPECT_EQ(loaded.Find("bob")->id, 2);
    EXPECT_EQ(loaded.Find("carol"), nullptr);
    uint8_t key[kLoginKeyBytes], serverKey[kLoginKeyBytes];
    // Re-deriving from the loaded salt and iteration count gives the loaded keys, so saving and
    // loading keep each verifier intact.
    ASSERT_TRUE(DeriveVerifierKeys("sw0rdfish-passphrase", alice->verifier.salt, alice->verifier.iterations, key,
                                   serverKey));
    EXPECT_EQ(memcmp(key, alice->verifier.storedKey, kLoginKeyBytes), 0);
    EXPECT_EQ(memcmp(serverKey, alice->verifier.serverKey, kLoginKeyBytes), 0);
}

TEST(MasterAccountStore, ADamagedFileIsRefusedWholeAndKeepsTheAccountsLoaded)
{
    TempRoot          root;
    const std::string path = root.Path() + "/accounts.txt";
    // Each account line is tab-separated: name, id, iterations, salt (32 hex characters), key
    // (64), server key (64); serverKey carries its own leading tab.
    const std::string salt(32, 'a'), key(64, 'b'), serverKey = "\t" + std::string(64, 'c');
    const std::string good = "alice\t1\t20000\t" + salt + "\t" + key + serverKey + "\n";
    struct Case
    {
        const char* what;
        std::string line;
        const char* reason;
    };
    const Case cases[] = {
        { "four fields", "bob\t2\t20000\t" + salt + "\n", "line 2 is not an account" },
        { "no server key", "bob\t2\t20000\t" + salt + "\t" + key + "\n",
          "line 2 has no server key (an older accounts file): add its accounts to a new file" },
        { "short server key", "bob\t2\t20000\t" + salt + "\t" + key + serverKey.substr(0, serverKey.size() - 2) + "\n",
          "line 2 is not an account" },
        { "short salt", "bob\t2\t20000\t" + salt.substr(2) + "\t" + key + serverKey + "\n", "line 2 is not an account" },
        { "not hex", "bob\t2\t20000\t" + std::string(32, 'g') + "\t" + key + serverKey + "\n", "line 2 is not an account" },
        { "iterations too few", "bob\t2\t999\t" + salt + "\t" + key + serverKey + "\n", "line 2 is not an account" },
        { "iterations too many", "bob\t2\t99999999\t" + salt + "\t" + key + serverKey + "\n", "line 2 is not an account" },
        { "negative id", "bob\t-2\t20000\t" + salt + "\t" + key + serverKey + "\n", "line 2 is not an account" },
        { "blank in name", "b b\t2\t20000\t" + salt + "\t" + key + serverKey + "\n", "line 2 is not an account" },
        { "repeated name", good, "line 2 repeats the name 'alice'" },
    };
    for (const Case& c : cases)
    {
        CMasterAccounts accounts;
        std::string     why;
        // An account added before each load shows that a refused load leaves the accounts already
        // held untouched.
        ASSERT_TRUE(accounts.Add("zed", "pw", &why));
        {
            // The inner scope closes the stream, flushing the file, before Load reads it.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << good << c.line;
        }
        EXPECT_FALSE(accounts.Load(path.c_str(), &why)) << c.what;
        EXPECT_EQ(why, c.reason) << c.what;
        EXPECT_EQ(accounts.Count(), 1) << c.what;
        EXPECT_NE(accounts.Find("zed"), nullptr) << c.what;
    }
    CMasterAccounts accounts;
    std::string     why;
    EXPECT_FALSE(accounts.Load((root.Path() + "/missing.txt").c_str(), &why));
    // A folder is refused like a missing file.
    EXPECT_FALSE(accounts.Load(root.Path().c_str(), &why));   // a folder
}
