/*
 * Keeps each registered texture as a low level, loaded synchronously and then kept, and a high
 * level, loaded on demand. GetTexture marks an entry requested and returns its high texture, then
 * its low one, then the default. Once per frame, Update first collects a finished background load,
 * then walks the entries: it retries missing low textures, starts at most one high load and drops
 * high textures left unused too long. A background load goes through the single request block,
 * which is handed between threads by g_TextureLoaderIdle. m_Generation marks results started
 * before a ReleaseAll or Reset as stale so they are thrown away when collected.
 */
#include "engine/Console.h"
#include "engine/EngineLog.h"
#include "engine/EngineTimer.h"
#include "engine/GUIServices.h"
#include "models/TextureBank.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GUIServices.h"
#include "engine/EngineCore.h"
#include "engine/GameSettings.h"
#include "engine/SurfaceMaterials.h"
#include "models/D3DSkinnedMesh.h"
#include "models/ModelOwner.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"

#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

// The flag starts at 1 so the first StartLoaderThread may proceed. CollectLoaderResult then finds
// m_HasResult false and does nothing.
std::atomic<int32_t> g_TextureLoaderIdle(1);
TextureBankStats     g_TextureBankStats;
CTextureBank         g_TextureBank;

const char* const kNonStreamingNames[kNumNonStreamingNames] = {
    "ExitSign", "exitsign", "GangHQ_Lamp", "ganghq_lamp",
};

const TeamSkin kTeamSkins[kNumTeamSkins] = {
    { 4, "Setting Blue Soldier skin (texture index %d)...", "HiResSoldier_c.tga" },
    { 5, "Setting Red Soldier skin (texture index %d)...", "rebelSoldier_c.tga" },
    { 11, "Setting Hummer skin (texture index %d)...", "Hummer_c.tga" },
    { 10, "Setting Tank skin (texture index %d)...", "Tank_c.tga" },
    { 12, "Setting Cargo Truck skin (texture index %d)...", "CargoTruck_c.tga" },
    { 13, "Setting Dune Buggy skin (texture index %d)...", "DuneBuggy_c.tga" },
    { 37, "Setting Turret skin (texture index %d)...", "Turret_c.tga" },
};

namespace
{
    // Lookups retry a missing low texture at most every 2000 ms. This is separate from
    // gv_texture_cache_delay, which throttles Update.
    const double kLowRetryFromLookupMs = 2000.0;
    const double kStatisticsPeriodMs = 1000.0;
    const int    kCoarsestVehicleLevel = 3;

    // The pointer is nulled after Release, so a second call is a no-op; every texture release in
    // the bank goes through this.
    template <typename T>
    void ReleaseTexture(T*& texture)
    {
        if (texture)
        {
            texture->Release();
            texture = nullptr;
        }
    }

    double Now()
    {
        return GetTimerTime();
    }

    void FormatPath(char* out, size_t size, int level, const char* name)
    {
        snprintf(out, size, kTextureBankPathFormat, level, name);
    }

    // A synchronous load through the archive; null when it failed.
    IDirect3DTexture9* LoadNow(int level, const char* name, D3DPOOL pool)
    {
        char path[TextureLoadRequest::kMaxPathLength];
        FormatPath(path, sizeof(path), level, name);
        IDirect3DTexture9* texture = nullptr;
        if (!g_pEngineCore->m_Package.LoadTexture(path, &texture, D3DX_DEFAULT, pool, 0))
            return nullptr;
        return texture;
    }

