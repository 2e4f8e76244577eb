// engine/XAudio.h
//
// The sound engine. CXAudio, a member of the engine object, plays every sound
// of the game through the XACT-shaped sound layer with 3D positioning: one
// audio engine, a sound bank, an in-memory wave bank for effects, two
// streaming wave banks (music and voice-overs), an eleven-entry music
// playlist, thirteen looping cues that follow the camera and nearby
// vehicles, and fire-and-forget cues, flat ("2D") or placed in the world
// ("3D"). Every subsystem plays sounds by cue name through PlayCue and
// Play3DCue; the game's own players below are thin choices of cue names.
//
// Files, all under "data\audio\": "GameAudio.xgs" (global settings),
// "GameAudio.xwb" (the effects bank, mapped into memory), "GameAudio_Music.xwb"
// and "GameAudio_Voiceovers.xwb" (streamed), "GameAudio.xsb" (the sound bank)
// and "MusicPlaylist.txt" (the cue names of the 11 playlist entries, one a
// line).
//
// Lifetime: constructed with the engine, initialised once at start-up, the
// looping cues started when the game is entered, updated every frame, shut
// down at program end. When start-up fails m_Initialized stays false: every
// play operation then does nothing and Update returns at once.
//
// The sound layer (platform/audio) reads these as XML of its own: the global
// settings name the categories and variables, each wave bank lists its WAV
// files, the sound bank lists the cues. Loudness over distance is each cue's
// curve over "Distance" (default: linear to silence at 1200 units); the 3D
// matrix only pans.
//
// No audio device is not fatal: start-up logs it once and the game runs
// silent, every call after that doing nothing.
//
// Threads: the sound layer calls OnNotification on a thread of its own. The
// callback and the main thread share the music and bank flags and the cue
// slots under m_Lock, the only lock in the game's own code. OnNotification,
// Play3DCue (filling a slot), StopMusic (its flag) and Update (reading and
// clearing the flags, sweeping finished slots) take it; no other lock is
// held while it is held, and no sound-layer call is made under it. The cue
// slots are a fixed table, so the callback never sees one move. The
// callback never logs.
#pragma once

#include "platform/audio/X3DAudio.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

// The objects of the sound layer, held by pointer only.
class IXACT3Engine;
class IXACT3SoundBank;
class IXACT3WaveBank;
class IXACT3Cue;
struct XACT_NOTIFICATION;

class CXAudio
{
public:
    static const int kPlaylistLength = 11;
    static constexpr int kRandomTrackRange = 9;   // random tracks come from entries 0..8
    static const int kPlaylistNameLength = 128;
    static constexpr int kMatrixCoefficientCount = 16;
    static const int kDeviceNameLength = 256;
    static const int kMaxCueSlots = 128;      // live 3D cues; the layer allows no more voices
    static constexpr float kMaxCueDistance = 1200.0f;

    // The sound categories whose volumes the update sets.
    enum SoundCategory
    {
        kCategoryDefault, kCategoryMusic, kCategoryRain, kCategoryVoiceovers, kCategoryFootsteps,
        kCategoryBackground, kCategoryUnderwater, kCategoryInteriorAmbient, kCategoryTireSkidDirt,
        kCategoryTireSkidConcrete,
        kCategoryCount
    };
    static constexpr const char* kCategoryNames[kCategoryCount] = {
        "Default", "Music", "Rain", "Voiceovers", "Footsteps", "Background", "Underwater",
        "InteriorAmbient", "TireSkidDirt", "TireSkidConcrete",
    };

