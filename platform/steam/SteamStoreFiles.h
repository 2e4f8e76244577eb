// platform/steam/SteamStoreFiles.h
//
// The readers and writers of the local store's files (platform/steam/
// SteamAPI.h lists them), over bytes in memory so that they can be tested
// and fuzzed without a disk. A reader takes the whole file or refuses it
// whole: text only (no NUL or control bytes but tab and line ends), lines of
// at most kStoreLineLength characters, at most kStoreMaxRecords records,
// names of letters, digits and '_', numbers that fit their fields. An empty
// file is a valid file with no records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

const size_t   kStoreLineLength   = 512;
const size_t   kStoreMaxRecords   = 4096;
const size_t   kStoreNameLength   = 127;
const size_t   kStorePersonaLength = 127;
const uint32_t kStoreAvatarMaxSide = 512;

struct StoreAccount
{
    uint64_t    steamID;
    std::string user;
    std::string persona;
};

struct StoreStats
{
    std::map<std::string, int32_t> stats;
    std::map<std::string, bool>    achievements;
};

struct StoreAchievementText
{
    std::string name;
    std::string displayName;
    std::string description;
};

struct StoreScore
{
    uint64_t steamID;
    int32_t  score;
};

struct StoreShare
{
    uint64_t    handle;
    uint64_t    steamID;
    std::string fileName;
};

struct StoreAvatar
{
    uint32_t             width;
    uint32_t             height;
    std::vector<uint8_t> rgba;   // width * height * 4
};

bool IsStoreName(const std::string& name);   // 1 to 127 letters, digits, '_'

bool ParseStoreAccounts(const uint8_t* data, size_t size, std::vector<StoreAccount>* accounts);
bool ParseStoreStats(const uint8_t* data, size_t size, StoreStats* stats);
bool ParseStoreAchievementTexts(const uint8_t* data, size_t size, std::vector<StoreAchievementText>* texts);
bool ParseStoreScores(const uint8_t* data, size_t size, std::vector<StoreScore>* scores);
bool ParseStoreShares(const uint8_t* data, size_t size, std::vector<StoreShare>* shares);
bool ParseStoreSteamID(const uint8_t* data, size_t size, uint64_t* steamID);
bool ParseStoreAvatar(const uint8_t* data, size_t size, StoreAvatar* avatar);

std::string FormatStoreAccounts(const std::vector<StoreAccount>& accounts);
std::string FormatStoreStats(const StoreStats& stats);
std::string FormatStoreScores(const std::vector<StoreScore>& scores);
std::string FormatStoreShares(const std::vector<StoreShare>& shares);
std::string FormatStoreSteamID(uint64_t steamID);
std::vector<uint8_t> FormatStoreAvatar(const StoreAvatar& avatar);