    // Creates an A8R8G8B8 default-pool texture from decoded texels, level by
    // level; main thread only (the device is touched here).
    IDirect3DTexture9* CreateTextureFromImage(const d3dx::DecodedImage& image)
    {
        if (!g_pD3DDevice || image.levels.empty())
            return nullptr;
        IDirect3DTexture9* texture = nullptr;
        const d3dx::ImageLevel& top = image.levels[0];
        // The size comes from level 0 and the mip count from the decoded levels. It is a
        // default-pool texture, which is why a device reset must drop high textures.
        if (FAILED(g_pD3DDevice->CreateTexture(static_cast<uint32_t>(top.width), static_cast<uint32_t>(top.height),
                                               static_cast<uint32_t>(image.levels.size()), 0, D3DFMT_A8R8G8B8,
                                               D3DPOOL_DEFAULT, &texture, nullptr)) ||
            !texture)
            return nullptr;
        for (size_t l = 0; l < image.levels.size(); ++l)
        {
            const d3dx::ImageLevel& level = image.levels[l];
            D3DLOCKED_RECT locked = {};
            // If any level fails to lock, the whole texture is released, so a half-filled texture
            // is never returned.
            if (FAILED(texture->LockRect(static_cast<uint32_t>(l), &locked, nullptr, 0)) || !locked.pBits)
            {
                texture->Release();
                return nullptr;
            }
            // A8R8G8B8 takes 4 bytes per texel. Rows are copied one at a time because locked.Pitch
            // may exceed width × 4: a 100-texel row is 400 source bytes, but destination rows step
            // by Pitch.
            const size_t row = static_cast<size_t>(level.width) * 4;
            for (int y = 0; y < level.height; ++y)
                memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                       level.texels.data() + y * row, row);
            texture->UnlockRect(static_cast<uint32_t>(l));
        }
        return texture;
    }

    // Declared ahead so that g_StartTextureLoader can be initialised with it.
    bool StartStdThread(TextureLoadRequest* request);
}

TextureLoaderStarter g_StartTextureLoader = StartStdThread;

// ---------------------------------------------------------------------------
// Registration and lookup

CTextureBank::~CTextureBank()
{
    // Destroying a std::thread that is still joinable calls std::terminate, so the loader is
    // joined first.
    WaitForLoader();
}

int32_t CTextureBank::AddEntry(const char* name, int32_t highLevel, int32_t lowLevel, float p0, float p1)
{
    if (!name)
    {
        g_Console.Printf("ERROR! AddTextureBankEntry() NULL Filename Parm");
        return -1;
    }
    // A repeated name only widens its range of levels: the high level keeps the smaller folder and
    // the low level the larger. An entry at 2/4 registered again with 1/5 becomes 1/5; registered
    // with 3/3 it stays 2/4.
    int32_t found = FindEntry(name);
    if (found >= 0)
    {
        TextureBankEntry& entry = m_Entries[found];
        entry.m_HighLevel = static_cast<int8_t>(highLevel < entry.m_HighLevel ? highLevel : entry.m_HighLevel);
        entry.m_LowLevel = static_cast<int8_t>(lowLevel > entry.m_LowLevel ? lowLevel : entry.m_LowLevel);
        return found;
    }
    // A name that does not fit the field would be cut and then never match.
    if (strlen(name) >= kTextureBankNameLength)
    {
        g_Console.Printf("ERROR! CGameEngine::AddTextureBankEntry() name too long '%.64s...'!", name);
        return -1;
    }
    int32_t index = 0;
    // The first unused slot is taken; a full table of 4096 is refused.
    while (index < kMaxTextureBankEntries && m_Entries[index].m_Used)
        ++index;
    if (index == kMaxTextureBankEntries)
    {
        g_Console.Printf("ERROR! CGameEngine::AddTextureBankEntry() FAILURE '%s'!", name);
        return -1;
    }
    TextureBankEntry& entry = m_Entries[index];
    // Textures still attached to the slot are released before the entry is rebuilt, because the
    // assignment below would otherwise drop the pointers without Release.
    ReleaseTexture(entry.m_pHighTexture);
    ReleaseTexture(entry.m_pLowTexture);
    // The slot's interior mark carries over; every other field goes back to its default.
    const bool interior = entry.m_Interior;
    entry = TextureBankEntry();
    entry.m_Interior = interior;
    entry.m_Used = true;
    snprintf(entry.m_Name, sizeof(entry.m_Name), "%s", name);
    entry.m_HighLevel = static_cast<int8_t>(highLevel);
    entry.m_LowLevel = static_cast<int8_t>(lowLevel);
    entry.m_LastHighTry = entry.m_LastLowTry = 0.0;
    entry.m_Params[0] = p0;
    entry.m_Params[1] = p1;
    // m_Streaming stays true only if no listed text occurs in the name. "props/ExitSign_a.tga"
    // clears it; "EXITSIGN.tga" does not, because strstr is case-sensitive.
    for (const char* text : kNonStreamingNames)
        entry.m_Streaming = entry.m_Streaming && !strstr(name, text);
    WriteLogLine("CTextureBank::[Adding NEW texture bank entry %d - '%s' (%d LOD_LOW) (%d LOD_HIGH)]", index,
                          name, lowLevel, highLevel);
    return index;
}

