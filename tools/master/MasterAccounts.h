// tools/master/MasterAccounts.h
//
// The master server's accounts: a name, a number and the log-in verifier of
// net/MasterLogin.h for each. No password is kept, only the salted verifier.
//
// The accounts file is text, one account a line, fields split by one tab:
//   name  id  iterations  salt (32 hex digits)  stored key (64 hex digits)
//   server key (64 hex digits)
// A name is 1..31 printable characters without blanks; names are unique.
// Loading refuses the whole file (with the line's number in the reason) when
// a line is malformed, so that a damaged file never half-loads. A line
// without the server key (written before the master proved itself) is
// refused with its own reason: such a file's accounts are added to a new
// file. Saving
// writes a temporary file beside it and renames it over the old one.
//
// Main thread only.
#pragma once

#include "net/MasterLogin.h"

#include <cstdint>
#include <string>
#include <vector>

struct MasterAccount
{
    std::string    name;
    int32_t        id;
    MasterVerifier verifier;
};

class CMasterAccounts
{
public:
    static const int      kMaxAccounts  = 65536;
    static const uint64_t kMaxFileBytes = 16u << 20;

    // False with the reason in *why; the accounts are left as they were.
    bool Load(const char* path, std::string* why);
    bool Save(const char* path, std::string* why) const;
    // A new account with a fresh verifier; false with the reason when the
    // name is not valid or taken, or no verifier could be made.
    bool Add(const char* name, const char* password, std::string* why);

    const MasterAccount* Find(const char* name) const;   // null when none
    int                  Count() const { return static_cast<int>(m_Accounts.size()); }

    static bool IsValidName(const char* name);

private:
    static bool ParseLine(const std::string& line, MasterAccount* out, std::string* why);

    std::vector<MasterAccount> m_Accounts;
};
