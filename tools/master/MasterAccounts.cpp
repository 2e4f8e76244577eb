/*
 * Keeps login accounts in memory and stores them as tab-separated text, one per line: name, id,
 * iteration count, then the salt, stored key and server key in hex. Load validates each line with
 * ParseLine, rejects repeated names, and replaces the list only when the whole file is accepted.
 * Save writes a ".new" file and renames it over the target. Add validates the name, its uniqueness
 * and the capacity, takes the next id above the highest, and builds the verifier from the
 * password. Add changes memory only, so Save must follow to persist it.
 */
#include "tools/master/MasterAccounts.h"

#include "platform/system/RegularFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{
    // Lowercase, two digits per byte, high nibble first: 0x3A becomes "3a".
    std::string ToHex(const uint8_t* bytes, int count)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string       text;
        for (int i = 0; i < count; ++i)
        {
            text += kDigits[bytes[i] >> 4];
            text += kDigits[bytes[i] & 15];
        }
        return text;
    }

    // Accepts both cases, so hand-edited uppercase hex still parses.
    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Requires exactly two characters per byte. On a bad digit, the bytes before it have already
    // been written to the output.
    bool FromHex(const std::string& text, uint8_t* bytes, int count)
    {
        if (text.size() != static_cast<size_t>(count) * 2)
            return false;
        for (int i = 0; i < count; ++i)
        {
            int high = HexDigit(text[2 * i]);
            int low = HexDigit(text[2 * i + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes[i] = static_cast<uint8_t>(high * 16 + low);
        }
        return true;
    }

    // The 10-character cap covers the ten digits of INT32_MAX. strtoll accepts a leading sign or
    // whitespace, and the end check rejects trailing text such as "12x".
    bool ParseNumber(const std::string& text, long long low, long long high, long long* out)
    {
        if (text.empty() || text.size() > 10)
            return false;
        char*     end = nullptr;
        long long value = strtoll(text.c_str(), &end, 10);
        if (*end != '\0' || value < low || value > high)
            return false;
        *out = value;
        return true;
    }

    // Keeps empty fields: "a\t\tb" yields "a", "", "b", and a line with no tab yields one field.
    std::vector<std::string> SplitTabs(const std::string& line)
    {
        std::vector<std::string> fields;
        size_t                   start = 0;
        for (;;)
        {
            size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                return fields;
            start = tab + 1;
        }
    }
}

// strnlen never reads past kLoginNameBytes. The name must be shorter than that, leaving room for a
// terminator, and must contain no control characters, spaces or bytes of 127 and above.
bool CMasterAccounts::IsValidName(const char* name)
{
    if (name == nullptr)
        return false;
    size_t length = strnlen(name, kLoginNameBytes);
    if (length == 0 || length >= static_cast<size_t>(kLoginNameBytes))
        return false;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(name[i]) <= ' ' || static_cast<unsigned char>(name[i]) >= 127)
            return false;
    return true;
}

// why is preset to the generic message and refined only for a five-field line with a valid name.
// It is left as is on success.
bool CMasterAccounts::ParseLine(const std::string& line, MasterAccount* out, std::string* why)
{
    std::vector<std::string> fields = SplitTabs(line);
    long long                id = 0;
    long long                iterations = 0;
    *why = "is not an account";
    if (fields.size() == 5 && IsValidName(fields[0].c_str()))
        *why = "has no server key (an older accounts file): add its accounts to a new file";
    if (fields.size() != 6 || !IsValidName(fields[0].c_str()) || !ParseNumber(fields[1], 0, INT32_MAX, &id) ||
        !ParseNumber(fields[2], kMinLoginIterations, kMaxLoginIterations, &iterations) ||
        !FromHex(fields[3], out->verifier.salt, kLoginSaltBytes) ||
        !FromHex(fields[4], out->verifier.storedKey, kLoginKeyBytes) ||
        !FromHex(fields[5], out->verifier.serverKey, kLoginKeyBytes))
        return false;
    // Name and numbers are stored only after every field has parsed. The hex fields were already
    // written straight into out->verifier.
    out->name = fields[0];
    out->id = static_cast<int32_t>(id);
    out->verifier.iterations = static_cast<uint32_t>(iterations);
    return true;
}

