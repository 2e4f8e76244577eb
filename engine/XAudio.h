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
// Threads: the sound layer calls OnNotification on a thread of its own. The
// callback and the main thread share the music and bank flags and the cue
// slots under m_Lock, the only lock in the game's own code. Exactly
// OnNotification, Play3DCue (choosing and marking a slot) and Update
// (reading and clearing the flags) take it; no other lock is held while it
// is held, and no sound-layer call is made under it. The callback never logs.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <mutex>
#include <vector>

// The objects of the sound layer, held by pointer only.
struct IXACT3Engine;
struct IXACT3SoundBank;
struct IXACT3WaveBank;
struct IXACT3Cue;
struct XACT_NOTIFICATION;

class CXAudio
{
public:
    static const int kPlaylistLength = 11;
    static const int kPlaylistNameLength = 128;
    static const int kMatrixCoefficientCount = 16;
    static const int kDeviceNameLength = 256;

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

    CXAudio();

    HRESULT Initialize();            // 0 on success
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

    std::mutex m_Lock;               // always present; guards the flags below and m_Cues
    bool       m_Initialized;
    bool       m_3DUpdates;
    bool       m_MusicBankPrepared;  // the five flags shared with the notification thread
    bool       m_VoiceBankPrepared;
    bool       m_MusicTrackEnded;
    bool       m_MusicStopped;
    bool       m_MusicReady;
    uint16_t   m_PlaylistCues[kPlaylistLength];    // sound-bank cue index of each entry
    uint16_t   m_CategoryIndices[kCategoryCount];
    float      m_CategoryVolumes[kCategoryCount];
    int32_t    m_OutputChannels;
    int32_t    m_MusicEntry;                        // -1 until a track plays
    IXACT3WaveBank*  m_pInMemoryWaveBank;
    IXACT3WaveBank*  m_pMusicWaveBank;
    IXACT3WaveBank*  m_pVoiceWaveBank;
    IXACT3SoundBank* m_pSoundBank;
    IXACT3Engine*    m_pEngine;
    // TODO(sound layer): m_X3DInstance - the 3D positioning instance handle.
    IXACT3Cue* m_MusicCue;
    IXACT3Cue* m_LoopCues[kLoopCueCount];
    void*      m_pMappedWaveBank;    // the effects bank's view, mapped until shutdown
    void*      m_pSoundBankImage;    // the sound bank's file, kept for the bank's lifetime
    void*      m_hMusicStreamFile;   // the two streaming banks' open files
    void*      m_hVoiceStreamFile;
    int32_t    m_UpdateParity;       // 0 or 1: 3D positions every other frame
    // TODO(sound layer): m_DspSettings - the 3D DSP settings (2 source channels,
    // m_OutputChannels destination channels, over m_MatrixCoefficients).
    float      m_MatrixCoefficients[kMatrixCoefficientCount];
    // TODO(sound layer): m_Listener - the listener (position, front and top).
    // TODO(sound layer): m_Emitter - the emitter (2 channels, curve distance
    // scaler FLT_MIN, Doppler scaler 1).
    std::vector<CueSlot> m_Cues;     // under m_Lock
    char       m_PlaylistNames[kPlaylistLength][kPlaylistNameLength];
    double     m_LastVolumeUpdate;   // ms
    int32_t    m_FootstepsThisFrame;
    int32_t    m_ImpactsThisFrame;
    char       m_DeviceName[kDeviceNameLength];
};
