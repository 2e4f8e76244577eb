#include "platform/steam/SteamLocalStore.h"

#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"

#include <algorithm>
#include <cstring>

namespace steamstore
{
    namespace
    {
        struct Image
        {
            uint64_t    steamID;
            StoreAvatar avatar;
        };
        std::vector<Image> g_Images;   // handle = index + 1
        const size_t       kMaxImages = 128;

        std::string RemoteFolder()
        {
            return "Remote\\" + std::to_string(TheState().account.steamID);
        }

        // Remote file names: letters, digits, '_', '-' and '.', not starting
        // with '.', so a name can never leave the account's folder.
        bool IsRemoteFileName(const char* name)
        {
            const size_t length = name ? strlen(name) : 0;
            if (length == 0 || length > kStoreNameLength || name[0] == '.')
                return false;
            for (size_t i = 0; i < length; ++i)
            {
                const char c = name[i];
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-' || c == '.'))
                    return false;
            }
            return true;
        }

        uint64_t RemoteBytesUsed(int32_t* files)
        {
            std::vector<sys::DirEntry> entries;
            uint64_t used = 0;
            *files = 0;
            sys::ListDirectory(StorePath(RemoteFolder()).c_str(), &entries);
            for (const sys::DirEntry& entry : entries)
            {
                if (entry.isDirectory || entry.name.ends_with(kWritingSuffix))
                    continue;
                const std::string path = StorePath(RemoteFolder() + "\\" + entry.name);
                sys::RegularFile status;
                uint64_t size = 0;
                if (FILE* file = sys::OpenRegularFile(path.c_str(), UINT64_MAX, &status, &size))
                {
                    fclose(file);
                    used += size;
                    ++*files;
                }
            }
            return used;
        }
    }

    void ForgetImages()
    {
        g_Images.clear();
    }
}

using namespace steamstore;

int ISteamFriends::GetLargeFriendAvatar(CSteamID user)
{
    const uint64_t id = user.ConvertToUint64();
    for (size_t i = 0; i < g_Images.size(); ++i)
        if (g_Images[i].steamID == id)
            return static_cast<int>(i) + 1;
    Image image;
    image.steamID = id;
    const std::string name = "Avatar_" + std::to_string(id) + ".rgba";
    if (g_Images.size() >= kMaxImages ||
        !ReadParsed(name, &image.avatar, ParseStoreAvatar, 12 + uint64_t(4) * kStoreAvatarMaxSide * kStoreAvatarMaxSide))
        return 0;
    g_Images.push_back(std::move(image));
    return static_cast<int>(g_Images.size());
}

bool ISteamUtils::GetImageSize(int image, uint32_t* width, uint32_t* height)
{
    *width = *height = 0;
    if (image <= 0 || image > static_cast<int>(g_Images.size()))
        return false;
    *width = g_Images[image - 1].avatar.width;
    *height = g_Images[image - 1].avatar.height;
    return true;
}

bool ISteamUtils::GetImageRGBA(int image, uint8_t* destination, int size)
{
    if (image <= 0 || image > static_cast<int>(g_Images.size()))
        return false;
    const std::vector<uint8_t>& rgba = g_Images[image - 1].avatar.rgba;
    if (size < 0 || static_cast<size_t>(size) < rgba.size())
        return false;
    memcpy(destination, rgba.data(), rgba.size());
    return true;
}

bool ISteamRemoteStorage::FileWrite(const char* name, const void* data, int32_t size)
{
    if (!IsRemoteFileName(name) || size < 0 || (size > 0 && data == nullptr))
        return false;
    int32_t files = 0;
    const uint64_t used = RemoteBytesUsed(&files);
    if (used + uint64_t(size) > kRemoteQuotaBytes)
        return false;
    if (!sys::CreateDirectories(StorePath(RemoteFolder()).c_str()))
        return false;
    return WriteFile(RemoteFolder() + "\\" + name, data, static_cast<size_t>(size));
}

bool ISteamRemoteStorage::FileExists(const char* name)
{
    return IsRemoteFileName(name) && sys::FileExists(StorePath(RemoteFolder() + "\\" + name).c_str());
}

bool ISteamRemoteStorage::SetSyncPlatforms(const char* name, uint32_t)
{
    return FileExists(name);
}

SteamAPICall_t ISteamRemoteStorage::FileShare(const char* name)
{
    RemoteStorageFileShareResult_t result = {};
    result.m_eResult = k_EResultFileNotFound;
    if (FileExists(name))
    {
        std::vector<StoreShare> shares;
        ReadParsed("Shared.txt", &shares, ParseStoreShares);
        const uint64_t self = TheState().account.steamID;
        uint64_t handle = 0;
        for (const StoreShare& share : shares)
            if (share.steamID == self && share.fileName == name)
                handle = share.handle;
        while (handle == 0)
            handle = RandomBits64();
        shares.erase(std::remove_if(shares.begin(), shares.end(),
                                    [&](const StoreShare& s) { return s.handle == handle; }),
                     shares.end());
        shares.push_back({ handle, self, name });
        if (shares.size() <= kStoreMaxRecords && WriteText("Shared.txt", FormatStoreShares(shares)))
        {
            result.m_eResult = k_EResultOK;
            result.m_hFile = handle;
        }
        else
            result.m_eResult = k_EResultFail;
        snprintf(result.m_rgchFilename, sizeof(result.m_rgchFilename), "%s", name);
    }
    return QueueCallResult(result);
}

int32_t ISteamRemoteStorage::GetFileCount()
{
    int32_t files = 0;
    RemoteBytesUsed(&files);
    return files;
}

bool ISteamRemoteStorage::GetQuota(uint64_t* totalBytes, uint64_t* availableBytes)
{
    int32_t files = 0;
    const uint64_t used = RemoteBytesUsed(&files);
    *totalBytes = kRemoteQuotaBytes;
    *availableBytes = used >= kRemoteQuotaBytes ? 0 : kRemoteQuotaBytes - used;
    return true;
}