int32_t CTextureBank::FindEntry(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < kMaxTextureBankEntries; ++i)
    {
        if (m_Entries[i].m_Used && strcmp(m_Entries[i].m_Name, name) == 0)
            return i;
    }
    return -1;
}

bool CTextureBank::ValidIndex(int32_t index, int32_t tag)
{
    if (index >= 0 && index < kMaxTextureBankEntries)
        return true;
    g_Console.Printf("ERROR: Out of bounds texture bank index! %d (%d)", index, tag);
    return false;
}

IDirect3DTexture9* CTextureBank::GetTexture(int32_t index, int32_t owner, bool lowOnly, int32_t tag)
{
    // An out-of-range index gets the default texture and leaves every entry untouched; tag appears
    // only in the error message.
    if (!ValidIndex(index, tag))
        return m_pDefaultTexture;
    TextureBankEntry& entry = m_Entries[index];
    const double now = Now();
    // Low-only lookups neither mark the entry requested nor refresh its use time, so they never
    // start or keep a high texture.
    if (!lowOnly)
    {
        if (owner != -1)
            entry.m_Owner = owner;
        entry.m_Requested = true;
        entry.m_LastUseTime = now;
        if (entry.m_pHighTexture)
            return entry.m_pHighTexture;
    }
    if (entry.m_pLowTexture)
        return entry.m_pLowTexture;
    // Only used entries load here, at most once per 2000 ms, so a missing file is not read on
    // every draw. This load uses the managed pool; Update's low loads use the default pool.
    if (entry.m_Used && now - entry.m_LastLowTry > kLowRetryFromLookupMs)
    {
        entry.m_LastLowTry = now;
        entry.m_pLowTexture = LoadNow(entry.m_LowLevel, entry.m_Name, D3DPOOL_MANAGED);
        if (entry.m_pLowTexture)
            return entry.m_pLowTexture;
    }
    return m_pDefaultTexture;
}

// ---------------------------------------------------------------------------
// The per-frame update

void CTextureBank::Update()
{
    if (g_DeviceLost)
        return;
    // Collecting first lets a finished result land before this frame decides whether to start
    // another high load.
    CollectLoaderResult();
    const double now = Now();
    int32_t highStarts = 0;
    for (int32_t i = 0; i < kMaxTextureBankEntries; ++i)
    {
        if (m_Entries[i].m_Used)
            UpdateEntry(i, now, &highStarts);
        // This runs for unused slots too, after UpdateEntry has had its chance at the entry.
        DropUnusedHigh(m_Entries[i], now);
    }
    GatherStatistics(now);
}