    // The looping cues, in the order they are started when the game is entered.
    enum LoopCue
    {
        kLoopBackgroundAmbient, kLoopRain, kLoopHumveeEngine, kLoopHelicopter, kLoopUnderwater,
        kLoopBackgroundInterior, kLoopCargoTruckEngine, kLoopConcreteSkid, kLoopDirtSkid,
        kLoopVehicleHorn, kLoopDuneBuggyEngine, kLoopElevatedTrain, kLoopPoliceSiren,
        kLoopCueCount
    };
    static constexpr const char* kLoopCueNames[kLoopCueCount] = {
        "BackgroundAmbient", "Rain_Loop", "Humvee_Engine", "Helicopter_Loop", "Underwater_Loop",
        "BackgroundInterior", "CargoTruckEngine", "Concrete_Skid_Loop", "Dirt_Skid_Loop",
        "Vehicle_Horn_Loop", "DuneBuggyEngine_Loop", "ElevatedTrain_Loop", "Vehicle_Police_Siren_Loop",
    };

    // One fire-and-forget 3D cue: the slot is free again once its cue stops.
    struct CueSlot
    {
        bool       active;
        IXACT3Cue* pCue;
        float      x, y, z;
    };

    // What the volume rules read from the rest of the game, gathered once.
    struct SoundView
    {
        double sfxVolume, musicVolume, voiceVolume;   // the settings record
        bool   menu;                                  // the GUI's menu flag
        bool   editor;                                // the world editor is active
        bool   windowActive;
        bool   roundOver;
        bool   muffled;                               // the camera is under water
        bool   insideBuilding;
        bool   musicDuringGame;                       // gv_music_during_game above 0
        float  rain;                                  // the weather's rain factor
        double msSinceWorldStart;
    };

    CXAudio();
    ~CXAudio();   // releases the layer quietly when Shutdown was never called

    HRESULT Initialize();            // 0 on success
    void    StartLoopingCues();      // when the game is entered, after the sound bank is loaded
    void    Update();                // once per frame while the game runs
    void    Shutdown();

    HRESULT PlayCue(const char* name);                                  // 1 when skipped
    HRESULT Play3DCue(const char* name, const D3DXVECTOR3* position);   // 1 when skipped, 0 for an unknown cue

    void PlayMusicTrack(int entry);
    void PlayRandomMusicTrack(int stopCurrent);   // stops the current track first when 1
    void StopMusic();

    // The game's own players.
    void PlayVoiceOver(int kind);
    void PlayPoliceDemand(const D3DXVECTOR3* position);
    void PlayPoliceChatter(int kind);
    void PlayCivilianReaction(int kind, const D3DXVECTOR3* position);
    void PlayEnterVehicleCue(int entityType);
    void PlayBulletImpact(int surface, const D3DXVECTOR3* position);
    void PlayFootstep(int surface, const D3DXVECTOR3* position, float speed);
    void PlayHitSound(int entityType, const D3DXVECTOR3* position, float strength);

    // One category's volume, set directly.
    void SetVoiceoverVolume(float volume);
    void SetDefaultVolume(float volume);
    void SetMusicVolume(float volume);

    HRESULT     GetErrorText(const char* context, HRESULT result);   // prints a known error; returns result
    static void OnNotification(const XACT_NOTIFICATION* notification);   // the sound layer's thread

    // The volume rules: the first eight categories from the view (the two
    // skid categories are left as they are).
    static void ComputeCategoryVolumes(const SoundView& view, float volumes[kCategoryCount]);
    // The listener from the view matrix the view step built (row vectors,
    // world to view): at the eye, facing the way the view looks, its top the
    // view's up. The axes are the rotation's own, so they are orthonormal.
    static void ComputeListener(const D3DXMATRIX& view, X3DAUDIO_LISTENER* listener);
    // The cue names of the game's players; null for nothing.
    static const char* EnterVehicleCueName(int entityType);
    static const char* BulletImpactCueName(int surface);
    static const char* FootstepCueName(int surface, float speed);
    static const char* HitSoundCueName(int entityType);