bool CMasterAccounts::Load(const char* path, std::string* why)
{
    std::vector<uint8_t> bytes;
    // Reading is capped at kMaxFileBytes. Any refusal is reported with the text from
    // RegularFileRefusal.
    sys::RegularFile     status = sys::ReadRegularFile(path, kMaxFileBytes, &bytes);
    if (status != sys::RegularFile::Ok)
    {
        *why = sys::RegularFileRefusal(status);
        return false;
    }
    std::vector<MasterAccount> loaded;
    std::istringstream         text(std::string(bytes.begin(), bytes.end()));
    std::string                line;
    // number counts every line from 1, blank ones included, so messages match the file's own line
    // numbers.
    for (int number = 1; std::getline(text, line); ++number)
    {
        if (line.empty())
            continue;
        MasterAccount account;
        std::string   refusal = "is not an account";
        // The capacity test counts the accounts accepted before this line.
        if (!ParseLine(line, &account, &refusal) || static_cast<int>(loaded.size()) >= kMaxAccounts)
        {
            *why = "line " + std::to_string(number) + " " + refusal;
            return false;
        }
        // Names are compared exactly, so the comparison is case-sensitive.
        for (const MasterAccount& other : loaded)
            if (other.name == account.name)
            {
                *why = "line " + std::to_string(number) + " repeats the name '" + account.name + "'";
                return false;
            }
        loaded.push_back(account);
    }
    // On every early return above, m_Accounts is left unchanged.
    m_Accounts.swap(loaded);
    return true;
}

bool CMasterAccounts::Save(const char* path, std::string* why) const
{
    std::string temporary = std::string(path) + ".new";
    FILE*       file = fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        *why = "cannot write '" + temporary + "'";
        return false;
    }
    bool written = true;
    for (const MasterAccount& account : m_Accounts)
        written = written && fprintf(file, "%s\t%d\t%u\t%s\t%s\t%s\n", account.name.c_str(), account.id,
                                     account.verifier.iterations,
                                     ToHex(account.verifier.salt, kLoginSaltBytes).c_str(),
                                     ToHex(account.verifier.storedKey, kLoginKeyBytes).c_str(),
                                     ToHex(account.verifier.serverKey, kLoginKeyBytes).c_str()) > 0;
    // fclose always runs, and a failure to flush counts as a failed write.
    written = fclose(file) == 0 && written;
    // On failure the partial ".new" file is deleted.
    if (!written || rename(temporary.c_str(), path) != 0)
    {
        remove(temporary.c_str());
        *why = "cannot replace '" + std::string(path) + "'";
        return false;
    }
    return true;
}

bool CMasterAccounts::Add(const char* name, const char* password, std::string* why)
{
    if (!IsValidName(name))
    {
        *why = "an account name is 1 to 31 printable characters without blanks";
        return false;
    }
    if (Find(name) != nullptr)
    {
        *why = "the name is taken";
        return false;
    }
    if (Count() >= kMaxAccounts)
    {
        *why = "the accounts are full";
        return false;
    }
    MasterAccount account;
    account.name = name;
    // The new id is one above the highest existing id, or 1 for an empty list. For example, with
    // ids 3 and 7 the new account gets 8.
    int32_t highest = 0;
    for (const MasterAccount& other : m_Accounts)
        highest = other.id > highest ? other.id : highest;
    // Without this guard, highest + 1 would overflow int32_t.
    if (highest == INT32_MAX)
    {
        *why = "no account number is left";
        return false;
    }
    account.id = highest + 1;
    if (password == nullptr || password[0] == '\0' || !MakeMasterVerifier(password, kLoginIterations, &account.verifier))
    {
        *why = "no verifier could be made (an empty password?)";
        return false;
    }
    m_Accounts.push_back(account);
    return true;
}

// Linear search by exact name. The returned pointer points into m_Accounts, so a later Add
// (push_back may reallocate) or Load (swap) can leave it dangling.
const MasterAccount* CMasterAccounts::Find(const char* name) const
{
    for (const MasterAccount& account : m_Accounts)
        if (account.name == name)
            return &account;
    return nullptr;
}