void CTextureBank::UpdateEntry(int32_t index, double now, int32_t* highStarts)
{
    TextureBankEntry& entry = m_Entries[index];
    // The low texture is retried every gv_texture_cache_delay until it loads, and is then kept
    // until a release or reset.
    if (!entry.m_pLowTexture && now - entry.m_LastLowTry > gv_texture_cache_delay)
    {
        entry.m_LastLowTry = now;
        entry.m_pLowTexture = LoadNow(entry.m_LowLevel, entry.m_Name, D3DPOOL_DEFAULT);
    }
    UpdatePlayerVehicle(entry);
    // Once one high load has started this frame, the later entries skip both the unload and the
    // start below.
    if (*highStarts > 0)
        return;
    // An entry nobody has asked for at full detail loses its high texture, owner and loaded level.
    if (!entry.m_Requested)
    {
        UnloadHighTexture(index);
        return;
    }
    // m_LastHighTry is set by StartHighLoad even when the loader was busy or failed to start, so
    // the retry waits for the delay.
    if (!entry.m_pHighTexture && now - entry.m_LastHighTry > gv_texture_cache_delay)
    {
        StartHighLoad(index, now);
        *highStarts = 1;
    }
}

// The player's own vehicle is seen close up: its textures load a level finer,
// so entering or leaving it drops the high texture for a reload.
void CTextureBank::UpdatePlayerVehicle(TextureBankEntry& entry)
{
    const bool before = entry.m_InPlayerVehicle;
    entry.m_InPlayerVehicle = false;
    if (entry.m_Owner != -1)
        entry.m_InPlayerVehicle = g_ModelOwnerServices.m_pfnPlayerVehicle() == entry.m_Owner;
    // The high texture is released only when membership changes, so the next load chooses its
    // level afresh.
    if (entry.m_InPlayerVehicle != before)
        ReleaseTexture(entry.m_pHighTexture);
}

int32_t CTextureBank::ChooseHighLevel(const TextureBankEntry& entry)
{
    // Quality 0, 1 and 2 map to folders 3, 2 and 1; any other value uses the entry's registered
    // level. Menus force folder 1. A treaded owner outside the player's vehicle goes one folder
    // coarser, capped at 3: quality 2 gives 1+1 = 2, quality 0 stays 3, and a registered 5 becomes
    // 3.
    static const int kLevelByQuality[3] = { 3, 2, 1 };
    const int32_t quality = g_pEngineCore->m_GameSettings.m_TextureQuality;
    int32_t level = quality >= 0 && quality < 3 ? kLevelByQuality[quality] : entry.m_HighLevel;
    if (g_GUIServices.m_pfnIsMenuScreen())
        level = 1;
    ModelOwner owner;
    if (ReadModelOwner(entry.m_Owner, &owner) && owner.m_bTreaded && !entry.m_InPlayerVehicle)
    {
        level = level + 1 > kCoarsestVehicleLevel ? kCoarsestVehicleLevel : level + 1;
    }
    return level;
}

void CTextureBank::StartHighLoad(int32_t index, double now)
{
    TextureBankEntry& entry = m_Entries[index];
    const int32_t level = ChooseHighLevel(entry);
    // The level is recorded before the load starts so that CollectLoaderResult can match the
    // request's level against it.
    entry.m_LoadedLevel = static_cast<uint8_t>(level);
    entry.m_LastHighTry = now;
    // The background loader is used when the cvar is positive and no menu is showing; otherwise
    // the load is synchronous. A busy loader just means no start this time.
    if (gv_multithreaded_texture_cache > 0.0f && !g_GUIServices.m_pfnIsMenuScreen())
    {
        StartLoaderThread(index);
        return;
    }
    entry.m_pHighTexture = LoadNow(level, entry.m_Name, D3DPOOL_DEFAULT);
}

void CTextureBank::DropUnusedHigh(TextureBankEntry& entry, double now)
{
    // m_Requested is cleared along with the texture, so nothing reloads until a full lookup asks
    // again.
    if (now - entry.m_LastUseTime > gv_texture_cache_removal_time)
    {
        entry.m_LoadedLevel = kNoLoadedLevel;
        entry.m_Owner = -1;
        ReleaseTexture(entry.m_pHighTexture);
        entry.m_Requested = false;
    }
}

