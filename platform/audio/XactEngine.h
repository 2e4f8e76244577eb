// platform/audio/XactEngine.h
//
// The sound layer: a cue-based audio engine over OpenAL Soft.
//
// - IXACT3Engine: one per program. It lists the output devices
//   (AudioDevice.h), opens one at Initialize, owns the categories (each with a
//   volume), the global and per-cue variables named by the global-settings
//   file, the banks and every live cue, and runs the layer's own thread.
// - IXACT3WaveBank: a named list of PCM WAV files. An in-memory bank loads
//   every wave at creation; a streaming bank (music, voice-overs) opens each
//   wave when a cue plays it and feeds it in blocks from the layer's thread.
// - IXACT3SoundBank: the cues by name and index (SoundManifest.h).
// - IXACT3Cue: one playing instance of a cue, with its own variables; its
//   gain is the cue volume x its category's volume x its volume curves, its
//   pitch the cue pitch x "DopplerPitchScalar" x its pitch curves. The output
//   matrix only pans (X3DAudio.h).
//
// Every cue owns one OpenAL source, relative to a listener that never moves;
// the context's distance model is off, so loudness is the cues' own.
//
// The layer's thread wakes every few milliseconds: it refills streams,
// notices cues that have stopped, frees the cues played without a handle
// once they stop, and delivers the registered notifications through the one
// callback, never while holding the layer's lock. A cue destroyed while
// playing, and a sound bank destroyed, also notify. A wave bank's
// "prepared" notification is sent once the bank is ready and the
// notification is registered, whichever comes last.
//
// Threads: every method is for the main thread except those the callback
// may call (none: the callback must not call back into the layer).
#pragma once

#include "platform/audio/SoundManifest.h"
#include "platform/audio/WaveFile.h"
#include "platform/audio/XactTypes.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

// Creates an engine that is not yet initialised (never fails for want of a device).
HRESULT XACT3CreateEngine(uint32_t flags, IXACT3Engine** engine);

class IXACT3Engine
{
public:
    static constexpr size_t   kMaxVoices = 128;   // live cues, each one OpenAL source
    static constexpr size_t   kMaxBanks = 8;
    static constexpr uint32_t kServiceIntervalMs = 4;

    IXACT3Engine();
    ~IXACT3Engine();
    IXACT3Engine(const IXACT3Engine&) = delete;
    IXACT3Engine& operator=(const IXACT3Engine&) = delete;

    HRESULT GetRendererCount(uint16_t* count);
    HRESULT GetRendererDetails(uint16_t index, XACT_RENDERER_DETAILS* details);
    HRESULT Initialize(const XACT_RUNTIME_PARAMETERS* parameters);
    HRESULT ShutDown();
    HRESULT DoWork();
    void    Release();   // shuts down and deletes the engine

    HRESULT           GetFinalMixFormat(XACT_MIX_FORMAT* format);
    XACTCATEGORY      GetCategory(const char* name);
    HRESULT           SetVolume(XACTCATEGORY category, XACTVOLUME volume);
    XACTVARIABLEINDEX GetGlobalVariableIndex(const char* name);
    HRESULT           GetGlobalVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE* value);
    HRESULT           SetGlobalVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE value);

    HRESULT CreateInMemoryWaveBank(const void* buffer, uint32_t size, uint32_t flags, IXACT3WaveBank** bank);
    HRESULT CreateStreamingWaveBank(const XACT_STREAMING_PARAMETERS* parameters, IXACT3WaveBank** bank);
    HRESULT CreateSoundBank(const void* buffer, uint32_t size, uint32_t flags, IXACT3SoundBank** bank);
    HRESULT RegisterNotification(const XACT_NOTIFICATION_DESCRIPTION* description);

private:
    friend class IXACT3Cue;
    friend class IXACT3SoundBank;
    friend class IXACT3WaveBank;

    struct Category
    {
        std::string name;
        float       volume;
    };

    bool    LoadGlobalSettings(const uint8_t* buffer, uint32_t size);
    void    ThreadMain();
    void    ServiceCues();                        // under m_Mutex
    void    QueuePreparedBanks();                 // under m_Mutex
    void    Notify(XACT_NOTIFICATION notification);   // under m_Mutex
    bool    IsRegistered(XACTNOTIFICATIONTYPE type) const { return m_Registered[type]; }
    HRESULT AddWaveBank(IXACT3WaveBank* bank, IXACT3WaveBank** out);
    void    ForgetCue(IXACT3Cue* cue);            // under m_Mutex
    void    ReleaseAll();
    IXACT3WaveBank*   FindWaveBank(const std::string& name);   // under m_Mutex
    XACTVARIABLEINDEX FindCueVariable(const std::string& name) const;
    float             CategoryVolume(XACTCATEGORY category) const;

    std::mutex                     m_Mutex;   // the layer's lock: all state below
    std::condition_variable        m_Wake;
    std::thread                    m_Thread;
    bool                           m_Quit = false;
    bool                           m_Initialized = false;
    ALCdevice*                     m_Device = nullptr;
    ALCcontext*                    m_Context = nullptr;
    XACT_NOTIFICATION_CALLBACK     m_Callback = nullptr;
    bool                           m_Registered[XACTNOTIFICATIONTYPE_COUNT] = {};
    void*                          m_Contexts[XACTNOTIFICATIONTYPE_COUNT] = {};
    std::vector<XACT_NOTIFICATION> m_Pending;
    std::vector<Category>          m_Categories;
    std::vector<audio::VariableDesc> m_GlobalVariables;
    std::vector<audio::VariableDesc> m_CueVariables;   // the first three are built in
    std::vector<IXACT3WaveBank*>   m_WaveBanks;
    std::vector<IXACT3SoundBank*>  m_SoundBanks;
    std::vector<IXACT3Cue*>        m_Cues;
    std::minstd_rand               m_Random;
};

