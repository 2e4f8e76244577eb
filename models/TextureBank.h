// models/TextureBank.h
//
// The texture bank keeps every streamed texture of the world: entity and
// character skins, robot parts, buildings, fences, foliage and roads. A
// texture is registered once by name (CGameEngine::AddTextureBankEntry) and
// gets a bank index; drawing code asks for the texture of an index every
// frame (GetTexture). Each entry has two levels of detail from the five
// level-of-detail folders "data\textures\LOD1".."LOD5" (1 finest): the low
// level is loaded as soon as possible and kept; the high level is loaded only
// while someone asks for the entry, at most one new load per frame, on the
// loader thread when allowed, and dropped again after a while unused. An entry
// with nothing to show gives the default texture ("data\textures\Reference.bmp").
//
// The bank lives inside the engine object and is updated once per frame, after
// the view matrices; it does nothing while the device is lost. A device loss
// or reset drops every high texture and the low textures in the default pool
// (ReleaseAll); entering the game and the teardown empty every entry (Reset).
//
// Threads: only the main thread reads or writes entries. The loader thread
// touches only the request block and the device; it hands its result back
// through the idle flag, which it sets last with release order and the main
// thread reads with acquire order before it collects the result. At most one
// load is in flight; there is no queue and no lock.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <atomic>
#include <cstdint>

const int     kMaxTextureBankEntries = 4096;
const int     kTextureBankNameLength = 128;
const uint8_t kNoLoadedLevel = 255;
const int     kDefaultMaterialType = 5;   // "Concrete"

const char kTextureBankPathFormat[] = "data\\textures\\LOD%d\\%s";   // level, name
const char kTextureBankFreeName[] = "NO_TEXTURE_NAME";

struct TextureBankEntry
{
    bool               m_Used = false;
    char               m_Name[kTextureBankNameLength] = "NO_TEXTURE_NAME";   // relative to a level folder
    bool               m_Requested = false;       // a full lookup asked since the high texture went
    double             m_LastUseTime = 0.0;       // ms, last full lookup
    int32_t            m_Owner = -1;              // entity slot that last asked, -1 none
    bool               m_InPlayerVehicle = false; // the owner is the player's vehicle
    IDirect3DTexture9* m_pHighTexture = nullptr;
    float              m_HighWidth = 0.0f;
    float              m_HighHeight = 0.0f;
    int8_t             m_HighLevel = 5;           // folder asked for at registration
    uint8_t            m_LoadedLevel = kNoLoadedLevel;   // folder of the high texture loaded or loading
    double             m_LastHighTry = 0.0;       // ms, last high load start
    int32_t            m_HighBytes = 0;
    IDirect3DTexture9* m_pLowTexture = nullptr;
    float              m_LowWidth = 0.0f;
    float              m_LowHeight = 0.0f;
    int8_t             m_LowLevel = 5;
    double             m_LastLowTry = 0.0;        // ms, last low load attempt
    int32_t            m_LowBytes = 0;
    float              m_Params[2] = { 4.0f, 0.5f };   // kept, not used by the bank
    bool               m_Interior = false;
    bool               m_Streaming = true;        // false for exit signs and gang HQ lamps
    int32_t            m_MaterialType = kDefaultMaterialType;   // world surface material
};

// Names holding one of these texts do not stream (their entries keep
// m_Streaming clear); the test is case-sensitive.
const int kNumNonStreamingNames = 4;
extern const char* const kNonStreamingNames[kNumNonStreamingNames];

// The entity skins that SetTeamSkins renames, in this order.
struct TeamSkin
{
    int32_t     m_Description;   // entity description index
    const char* m_Message;       // printed with the bank index
    const char* m_Name;          // the entry's new name
};

const int kNumTeamSkins = 7;
extern const TeamSkin kTeamSkins[kNumTeamSkins];

class CTextureBank
{
public:
    int32_t            FindEntry(const char* name);   // case-sensitive; -1 when absent
    IDirect3DTexture9* GetTexture(int32_t index, int32_t owner, bool lowOnly, int32_t tag);
    void               Update();                      // once per frame, main thread
    void               UnloadHighTexture(int32_t index);
    void               ReleaseAll(bool defaultPool);
    void               Reset();
    void               SetEntryInterior(const char* text);
    void               SetEntryMaterial(const char* text, int32_t materialType);
    void               SetTeamSkins();
    int32_t            CountLoadedTextures();
    int32_t            GetMemoryUsed();
    static void        GetTextureSize(IDirect3DTexture9* pTexture, float* pWidth,
                                      float* pHeight, int32_t* pBytes);
    bool               IsStreamingEnabled(int32_t index);
    bool               IsInterior(int32_t index);
    void               DrawDebugInfo();

    TextureBankEntry m_Entries[kMaxTextureBankEntries];
};

// The loader's one request block. The main thread fills it before it starts
// the loader; the loader writes the result slot.
struct TextureLoadRequest
{
    static const int kMaxPathLength = 1024;

    char                  m_Path[kMaxPathLength];
    std::atomic<int32_t>* m_pIdleFlag;
    uint8_t*              m_pFileData;
    int32_t               m_EntryIndex;
    uint8_t               m_Level;       // the entry's m_LoadedLevel at the start
    int32_t               m_DataSize;
    IDirect3DTexture9*    m_pResult;     // the texture the loader created
};

extern TextureLoadRequest   g_TextureLoadRequest;
extern std::atomic<int32_t> g_TextureLoaderIdle;   // 1 when no load runs, 0 while one runs

// Gathered by the update at most once a second.
struct TextureBankStats
{
    int32_t m_LowCount;
    int32_t m_HighCount;
    double  m_TotalBytes;
    double  m_LastUpdateTime;   // ms; 0 at start
};

extern TextureBankStats g_TextureBankStats;