void CTextureBank::GatherStatistics(double now)
{
    // The first call, while the time is still 0, always gathers; after that, gathering happens at
    // most once per kStatisticsPeriodMs.
    if (g_TextureBankStats.m_LastUpdateTime != 0.0 && now - g_TextureBankStats.m_LastUpdateTime < kStatisticsPeriodMs)
        return;
    g_TextureBankStats.m_LastUpdateTime = now;
    g_TextureBankStats.m_LowCount = g_TextureBankStats.m_HighCount = 0;
    g_TextureBankStats.m_TotalBytes = 0.0;
    for (TextureBankEntry& entry : m_Entries)
    {
        if (!entry.m_Used)
            continue;
        // The sizes are cached in the entries; GetMemoryUsed and the debug display read these
        // cached numbers, so they can lag by up to a period.
        GetTextureSize(entry.m_pLowTexture, &entry.m_LowWidth, &entry.m_LowHeight, &entry.m_LowBytes);
        GetTextureSize(entry.m_pHighTexture, &entry.m_HighWidth, &entry.m_HighHeight, &entry.m_HighBytes);
        g_TextureBankStats.m_LowCount += entry.m_pLowTexture ? 1 : 0;
        g_TextureBankStats.m_HighCount += entry.m_pHighTexture ? 1 : 0;
        g_TextureBankStats.m_TotalBytes += static_cast<double>(entry.m_LowBytes) + entry.m_HighBytes;
    }
    if (gv_debug_texture_cache >= 5.0f)
        g_Console.Printf("Texture Bank Update: %d textures [ %d high ] [ %0.1f MB Total Memory Used! ]",
                                  g_TextureBankStats.m_LowCount + g_TextureBankStats.m_HighCount,
                                  g_TextureBankStats.m_HighCount, g_TextureBankStats.m_TotalBytes / 1048576.0);
}

// ---------------------------------------------------------------------------
// The loader thread

bool CTextureBank::StartLoaderThread(int32_t index)
{
    // A value other than 1 means a load is running, so there is nothing to start.
    if (g_TextureLoaderIdle.load(std::memory_order_acquire) != 1)
        return false;
    // m_LoaderThread must not be joinable when StartStdThread assigns a new thread to it, because
    // that assignment would call std::terminate.
    WaitForLoader();   // the last loader has finished; reap its thread
    const TextureBankEntry& entry = m_Entries[index];
    TextureLoadRequest& request = m_LoadRequest;
    FormatPath(request.m_Path, sizeof(request.m_Path), entry.m_LoadedLevel, entry.m_Name);
    request.m_pIdleFlag = &g_TextureLoaderIdle;
    request.m_EntryIndex = index;
    request.m_Level = entry.m_LoadedLevel;
    // The generation is captured so that a ReleaseAll or Reset during the load makes its result
    // stale.
    request.m_Generation = m_Generation;
    request.m_DataSize = 0;
    request.m_HasResult = false;
    request.m_Image = d3dx::DecodedImage();
    // The flag is cleared before the thread starts. Clearing it afterwards could overwrite the 1
    // stored by a thread that has already finished, and the bank would then wait forever.
    g_TextureLoaderIdle.store(0, std::memory_order_release);
    if (!g_StartTextureLoader(&request))
    {
        // Without a loader the entry tries again after the delay.
        g_Console.Printf("ERORR STARTING THREAD %d!!!", 0);
        g_TextureLoaderIdle.store(1, std::memory_order_release);
    }
    return false;
}

namespace
{
    bool StartStdThread(TextureLoadRequest* request)
    {
        try
        {
            // The std::thread constructor throws std::system_error when no thread can be started.
            g_TextureBank.m_LoaderThread = std::thread(TextureLoaderThreadProc, request);
            return true;
        }
        catch (const std::system_error&)
        {
            return false;
        }
    }
}

