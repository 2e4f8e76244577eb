// models/TextureBank.h
//
// The texture bank keeps every streamed texture of the world: entity and
// character skins, robot parts, buildings, fences, foliage and roads. A
// texture is registered once by name (CTextureBank::AddEntry) and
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
// Threads: only the main thread reads or writes entries and only the main
// thread touches the device. The loader thread reads one file and decodes it
// into texels (d3dx::DecodeImage, which takes the DevIL lock) into the request
// block; it hands the block back through the idle flag, which it sets last
// with release order and the main thread reads with acquire order before it
// reads the block. The main thread then creates the texture and uploads the
// texels. At most one load is in flight; there is no queue and no lock.
//
// A release or reset never races a running load: each bumps the bank's
// generation, and a result decoded for an older generation is thrown away
// when it is collected; the main thread never writes the block while the
// loader runs. A device reset (ReleaseAll with the default-pool flag) and the
// bank's destruction also wait for the loader to finish. A thread that cannot
// be started leaves the loader idle, so the entry simply tries again later.
//
// Outside input is checked where it enters: indices below 0 or above 4095
// give the default texture; a name that does not fit the 128-character name
// field is refused at registration.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include "platform/d3d9/ImageFile.h"

#include <atomic>
#include <cstdint>
#include <thread>

const int     kMaxTextureBankEntries = 4096;
const int     kTextureBankNameLength = 128;
const uint8_t kNoLoadedLevel = 255;
const int     kDefaultMaterialType = 5;   // "Concrete"

const char kTextureBankPathFormat[] = "data\\textures\\LOD%d\\%s";   // level, name
const char kTextureBankFreeName[] = "NO_TEXTURE_NAME";
const char kTextureBankDefaultTexture[] = "data\\textures\\Reference.bmp";

struct TextureBankEntry
{
    bool               m_Used = false;
    char               m_Name[kTextureBankNameLength] = "NO_TEXTURE_NAME";   // relative to a level folder
    bool               m_Requested = false;       // a full lookup asked since the high texture went
    double             m_LastUseTime = 0.0;       // ms, last full lookup
    int32_t            m_Owner = -1;              // owner slot that last asked (models/ModelOwner.h), -1 none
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

// The loader's one request block. The main thread fills it before it starts
// the loader and reads it again only once the loader is idle; the loader
// writes the decoded texels into it.
struct TextureLoadRequest
{
    static const int kMaxPathLength = 1024;

    char                  m_Path[kMaxPathLength] = {};
    std::atomic<int32_t>* m_pIdleFlag = nullptr;
    int32_t               m_EntryIndex = -1;
    uint8_t               m_Level = kNoLoadedLevel;   // the entry's m_LoadedLevel at the start
    uint32_t              m_Generation = 0;           // the bank's generation at the start
    int32_t               m_DataSize = 0;             // bytes of the file read
    bool                  m_HasResult = false;        // texels decoded and waiting
    d3dx::DecodedImage    m_Image;                    // the result, largest level first
};

// Starts the loader on a request; false when no thread could be started.
// Tests put a starter of their own in its place.
typedef bool (*TextureLoaderStarter)(TextureLoadRequest* request);
extern TextureLoaderStarter g_StartTextureLoader;

// The loader's body: reads the request's file (loose files only) and decodes it.
void TextureLoaderThreadProc(TextureLoadRequest* request);

// Reads a whole loose file into a new buffer (delete[] by the caller); 1 when
// read, 0 when it cannot be opened or read.
int32_t ReadFileToMemory(const char* path, uint8_t** ppData, int32_t* pSize);

class CTextureBank
{
public:
    ~CTextureBank();

    int32_t            AddEntry(const char* name, int32_t highLevel, int32_t lowLevel, float p0, float p1);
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
    bool               StartLoaderThread(int32_t index);   // always false, as callers expect
    void               WaitForLoader();                    // returns once no load runs

    // The texture shown when an entry has nothing: "data\textures\Reference.bmp".
    bool               LoadDefaultTexture();
    void               ReleaseDefaultTexture();

    TextureBankEntry   m_Entries[kMaxTextureBankEntries];
    IDirect3DTexture9* m_pDefaultTexture = nullptr;
    TextureLoadRequest m_LoadRequest;
    uint32_t           m_Generation = 0;    // bumped by every release and reset
    std::thread        m_LoaderThread;

private:
    bool               ValidIndex(int32_t index, int32_t tag);
    void               CollectLoaderResult();
    void               UpdateEntry(int32_t index, double now, int32_t* highStarts);
    void               UpdatePlayerVehicle(TextureBankEntry& entry);
    int32_t            ChooseHighLevel(const TextureBankEntry& entry);
    void               StartHighLoad(int32_t index, double now);
    void               DropUnusedHigh(TextureBankEntry& entry, double now);
    void               GatherStatistics(double now);
    void               DiscardLoaderResult();
};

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

// The texture bank, a member of the engine object (program/Globals.cpp).
extern CTextureBank g_TextureBank;
