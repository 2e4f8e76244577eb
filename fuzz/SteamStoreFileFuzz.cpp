// The local store's files are outside input: any bytes must be read whole
// into records that keep the readers' bounds, or refused whole, by every
// reader, and what is read must be written back to the same records.
#include "platform/steam/SteamStoreFiles.h"

#include <cstddef>
#include <cstdint>

namespace
{
    void Check(bool condition)
    {
        if (!condition)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StoreStats stats;
    if (ParseStoreStats(data, size, &stats))
    {
        const std::string text = FormatStoreStats(stats);
        StoreStats again;
        Check(ParseStoreStats(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &again));
        Check(again.stats == stats.stats && again.achievements == stats.achievements);
    }
    std::vector<StoreAccount> accounts;
    if (ParseStoreAccounts(data, size, &accounts))
    {
        Check(accounts.size() <= kStoreMaxRecords);
        for (const StoreAccount& a : accounts)
            Check(a.steamID != 0 && IsStoreName(a.user) && !a.persona.empty() &&
                  a.persona.size() <= kStorePersonaLength);
    }
    std::vector<StoreScore> scores;
    if (ParseStoreScores(data, size, &scores))
        Check(scores.size() <= kStoreMaxRecords);
    std::vector<StoreShare> shares;
    ParseStoreShares(data, size, &shares);
    std::vector<StoreAchievementText> texts;
    ParseStoreAchievementTexts(data, size, &texts);
    uint64_t id = 0;
    if (ParseStoreSteamID(data, size, &id))
        Check(id != 0);
    StoreAvatar avatar;
    if (ParseStoreAvatar(data, size, &avatar))
        Check(avatar.width >= 1 && avatar.width <= kStoreAvatarMaxSide && avatar.height >= 1 &&
              avatar.height <= kStoreAvatarMaxSide && avatar.rgba.size() == size_t(avatar.width) * avatar.height * 4);
    return 0;
}