int32_t ReadFileToMemory(const char* path, uint8_t** ppData, int32_t* pSize)
{
    *ppData = nullptr;
    *pSize = 0;
    // The loader thread reads here too, so the refusal is not logged; the
    // caller reports a texture it could not read.
    std::vector<uint8_t> bytes;
    // Failure, an oversize file or an empty file all give 0 with a null buffer.
    sys::RegularFile status = sys::ReadRegularFile(path, d3dx::kMaxImageFileBytes, &bytes);
    if (status != sys::RegularFile::Ok || bytes.empty())
        return 0;
    // The caller owns this buffer and frees it with delete[].
    uint8_t* data = new uint8_t[bytes.size()];
    memcpy(data, bytes.data(), bytes.size());
    *ppData = data;
    *pSize = static_cast<int32_t>(bytes.size());
    return 1;
}

// Runs on the loader thread: it touches the request block and DevIL (inside
// DecodeImage, under its lock) and nothing else; it never logs.
void TextureLoaderThreadProc(TextureLoadRequest* request)
{
    uint8_t* data = nullptr;
    int32_t size = 0;
    // On a failed read m_HasResult stays false, so collection installs nothing and the entry
    // retries after the delay.
    if (ReadFileToMemory(request->m_Path, &data, &size))
    {
        request->m_DataSize = size;
        d3dx::DecodeOptions options;
        options.width = options.height = options.mipLevels = D3DX_DEFAULT;
        request->m_HasResult =
            d3dx::DecodeImage(data, static_cast<size_t>(size), options, &request->m_Image) == d3dx::ImageResult::Ok;
        delete[] data;
    }
    // This store comes last with release order, so every write to the request happens before the
    // main thread's acquire load sees 1.
    request->m_pIdleFlag->store(1, std::memory_order_release);
}

// At the start of an update: a finished load becomes the entry's high
// texture when the entry still wants exactly this load, else it is dropped.
void CTextureBank::CollectLoaderResult()
{
    // 0 means the loader is still running; its result is picked up in a later frame.
    if (g_TextureLoaderIdle.load(std::memory_order_acquire) != 1)
        return;
    WaitForLoader();
    TextureLoadRequest& request = m_LoadRequest;
    if (!request.m_HasResult)
        return;
    const int32_t i = request.m_EntryIndex;
    // The result is used only if there has been no release or reset since the start, the entry is
    // still used and requested, it has no high texture yet and its level still matches.
    // UnloadHighTexture sets the level to 255, so a level-2 result is then dropped.
    const bool wanted = request.m_Generation == m_Generation && i >= 0 && i < kMaxTextureBankEntries &&
                        m_Entries[i].m_Used && m_Entries[i].m_Requested && !m_Entries[i].m_pHighTexture &&
                        m_Entries[i].m_LoadedLevel == request.m_Level;
    if (wanted)
        m_Entries[i].m_pHighTexture = CreateTextureFromImage(request.m_Image);
    DiscardLoaderResult();
}

void CTextureBank::DiscardLoaderResult()
{
    m_LoadRequest.m_HasResult = false;
    // Assigning a fresh image frees the texel memory whether or not it was used.
    m_LoadRequest.m_Image = d3dx::DecodedImage();
}

void CTextureBank::WaitForLoader()
{
    if (m_LoaderThread.joinable())
        m_LoaderThread.join();
}

// ---------------------------------------------------------------------------
// Releasing and resetting

void CTextureBank::UnloadHighTexture(int32_t index)
{
    if (index < 0 || index >= kMaxTextureBankEntries)
        return;
    TextureBankEntry& entry = m_Entries[index];
    // Clearing the level makes any result still in flight for this entry fail the match when it is
    // collected.
    entry.m_LoadedLevel = kNoLoadedLevel;
    entry.m_Owner = -1;
    ReleaseTexture(entry.m_pHighTexture);
}