    std::mutex m_Lock;               // always present; guards the flags below and m_Cues
    bool       m_Initialized;
    bool       m_3DUpdates;
    bool       m_MusicBankPrepared;  // the five flags shared with the notification thread
    bool       m_VoiceBankPrepared;
    bool       m_MusicTrackEnded;
    bool       m_MusicStopped;
    bool       m_MusicReady;
    uint16_t   m_PlaylistCues[kPlaylistLength];    // sound-bank cue index of each entry
    int32_t    m_PlaylistCount;                    // entries read from the playlist file
    uint16_t   m_CategoryIndices[kCategoryCount];
    float      m_CategoryVolumes[kCategoryCount];
    int32_t    m_OutputChannels;
    int32_t    m_MusicEntry;                        // -1 until a track plays
    IXACT3WaveBank*  m_pInMemoryWaveBank;
    IXACT3WaveBank*  m_pMusicWaveBank;
    IXACT3WaveBank*  m_pVoiceWaveBank;
    IXACT3SoundBank* m_pSoundBank;
    IXACT3Engine*    m_pEngine;
    X3DAUDIO_HANDLE  m_X3DInstance;
    IXACT3Cue* m_MusicCue;
    IXACT3Cue* m_LoopCues[kLoopCueCount];
    std::vector<uint8_t> m_MappedWaveBank;   // the effects bank's image, kept until shutdown
    std::vector<uint8_t> m_SoundBankImage;   // the sound bank's file, freed once, at shutdown
    FILE*      m_hMusicStreamFile;   // the two streaming banks' open files
    FILE*      m_hVoiceStreamFile;
    int32_t    m_UpdateParity;       // 0 or 1: 3D positions every other frame
    X3DAUDIO_DSP_SETTINGS m_DspSettings;   // 2 source channels over m_MatrixCoefficients
    float      m_MatrixCoefficients[kMatrixCoefficientCount];
    X3DAUDIO_LISTENER m_Listener;
    X3DAUDIO_EMITTER  m_Emitter;
    CueSlot    m_Cues[kMaxCueSlots]; // under m_Lock; never moves
    char       m_PlaylistNames[kPlaylistLength][kPlaylistNameLength];
    double     m_LastVolumeUpdate;   // ms
    int32_t    m_FootstepsThisFrame;
    int32_t    m_ImpactsThisFrame;
    char       m_DeviceName[kDeviceNameLength];
    // The minimum intervals of the game's players, engine ms.
    double     m_LastPoliceDemand;
    double     m_LastPoliceChatter;
    double     m_LastCivilianReaction;
    double     m_LastHitSound;

private:
    HRESULT CreateRuntime();
    void    EnumerateRenderers(int* defaultIndex);
    HRESULT Setup3D();
    HRESULT LoadWaveBanks();
    HRESULT LoadSoundBank();
    HRESULT LoadPlaylist();
    void    RegisterNotifications();
    void    ReleaseSound();
    void    UpdateCategoryVolumes(const SoundView& view);
    void    SetCategoryVolume(int category, float volume);
    void    UpdateMusicFlags();
    void    UpdateLoopCues(bool hidden);
    void    SweepFinishedSlots();
    void    Apply3DSettings(IXACT3Cue* cue, const D3DXVECTOR3& position);
    SoundView GatherSoundView() const;
    bool    WithinListener(const D3DXVECTOR3* position, float range) const;
};

// What the sound engine reads of the world above it, gathered once a frame.
struct SoundWorldView
{
    bool  editor;           // the world editor is active
    bool  muffled;          // the camera is under water
    bool  insideBuilding;   // the eye is in an interior
    float rain;             // the weather's rain factor
};

// The nearest living entity that makes one of the following loops' sounds.
struct LoopSoundSource
{
    D3DXVECTOR3 position;
    float       engineRPM;
    float       auxAngle;        // a helicopter's rotor
    float       skidIntensity;
};

// Filled by the program with the world's answers (kGameSoundServices); tests
// assign their own and put the game's back.
struct SoundServices
{
    void (*m_pfnGatherWorldView)(SoundWorldView* view);
    bool (*m_pfnFindLoopSource)(int loop, LoopSoundSource* source);   // false: nothing makes it
};

extern SoundServices       g_SoundServices;
extern const SoundServices kGameSoundServices;