class IXACT3WaveBank
{
public:
    HRESULT Destroy();
    bool    IsPrepared() const { return m_Prepared; }

private:
    friend class IXACT3Engine;
    friend class IXACT3SoundBank;
    friend class IXACT3Cue;

    struct Wave
    {
        std::string name;
        std::string file;
        uint32_t    buffer = 0;   // in-memory banks: the OpenAL buffer
    };

    IXACT3WaveBank(IXACT3Engine* engine, const audio::WaveBankDesc& description);
    ~IXACT3WaveBank();
    bool        LoadWaves();   // in-memory banks
    bool        CheckWaves();  // streaming banks
    const Wave* FindWave(const std::string& name) const;

    IXACT3Engine*     m_Engine;
    std::string       m_Name;
    bool              m_Streaming;
    bool              m_Prepared = false;
    bool              m_PreparedSent = false;
    std::vector<Wave> m_Waves;
};

class IXACT3SoundBank
{
public:
    XACTINDEX GetCueIndex(const char* name);   // XACTINDEX_INVALID when unknown
    HRESULT   Prepare(XACTINDEX cueIndex, uint32_t flags, int32_t timeOffset, IXACT3Cue** cue);
    HRESULT   Play(XACTINDEX cueIndex, uint32_t flags, int32_t timeOffset, IXACT3Cue** cue);   // cue may be null
    HRESULT   Destroy();

private:
    friend class IXACT3Engine;
    friend class IXACT3Cue;

    IXACT3SoundBank(IXACT3Engine* engine, audio::SoundBankDesc description);
    HRESULT PrepareLocked(XACTINDEX cueIndex, IXACT3Cue** cue);   // under the engine's lock

    IXACT3Engine*        m_Engine;
    audio::SoundBankDesc m_Description;
};

class IXACT3Cue
{
public:
    static constexpr int kStreamBuffers = 4;
    static constexpr int kStreamBlockBytes = 16384;

    HRESULT Play();
    HRESULT Stop(uint32_t flags);
    HRESULT Destroy();
    HRESULT GetState(uint32_t* state);
    HRESULT SetMatrixCoefficients(uint32_t srcChannels, uint32_t dstChannels, const float* coefficients);
    XACTVARIABLEINDEX GetVariableIndex(const char* name);
    HRESULT SetVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE value);
    HRESULT GetVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE* value);

    // What the layer is doing with the cue now, for tests and diagnostics.
    float     Gain();
    float     Pitch();
    XACTINDEX CueIndex() const { return m_Index; }

private:
    friend class IXACT3Engine;
    friend class IXACT3SoundBank;
    friend class IXACT3WaveBank;

    IXACT3Cue(IXACT3Engine* engine, IXACT3SoundBank* bank, XACTINDEX index);
    ~IXACT3Cue();
    HRESULT Attach(IXACT3WaveBank* waveBank, const IXACT3WaveBank::Wave* wave);   // under the lock
    void    ApplyParameters();       // under the lock
    bool    StartLocked();           // under the lock
    void    StopLocked();            // under the lock
    bool    Service();               // under the lock: false once the cue has stopped
    bool    FillStreamBuffer(uint32_t buffer);

    IXACT3Engine*          m_Engine;
    IXACT3SoundBank*       m_Bank;
    IXACT3WaveBank*        m_WaveBank = nullptr;
    XACTINDEX              m_Index;
    const audio::CueDesc*  m_Description;
    XACTCATEGORY           m_Category = 0;
    uint32_t               m_State = XACT_CUESTATE_PREPARED;
    uint32_t               m_Source = 0;
    bool                   m_AutoRelease = false;   // played without a handle: freed when it stops
    std::vector<float>     m_Variables;
    std::vector<std::pair<XACTVARIABLEINDEX, const audio::CurveDesc*>> m_Curves;
    float                  m_Gain = 1.0f;
    float                  m_Pitch = 1.0f;
    // Streaming.
    bool                   m_Streaming = false;
    bool                   m_StreamEnded = false;
    int                    m_StreamFormat = 0;
    audio::WaveReader      m_Reader;
    uint32_t               m_StreamBuffers[kStreamBuffers] = {};
};