// A load in flight is never touched here: the generation makes its result
// stale, and it is thrown away when collected. With the default-pool flag
// (device loss and reset) the loader is waited for first.
void CTextureBank::ReleaseAll(bool defaultPool)
{
    // The generation is bumped before anything else, so a result already in flight can no longer
    // be installed.
    ++m_Generation;
    if (defaultPool)
        WaitForLoader();
    for (TextureBankEntry& entry : m_Entries)
    {
        entry.m_Requested = false;
        ReleaseTexture(entry.m_pHighTexture);
        D3DSURFACE_DESC desc = {};
        // Only low textures in the default pool are dropped. Managed-pool low textures, from
        // GetTexture's path, are kept, because Direct3D 9 restores that pool itself.
        if (defaultPool && entry.m_pLowTexture && SUCCEEDED(entry.m_pLowTexture->GetLevelDesc(0, &desc)) &&
            desc.Pool == D3DPOOL_DEFAULT)
            ReleaseTexture(entry.m_pLowTexture);
    }
    // A finished result is discarded at once; a running load is left to be dropped at collection.
    if (g_TextureLoaderIdle.load(std::memory_order_acquire) == 1)
        DiscardLoaderResult();
    if (g_pD3DDevice)
        g_pD3DDevice->EvictManagedResources();
}

void CTextureBank::Reset()
{
    ++m_Generation;
    for (TextureBankEntry& entry : m_Entries)
    {
        ReleaseTexture(entry.m_pHighTexture);
        ReleaseTexture(entry.m_pLowTexture);
        // The last try times survive; every other field goes back to its default, including m_Used
        // false.
        const double lastHigh = entry.m_LastHighTry, lastLow = entry.m_LastLowTry;
        entry = TextureBankEntry();
        entry.m_LastHighTry = lastHigh;
        entry.m_LastLowTry = lastLow;
    }
    // Reset joins only a loader that is already idle; a running load is left to be dropped by its
    // generation.
    if (g_TextureLoaderIdle.load(std::memory_order_acquire) == 1)
    {
        WaitForLoader();
        DiscardLoaderResult();
    }
}

// ---------------------------------------------------------------------------
// Marks, renames and queries

void CTextureBank::SetEntryInterior(const char* text)
{
    bool matched = false;
    // A null text skips the loop and reports an error. The match is a substring, so "wall" marks
    // both "wall01.tga" and "stonewall.tga".
    for (int32_t i = 0; text && i < kMaxTextureBankEntries; ++i)
    {
        TextureBankEntry& entry = m_Entries[i];
        if (!entry.m_Used || !strstr(entry.m_Name, text))
            continue;
        entry.m_Interior = true;
        matched = true;
        WriteLogLine("     Setting TextureBank entry %d [%s, %s] to interior (%d)", i, text, entry.m_Name, 1);
    }
    if (!matched)
        g_Console.Printf("ERROR! Unable to set TextureBank entry interior (%s)", text ? text : "");
}

void CTextureBank::SetEntryMaterial(const char* text, int32_t materialType)
{
    bool matched = false;
    for (int32_t i = 0; text && i < kMaxTextureBankEntries; ++i)
    {
        TextureBankEntry& entry = m_Entries[i];
        // Same substring rule as SetEntryInterior: every used entry containing the text gets the
        // material.
        if (!entry.m_Used || !strstr(entry.m_Name, text))
            continue;
        entry.m_MaterialType = materialType;
        matched = true;
        WriteLogLine("     Setting TextureBank entry %d [%s, %s] to world material type %d (%s)", i, text,
                              entry.m_Name, materialType, GetSurfaceMaterialName(static_cast<unsigned>(materialType)));
    }
    if (!matched)
        g_Console.Printf("ERROR! Unable to set TextureBank entry material (%s)", text ? text : "");
}

// The team skins: the first colour map of each listed entity model is
// renamed, and loads under its new name at the next update.
void CTextureBank::SetTeamSkins()
{
    for (const TeamSkin& skin : kTeamSkins)
    {
        CD3DSkinnedMesh* mesh = pEntityModels[skin.m_Description][1];
        if (!mesh)
            continue;
        // The message is printed even for an out-of-range index, which is then skipped.
        const int32_t index = mesh->m_TextureIds[0][0];
        g_Console.Printf(skin.m_Message, index);
        if (index < 0 || index >= kMaxTextureBankEntries)
            continue;
        TextureBankEntry& entry = m_Entries[index];
        // With the try times at 0, the next Update loads the low texture under the new name at
        // once; the high texture waits for a full lookup.
        entry.m_LastHighTry = entry.m_LastLowTry = 0.0;
        ReleaseTexture(entry.m_pHighTexture);
        ReleaseTexture(entry.m_pLowTexture);
        snprintf(entry.m_Name, sizeof(entry.m_Name), "%s", skin.m_Name);
    }
}

int32_t CTextureBank::CountLoadedTextures()
{
    int32_t count = 0;
    for (const TextureBankEntry& entry : m_Entries)
    {
        if (entry.m_Used)
            count += (entry.m_pHighTexture ? 1 : 0) + (entry.m_pLowTexture ? 1 : 0);
    }
    return count;
}

int32_t CTextureBank::GetMemoryUsed()
{
    int64_t bytes = 0;
    for (const TextureBankEntry& entry : m_Entries)
    {
        if (entry.m_Used)
            bytes += static_cast<int64_t>(entry.m_HighBytes) + entry.m_LowBytes;
    }
    // The sum is kept in 64 bits and clamped at INT32_MAX, so many large entries cannot wrap the
    // result.
    return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}

void CTextureBank::GetTextureSize(IDirect3DTexture9* pTexture, float* pWidth, float* pHeight, int32_t* pBytes)
{
    *pWidth = *pHeight = 0.0f;
    *pBytes = 0;
    D3DSURFACE_DESC desc = {};
    if (!pTexture || FAILED(pTexture->GetLevelDesc(0, &desc)))
        return;
    *pWidth = static_cast<float>(desc.Width);
    *pHeight = static_cast<float>(desc.Height);
    *pBytes = static_cast<int32_t>(desc.Width * desc.Height * 4);
}

bool CTextureBank::IsStreamingEnabled(int32_t index)
{
    // Out of range counts as streaming but, in IsInterior, as not interior.
    if (index < 0 || index >= kMaxTextureBankEntries)
        return true;
    return m_Entries[index].m_Streaming;
}

bool CTextureBank::IsInterior(int32_t index)
{
    if (index < 0 || index >= kMaxTextureBankEntries)
        return false;
    return m_Entries[index].m_Used && m_Entries[index].m_Interior;
}

void CTextureBank::DrawDebugInfo()
{
    CD3DFont* font = g_GUIServices.m_pfnTextFont();
    // The overlay shows from level 1; GatherStatistics prints to the console only from level 5.
    if (gv_debug_texture_cache < 1.0f || !font)
        return;
    char line[256];
    snprintf(line, sizeof(line), "Texture Bank Update: %d textures [ %d high ] [ %0.1f MB Total Memory Used! ]",
             g_TextureBankStats.m_LowCount + g_TextureBankStats.m_HighCount, g_TextureBankStats.m_HighCount,
             g_TextureBankStats.m_TotalBytes / 1048576.0);
    font->DrawText(10.0f, 10.0f, 0xFA6464E6u, line);
}

bool CTextureBank::LoadDefaultTexture()
{
    ReleaseDefaultTexture();
    if (!g_pEngineCore->m_Package.LoadTexture(kTextureBankDefaultTexture, &m_pDefaultTexture, D3DX_DEFAULT,
                                        D3DPOOL_MANAGED, 0))
    {
        g_Console.Printf("CTextureBank::[ERROR - unable to load the default texture '%s']",
                                  kTextureBankDefaultTexture);
        // On failure the pointer is null, so GetTexture's fallback also returns null.
        m_pDefaultTexture = nullptr;
        return false;
    }
    return true;
}

void CTextureBank::ReleaseDefaultTexture()
{
    ReleaseTexture(m_pDefaultTexture);
}
