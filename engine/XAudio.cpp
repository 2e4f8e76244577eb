/*
 * Wraps the XACT3 sound runtime for the game. Initialize runs its steps in a fixed order: runtime,
 * 3D setup, the in-memory and two streaming wave banks, the sound bank, the playlist, then
 * notification registration. It stops at the first failing step, leaving ReleaseSound to undo what
 * was built. Once a frame, Update sets category volumes, acts on the music flags OnNotification
 * raises on the sound layer's thread, places the looping cues, frees finished 3D cue slots and
 * lets the runtime work. m_Lock guards only the cue slots and those flags, the state both threads
 * touch. The game-facing players pick cue names from entity types and surfaces and hold back
 * repeats by time or by frame.
 */
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DataFile.h"
#include "engine/EngineLog.h"
#include "engine/EngineTimer.h"
#include "engine/GUIServices.h"
#include "engine/EngineCore.h"
#include "engine/SoundBankFiles.h"
#include "engine/XAudio.h"
#include "platform/audio/XactEngine.h"
#include "platform/system/Paths.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Data files of the sound runtime, read by ReadSoundManifestFile, ReadWaveBankFile and
    // OpenStreamingWaveBankFile. The playlist is plain text, one cue name a line.
    const char* kGlobalSettingsFile = "data\\audio\\GameAudio.xgs";
    const char* kInMemoryWaveBankFile = "data\\audio\\GameAudio.xwb";
    const char* kMusicWaveBankFile = "data\\audio\\GameAudio_Music.xwb";
    const char* kVoiceWaveBankFile = "data\\audio\\GameAudio_Voiceovers.xwb";
    const char* kSoundBankFile = "data\\audio\\GameAudio.xsb";
    const char* kPlaylistFile = "data\\audio\\MusicPlaylist.txt";

    // Runtime parameters: the look-ahead time in ms, and the packet size given to both streaming
    // wave banks.
    const uint32_t kLookAheadMs = 250;
    const uint16_t kStreamPacketSize = 64;
    // Play3DCue treats any cue index above this as a name the sound bank lacks, and logs it
    // instead of preparing a cue.
    const XACTINDEX kLastValidCueIndex = 32000;
    const float kRadiansToDegrees = 57.2957763671875f;
    // Category volumes are recomputed at most every 50 ms. During the first 1000 ms of a world,
    // both volumes and 3D updates run every frame.
    const double kVolumeIntervalMs = 50.0;
    const double kWorldSettleMs = 1000.0;

    struct ErrorText
    {
        uint32_t    code;
        const char* text;
    };
    // Messages for the runtime's error codes. GetErrorText prints the text of a matching code and
    // prints nothing for a code not listed.
    const ErrorText kErrorTexts[] = {
        { 0x8ac70001u, "The engine is already initialized" },
        { 0x8ac70002u, "The engine has not been initialized" },
        { 0x8ac70003u, "The engine has expired (demo or pre-release version)" },
        { 0x8ac70004u, "No notification callback" },
        { 0x8ac70005u, "Notification already registered" },
        { 0x8ac70006u, " Invalid usage" },
        { 0x8ac70007u, "Invalid data" },
        { 0x8ac70008u, "Fail to play due to instance limit" },
        { 0x8ac70009u, "Global Settings not loaded" },
        { 0x8ac7000au, "Invalid variable index" },
        { 0x8ac7000bu, "Invalid category" },
        { 0x8ac7000cu, "Invalid cue index" },
        { 0x8ac7000du, "Invalid wave index" },
        { 0x8ac7000eu, "Invalid track index" },
        { 0x8ac7000fu, "Invalid sound offset or index" },
        { 0x8ac70010u, "Error reading a file" },
        { 0x8ac70011u, "Unknown event type" },
        { 0x8ac70012u, "Invalid call of method of function from callback" },
        { 0x8ac70013u, "No wavebank exists for desired operation" },
        { 0x8ac70014u, "Unable to select a variation" },
        { 0x8ac70015u, "There can be only one audition engine" },
        { 0x8ac70016u, "The wavebank is not prepared" },
        { 0x8ac70017u, "No audio device found on." },
        { 0x8ac70018u, "Invalid entry count for channel maps" },
        { 0x8ac70019u, "Time offset for seeking is beyond the wave/cue end." },
        { 0x8ac7001bu, "Friendly names are not included in the bank." },
        { 0x8ac70101u, "Error writing a file during auditioning" },
        { 0x8ac70102u, "Missing a soundbank" },
        { 0x8ac70103u, "Missing an RPC curve" },
        { 0x8ac70104u, "Missing data for an audition command" },
        { 0x8ac70105u, "Unknown command" },
        { 0x8ac70106u, "Missing a DSP parameter" },
        { 0x8ac70107u, "Wave does not exist in auditioned wavebank" },
        { 0x8ac70108u, "Failed to create a directory for streaming wavebank data" },
        { 0x8ac70109u, "Invalid audition session" },
    };

    // Straight-line distance, used by the range checks of 3D and hit sounds.
    float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    // Inclusive at both ends: InRange(7, 0, 7) is true and InRange(8, 0, 7) is false.
    bool InRange(int value, int low, int high) { return value >= low && value <= high; }
}

// ---- construction, start-up ----

CXAudio::CXAudio()
    : m_Initialized(false), m_3DUpdates(false), m_MusicBankPrepared(false), m_VoiceBankPrepared(false),
      m_MusicTrackEnded(false), m_MusicStopped(false), m_MusicReady(false), m_PlaylistCues(), m_PlaylistCount(0),
      m_CategoryIndices(), m_CategoryVolumes(), m_OutputChannels(0), m_MusicEntry(-1),
      m_pInMemoryWaveBank(nullptr), m_pMusicWaveBank(nullptr), m_pVoiceWaveBank(nullptr),
      m_pSoundBank(nullptr), m_pEngine(nullptr), m_X3DInstance(), m_MusicCue(nullptr), m_LoopCues(),
      m_hMusicStreamFile(nullptr), m_hVoiceStreamFile(nullptr), m_UpdateParity(0), m_DspSettings(),
      m_MatrixCoefficients(), m_Listener(), m_Emitter(), m_Cues(), m_PlaylistNames(), m_LastVolumeUpdate(0.0),
      m_FootstepsThisFrame(0), m_ImpactsThisFrame(0), m_DeviceName(), m_LastPoliceDemand(-1e9),
      m_LastPoliceChatter(-1e9), m_LastCivilianReaction(-1e9), m_LastHitSound(-1e9)
{
    // m_DeviceName keeps this text until CreateRuntime reads a renderer's details. The -1e9 start
    // times above let the first police, civilian and hit sounds play at once.
    strcpy(m_DeviceName, "NO AUDIO DEVICE");
}

CXAudio::~CXAudio()
{
    // Running ReleaseSound after an earlier Shutdown is harmless: every handle it frees it also
    // nulls, so the second pass finds nothing.
    ReleaseSound();
}

HRESULT CXAudio::Initialize()
{
    g_Console.Printf("CXAudio::Initializing XAudio Interface...");
    // Starting from ReleaseSound lets Initialize run again on an object already started without
    // keeping the previous runtime.
    ReleaseSound();
    m_3DUpdates = true;
    HRESULT result = CreateRuntime();
    if (FAILED(result))
        return result;
    // The || chain stops at the first failing step and leaves its code in result. Those three
    // steps' codes are also looked up in the error table, while CreateRuntime and LoadPlaylist
    // print their own errors.
    if (FAILED(result = Setup3D()) || FAILED(result = LoadWaveBanks()) || FAILED(result = LoadSoundBank()))
        return GetErrorText("InitXAudio", result);
    if (FAILED(result = LoadPlaylist()))
        return result;
    RegisterNotifications();
    g_Console.Printf("CXAudio::SUCCESS! Interface initialized!");
    // Set last, so no player and no Update reaches a half-built runtime; a failed start leaves
    // them all silent.
    m_Initialized = true;
    return S_OK;
}

// Steps up to a running runtime: engine, global settings, renderer choice.
// Without an audio device this is where start-up ends, and the game goes on
// without sound.
HRESULT CXAudio::CreateRuntime()
{
    // On failure m_pEngine is left null, which makes ReleaseSound and the volume setters skip the
    // runtime.
    HRESULT result = XACT3CreateEngine(0, &m_pEngine);
    if (FAILED(result))
    {
        g_Console.Printf("CXAudio::FATAL ERROR! Failed to create XACT Engine!");
        GetErrorText("InitXAudio", result);
        g_Console.Printf("CXAudio::Running without sound.");
        m_pEngine = nullptr;
        return result;
    }
    g_Console.Printf("CXAudio::Loading Global Settings...");
    XACT_RUNTIME_PARAMETERS parameters = {};
    std::vector<uint8_t> settings;
    // A missing or empty file leaves the zeroed buffer pointer and size, and start-up goes on
    // without global settings.
    if (ReadSoundManifestFile(kGlobalSettingsFile, &settings) && !settings.empty())
    {
        parameters.pGlobalSettingsBuffer = new uint8_t[settings.size()];   // the runtime frees it
        memcpy(parameters.pGlobalSettingsBuffer, settings.data(), settings.size());
        parameters.globalSettingsBufferSize = static_cast<uint32_t>(settings.size());
    }
    else
        g_Console.Printf("ERROR! Unable to load Global XAudio Settings!");

    int defaultIndex = -1;
    EnumerateRenderers(&defaultIndex);
    g_Console.Printf("CXAudio::Initialize and Create the XACT runtime.");
    // The renderer is the enumerated default unless gv_audio_renderer_index is 0 or more. Example:
    // a value of 2.0 forces renderer 2, and -1 keeps the default.
    int index = defaultIndex;
    if (gv_audio_renderer_index < 0.0f)
        g_Console.Printf("CXAudio::Attempting to use default audio renderer (%d)", defaultIndex);
    else
    {
        index = ConsoleVariableToInt(gv_audio_renderer_index);
        g_Console.Printf("CXAudio::Forcing audio renderer (%d)", index);
    }
    XACT_RENDERER_DETAILS details = {};
    // The device name is read only for an index that fits the runtime's 16-bit renderer index.
    // With no renderers the index is -1 and the name stays NO AUDIO DEVICE.
    if (index >= 0 && index <= 0xFFFF && SUCCEEDED(m_pEngine->GetRendererDetails(static_cast<uint16_t>(index), &details)))
        snprintf(m_DeviceName, sizeof(m_DeviceName), "%s", details.displayName);

    parameters.lookAheadTime = kLookAheadMs;
    parameters.rendererIndex = index;
    parameters.fnNotificationCallback = &CXAudio::OnNotification;
    // The callback is given to the runtime here; which events reach it is chosen later by
    // RegisterNotifications.
    result = m_pEngine->Initialize(&parameters);
    if (FAILED(result))
    {
        g_Console.Printf("CXAudio::ERROR! Initializing XACT runtime for audio device '%s' (%d)!",
                                  m_DeviceName, index);
        GetErrorText("InitXAudio", result);
        g_Console.Printf("FATAL ERROR! Unable to Initialize XAudio!");
        // A runtime that failed to initialise is released at once, so ReleaseSound never calls
        // ShutDown on it.
        m_pEngine->Release();
        m_pEngine = nullptr;
        return result;
    }
    g_Console.Printf("CXAudio::Initialized XACT runtime SUCESSFULLY for audio device '%s' (%d)!",
                              m_DeviceName, index);
    return S_OK;
}

// The first renderer flagged as default wins, and renderers whose details cannot be read are
// skipped. Example: defaults flagged on 1 and 2 give 1, none flagged among three gives 0, and no
// renderers leave -1.
void CXAudio::EnumerateRenderers(int* defaultIndex)
{
    uint16_t count = 0;
    m_pEngine->GetRendererCount(&count);
    g_Console.Printf("CXAudio::Enumerating %d XAudio Renderers...", count);
    for (uint16_t i = 0; i < count; ++i)
    {
        XACT_RENDERER_DETAILS details = {};
        if (FAILED(m_pEngine->GetRendererDetails(i, &details)))
            continue;
        WriteLogLine("    %d: '%s' (Default: %s) (ID: %s)", i, details.displayName,
                              details.defaultDevice ? "YES" : "NO", details.rendererID);
        if (details.defaultDevice && *defaultIndex < 0)
            *defaultIndex = i;
    }
    if (*defaultIndex < 0 && count > 0)
        *defaultIndex = 0;   // a list without a marked default still has a first device
}

// The listener and emitter start facing +z with +y up, and the emitter has two channels.
// Apply3DSettings later moves the emitter, and ComputeListener sets the listener's pose.
HRESULT CXAudio::Setup3D()
{
    m_Listener = X3DAUDIO_LISTENER();
    m_Listener.OrientFront = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    m_Listener.OrientTop = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    m_Emitter = X3DAUDIO_EMITTER();
    m_Emitter.OrientFront = m_Listener.OrientFront;
    m_Emitter.OrientTop = m_Listener.OrientTop;
    m_Emitter.ChannelCount = 2;
    m_Emitter.CurveDistanceScaler = 1.17549435e-38f;   // kept as set; the matrix only pans
    m_Emitter.DopplerScaler = 1.0f;

    XACT_MIX_FORMAT format = {};
    HRESULT result = m_pEngine->GetFinalMixFormat(&format);
    if (FAILED(result))
    {
        g_Console.Printf("CXAudio::ERROR! getting final mix format!");
        return result;
    }
    // The matrix holds source × destination coefficients with two sources. Capping the outputs at
    // half of kMatrixCoefficientCount keeps X3DAudioCalculate inside m_MatrixCoefficients.
    m_OutputChannels = static_cast<int32_t>(std::min<uint32_t>(format.channels, kMatrixCoefficientCount / 2));
    g_Console.Printf("CXAudio:: %d Audio Channels found", m_OutputChannels);
    m_DspSettings = X3DAUDIO_DSP_SETTINGS();
    m_DspSettings.pMatrixCoefficients = m_MatrixCoefficients;
    m_DspSettings.SrcChannelCount = 2;
    m_DspSettings.DstChannelCount = static_cast<uint32_t>(m_OutputChannels);

    // speedOfSound starts at 0 and takes the global settings' SpeedOfSound variable, which
    // X3DAudioInitialize then uses for Doppler.
    XACTVARIABLEVALUE speedOfSound = 0.0f;
    m_pEngine->GetGlobalVariable(m_pEngine->GetGlobalVariableIndex("SpeedOfSound"), &speedOfSound);
    result = X3DAudioInitialize(format.channelMask, speedOfSound, &m_X3DInstance);
    if (FAILED(result))
        g_Console.Printf("CXAudio::ERROR! Initializing 3D settings! %d ", result);
    // A failed 3D set-up fails Initialize.
    return result;
}

// The in-memory bank is created from m_MappedWaveBank, which stays alive until ReleaseSound
// because the runtime plays from that image. A file that cannot be read fails as
// XACTENGINE_E_READFILE.
HRESULT CXAudio::LoadWaveBanks()
{
    g_Console.Printf("CXAudio::Loading Memory Wave Bank...");
    HRESULT result = XACTENGINE_E_READFILE;
    if (ReadWaveBankFile(kInMemoryWaveBankFile, &m_MappedWaveBank))
        result = m_pEngine->CreateInMemoryWaveBank(m_MappedWaveBank.data(),
                                                   static_cast<uint32_t>(m_MappedWaveBank.size()), 0,
                                                   &m_pInMemoryWaveBank);
    if (FAILED(result))
    {
        g_Console.Printf("CXAudio::ERROR! Loading Memory mapped wave bank!");
        return result;
    }
    struct StreamBank
    {
        const char* file; const char* loading; const char* error; FILE** handle; IXACT3WaveBank** bank;
    };
    // Music is opened before voice-overs, and the first failure returns at once. Any handle
    // already opened is closed later by ReleaseSound.
    const StreamBank banks[] = {
        { kMusicWaveBankFile, "CXAudio::Loading Streaming Wave Bank (Music)...",
          "CXAudio::ERROR! Loading Streaming Wave Bank (Music)!", &m_hMusicStreamFile, &m_pMusicWaveBank },
        { kVoiceWaveBankFile, "CXAudio::Loading Streaming Wave Bank (VoiceOvers)...",
          "CXAudio::ERROR! Loading Streaming Wave Bank (VoiceOvers)!", &m_hVoiceStreamFile, &m_pVoiceWaveBank },
    };
    for (const StreamBank& bank : banks)
    {
        g_Console.Printf("%s", bank.loading);
        *bank.handle = OpenStreamingWaveBankFile(bank.file);
        // Each open file is handed to the runtime as the stream's source and kept until
        // ReleaseSound closes it. A file that does not open never reaches CreateStreamingWaveBank.
        XACT_STREAMING_PARAMETERS parameters = { *bank.handle, 0, 0, kStreamPacketSize };
        result = *bank.handle ? m_pEngine->CreateStreamingWaveBank(&parameters, bank.bank) : XACTENGINE_E_READFILE;
        if (FAILED(result))
        {
            g_Console.Printf("%s", bank.error);
            return result;
        }
    }
    return S_OK;
}

HRESULT CXAudio::LoadSoundBank()
{
    g_Console.Printf("CXAudio::Loading Sound Bank...");
    HRESULT result = XACTENGINE_E_READFILE;
    // As with the wave bank, the sound bank's image stays in m_SoundBankImage for the bank's life.
    if (ReadSoundManifestFile(kSoundBankFile, &m_SoundBankImage))
        result = m_pEngine->CreateSoundBank(m_SoundBankImage.data(), static_cast<uint32_t>(m_SoundBankImage.size()),
                                            0, &m_pSoundBank);
    if (FAILED(result))
        g_Console.Printf("CXAudio::ERROR! Loading .xsb!");
    return result;
}

// Up to 11 names, one a line; the entries are the lines actually read, so a
// short file leaves no entry undefined.
HRESULT CXAudio::LoadPlaylist()
{
    g_Console.Printf("CXAudio::Loading Music Playlist '%s'", kPlaylistFile);
    FILE* file = OpenDataFile(kPlaylistFile, kMaxXmlFileBytes);
    if (!file)
    {
        g_Console.Printf("CXAudio::ERROR failed to load music playlist!");
        return E_FAIL;
    }
    m_PlaylistCount = 0;
    char line[kPlaylistNameLength];
    // Each fgets reads at most kPlaylistNameLength - 1 characters. When a line is longer, the rest
    // up to its newline is read and thrown away, so it cannot become a second entry. A last line
    // without a newline at end of file counts as whole.
    while (m_PlaylistCount < kPlaylistLength && fgets(line, sizeof(line), file))
    {
        size_t length = strlen(line);
        bool whole = length > 0 && line[length - 1] == '\n';
        if (!whole && !feof(file))
            for (int c = fgetc(file); c != EOF && c != '\n'; c = fgetc(file)) {}   // drop the overlong rest
        // The line ends at its first CR or LF, and a line left empty takes no entry. Example:
        // lines "A", "" and "B" give entry 0 A and entry 1 B.
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0')
            continue;
        int entry = m_PlaylistCount++;
        snprintf(m_PlaylistNames[entry], kPlaylistNameLength, "%s", line);
        // Cue indices are looked up once here. PlayMusicTrack plays them, and OnNotification uses
        // them to recognise a music cue's stop.
        m_PlaylistCues[entry] = m_pSoundBank->GetCueIndex(m_PlaylistNames[entry]);
        g_Console.Printf("CXAudio::     Playlist entry #%d - '%s'", entry, m_PlaylistNames[entry]);
    }
    fclose(file);
    return S_OK;
}

// Each registration is persistent and carries this as context, which OnNotification casts back; a
// failed registration is only logged.
void CXAudio::RegisterNotifications()
{
    g_Console.Printf("CXAudio::Registering for XACT notifications.");
    struct Registration
    {
        XACTNOTIFICATIONTYPE type; const char* error;
    };
    const Registration registrations[] = {
        { XACTNOTIFICATIONTYPE_WAVEBANKPREPARED,
          "CXAudio::ERROR! Unable to register XACTNOTIFICATIONTYPE_WAVEBANKPREPARED callback!" },
        { XACTNOTIFICATIONTYPE_SOUNDBANKDESTROYED,
          "CXAudio::ERROR! Unable to register XACTNOTIFICATIONTYPE_SOUNDBANKDESTROYED callback!" },
        { XACTNOTIFICATIONTYPE_CUESTOP, "CXAudio::ERROR! Unable to register XACTNOTIFICATIONTYPE_CUESTOP callback!" },
        { XACTNOTIFICATIONTYPE_CUEPREPARED,
          "CXAudio::ERROR! Unable to register XACTNOTIFICATIONTYPE_CUEPREPARED callback!" },
    };
    for (const Registration& registration : registrations)
    {
        XACT_NOTIFICATION_DESCRIPTION description = { registration.type, XACT_FLAG_NOTIFICATION_PERSIST,
                                                       XACTINDEX_INVALID, this };
        if (FAILED(m_pEngine->RegisterNotification(&description)))
            g_Console.Printf("%s", registration.error);
    }
}

// Needs a finished Initialize. Each loop cue starts playing at once and its handle is kept in
// m_LoopCues for UpdateLoopCues to steer. A cue that fails to play is left null and skipped from
// then on.
void CXAudio::StartLoopingCues()
{
    if (!m_Initialized || !m_pSoundBank)
        return;
    for (int i = 0; i < kLoopCueCount; ++i)
    {
        HRESULT result = m_pSoundBank->Play(m_pSoundBank->GetCueIndex(kLoopCueNames[i]), 0, 0, &m_LoopCues[i]);
        if (FAILED(result))
        {
            m_LoopCues[i] = nullptr;
            GetErrorText(kLoopCueNames[i], result);
        }
    }
}

// ---- shutdown ----

void CXAudio::Shutdown()
{
    // Logs, then releases everything through ReleaseSound; Initialize can run again afterwards.
    g_Console.Printf("Cleaning up XAudio Interface...");
    ReleaseSound();
}

// Releases whatever start-up created, also after a start-up that failed
// half-way. The engine's shutdown destroys the banks and cues; the images
// are freed here and nowhere else.
void CXAudio::ReleaseSound()
{
    // ShutDown comes before Release, and the pointer is nulled, so a second call does nothing to
    // the runtime.
    if (m_pEngine)
    {
        m_pEngine->ShutDown();
        m_pEngine->Release();
        m_pEngine = nullptr;
    }
    m_Initialized = false;
    m_pInMemoryWaveBank = m_pMusicWaveBank = m_pVoiceWaveBank = nullptr;
    m_pSoundBank = nullptr;
    m_MusicCue = nullptr;
    std::fill(std::begin(m_LoopCues), std::end(m_LoopCues), nullptr);
    {
        // The slots and flags are reset under m_Lock because OnNotification writes them too.
        std::lock_guard<std::mutex> lock(m_Lock);
        for (CueSlot& slot : m_Cues)
            slot = CueSlot();
        m_MusicBankPrepared = m_VoiceBankPrepared = m_MusicTrackEnded = m_MusicStopped = m_MusicReady = false;
    }
    for (FILE** handle : { &m_hMusicStreamFile, &m_hVoiceStreamFile })
        if (*handle)
        {
            fclose(*handle);
            *handle = nullptr;
        }
    // Swapping with an empty vector frees the images' memory, which clear would keep.
    std::vector<uint8_t>().swap(m_SoundBankImage);
    std::vector<uint8_t>().swap(m_MappedWaveBank);
    m_PlaylistCount = 0;
    // -1 marks that no music entry is playing.
    m_MusicEntry = -1;
}

// ---- playing ----

HRESULT CXAudio::PlayCue(const char* name)
{
    // Returns S_FALSE without playing when uninitialised, when the name is null, or when
    // gv_disable_sounds is above 0. No handle to the cue is kept, so nothing here can stop it
    // later.
    if (!m_Initialized || !name || gv_disable_sounds > 0.0f)
        return S_FALSE;
    HRESULT result = m_pSoundBank->Play(m_pSoundBank->GetCueIndex(name), 0, 0, nullptr);
    if (FAILED(result))
        GetErrorText(name, result);
    return result;
}

bool CXAudio::WithinListener(const D3DXVECTOR3* position, float range) const
{
    // The range includes its edge: a cue exactly range away counts as within.
    return Distance(*position, m_Listener.Position) <= range;
}

HRESULT CXAudio::Play3DCue(const char* name, const D3DXVECTOR3* position)
{
    // Sounds beyond kMaxCueDistance from the listener are dropped with S_FALSE before any cue is
    // prepared.
    if (!m_Initialized || !name || !position || gv_disable_sounds > 0.0f || !WithinListener(position, kMaxCueDistance))
        return S_FALSE;
    XACTINDEX index = m_pSoundBank->GetCueIndex(name);
    if (index > kLastValidCueIndex)
    {
        g_Console.Printf("Unable to play 3D sound '%s' (cue index %d)!", name, index);
        // An unknown name is logged and returns S_OK, with no error table lookup.
        return S_OK;
    }
    IXACT3Cue* cue = nullptr;
    // The cue is prepared, not played, so its 3D settings are in place before it starts.
    HRESULT result = m_pSoundBank->Prepare(index, 0, 0, &cue);
    if (FAILED(result))
        return GetErrorText(name, result);
    // The slot is filled whole under the lock, so the notification thread
    // never sees an active slot without its cue.
    IXACT3Cue* finished = nullptr;
    bool placed = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The first inactive slot is taken. It may still hold a finished cue the sweep has not
        // freed yet, which is destroyed after the lock is released.
        for (CueSlot& slot : m_Cues)
            if (!slot.active)
            {
                finished = slot.pCue;
                slot = { true, cue, position->x, position->y, position->z };
                placed = true;
                break;
            }
    }
    if (finished)
        finished->Destroy();
    // With every slot active, the new cue is destroyed and the instance-limit code is returned.
    if (!placed)
    {
        cue->Destroy();
        g_Console.Printf("CXAudio::[No free 3D cue slot for '%s']", name);
        return XACTENGINE_E_INSTANCELIMITFAILTOPLAY;
    }
    Apply3DSettings(cue, *position);
    result = cue->Play();
    if (FAILED(result))
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (CueSlot& slot : m_Cues)
            if (slot.pCue == cue)
                slot.active = false;   // never started: the next sweep frees it
    }
    if (FAILED(result))
        GetErrorText(name, result);
    return result;
}

// Pans the cue from the listener to the position and sets its Distance,
// DopplerPitchScalar and OrientationAngle variables.
void CXAudio::Apply3DSettings(IXACT3Cue* cue, const D3DXVECTOR3& position)
{
    // m_Emitter and m_DspSettings are shared by all cues and overwritten on each call. One
    // calculation from the emitter's new position gives the pan matrix, Doppler factor and angle.
    // Example: an angle of π/2 radians is set as 90 degrees.
    m_Emitter.Position = position;
    X3DAudioCalculate(m_X3DInstance, &m_Listener, &m_Emitter,
                      X3DAUDIO_CALCULATE_MATRIX | X3DAUDIO_CALCULATE_DOPPLER | X3DAUDIO_CALCULATE_EMITTER_ANGLE,
                      &m_DspSettings);
    cue->SetMatrixCoefficients(m_DspSettings.SrcChannelCount, m_DspSettings.DstChannelCount, m_MatrixCoefficients);
    cue->SetVariable(cue->GetVariableIndex("Distance"), m_DspSettings.EmitterToListenerDistance);
    cue->SetVariable(cue->GetVariableIndex("DopplerPitchScalar"), m_DspSettings.DopplerFactor);
    cue->SetVariable(cue->GetVariableIndex("OrientationAngle"), m_DspSettings.EmitterToListenerAngle * kRadiansToDegrees);
}

// ---- music ----

void CXAudio::PlayMusicTrack(int entry)
{
    // Nothing plays until m_MusicReady, which UpdateMusicFlags sets once the music wave bank is
    // prepared. An entry outside the loaded playlist is refused with a warning.
    if (!m_Initialized)
        return;
    if (entry < 0 || entry >= m_PlaylistCount)
    {
        g_Console.Printf("XAudio::WARNING - No music playlist entry #%d!", entry);
        return;
    }
    if (!m_MusicReady)
    {
        g_Console.Printf("XAudio::WARNING - Unable to play music track (%d)! Music Wave Bank is not prepared!",
                                  entry);
        WriteLogLine("<font color=red><b>XAudio::WARNING - Unable to play music track (%d)! Music Wave Bank "
                              "is not prepared!</font></b>", entry);
        return;
    }
    // The entry is recorded before Play, so m_MusicEntry names the requested track even when
    // playing fails.
    m_MusicEntry = entry;
    g_Console.Printf("XAudio::Playing Music Playlist Entry #%d - '%s'", entry, m_PlaylistNames[entry]);
    uint32_t state = 0;
    if (m_MusicCue && SUCCEEDED(m_MusicCue->GetState(&state)) && state == XACT_CUESTATE_STOPPED)
        m_MusicCue->Destroy();   // a track that ended by itself: nothing would free it otherwise
    m_MusicCue = nullptr;
    // The new cue's handle replaces m_MusicCue. On failure it is nulled, so StopMusic then finds
    // nothing to stop.
    HRESULT result = m_pSoundBank->Play(m_PlaylistCues[entry], 0, 0, &m_MusicCue);
    if (FAILED(result))
    {
        m_MusicCue = nullptr;
        g_Console.Printf("XAudio::ERROR! FAILED TO PLAY MUSIC TRACK!");
        GetErrorText("PlayMusicTrack", result);
    }
}

void CXAudio::StopMusic()
{
    if (!m_MusicCue)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // m_MusicStopped is raised before Destroy, so the stop notification that follows is read
        // as a deliberate stop rather than an ended track, and no next track starts.
        m_MusicStopped = true;
    }
    m_MusicCue->Destroy();
    m_MusicCue = nullptr;
}

void CXAudio::PlayRandomMusicTrack(int stopCurrent)
{
    if (stopCurrent == 1)
        StopMusic();
    // Only the first kRandomTrackRange entries take part, fewer when the playlist is shorter.
    // Example: 3 entries and a larger range give rand % 3, entries 0 to 2. On a menu screen entry
    // 0 plays, and an empty playlist plays nothing.
    int range = std::min<int>(kRandomTrackRange, m_PlaylistCount);
    if (range <= 0)
        return;
    PlayMusicTrack(g_GUIServices.m_pfnIsMenuScreen() ? 0 : sys::rand() % range);
}

// ---- notifications (the sound layer's thread) ----

void CXAudio::OnNotification(const XACT_NOTIFICATION* notification)
{
    // Runs on the sound layer's thread, so each write it makes to the object's state is made under
    // m_Lock.
    CXAudio* self = notification ? static_cast<CXAudio*>(notification->pvContext) : nullptr;
    if (!self)
        return;
    switch (notification->type)
    {
    case XACTNOTIFICATIONTYPE_CUESTOP:
    {
        std::lock_guard<std::mutex> lock(self->m_Lock);
        // A 3D cue's slot is only marked inactive here; the cue itself is destroyed by
        // SweepFinishedSlots on the main thread.
        for (CueSlot& slot : self->m_Cues)
            if (slot.active && slot.pCue == notification->pCue)
            {
                slot.active = false;
                break;
            }
        // A stop of a playlist cue either ends the track, raising m_MusicTrackEnded for the main
        // thread, or, after StopMusic, only consumes m_MusicStopped. m_MusicStopped is cleared in
        // both cases.
        for (int i = 0; i < self->m_PlaylistCount; ++i)
            if (self->m_PlaylistCues[i] == notification->cueIndex)
            {
                if (!self->m_MusicStopped)
                    self->m_MusicTrackEnded = true;
                self->m_MusicStopped = false;
                break;
            }
        break;
    }
    case XACTNOTIFICATIONTYPE_WAVEBANKPREPARED:
    {
        std::lock_guard<std::mutex> lock(self->m_Lock);
        // Only the two streaming banks are tracked; a prepared event for any other bank changes
        // nothing.
        if (notification->pWaveBank == self->m_pMusicWaveBank)
            self->m_MusicBankPrepared = true;
        else if (notification->pWaveBank == self->m_pVoiceWaveBank)
            self->m_VoiceBankPrepared = true;
        break;
    }
    default:
        break;   // the sound bank's image is freed at shutdown only
    }
}

// ---- the frame ----

void CXAudio::Update()
{
    if (!m_Initialized || !m_pEngine)
        return;
    // Per-frame caps: PlayFootstep and PlayBulletImpact each allow one cue until the next Update.
    m_FootstepsThisFrame = 0;
    m_ImpactsThisFrame = 0;
    SoundView view = GatherSoundView();
    double now = GetTimerTime();
    bool settling = view.msSinceWorldStart < kWorldSettleMs;
    // Volumes are refreshed when 50 ms have passed, when the clock has gone back, or while the
    // world is settling. Example: a last pass at 1000 ms and now 1030 ms skips the refresh unless
    // settling.
    if (now - m_LastVolumeUpdate >= kVolumeIntervalMs || now < m_LastVolumeUpdate || settling)
    {
        m_LastVolumeUpdate = now;
        UpdateCategoryVolumes(view);
    }
    UpdateMusicFlags();
    // Without gv_high_quality_audio, the listener and loops are updated on every other frame as
    // m_UpdateParity flips each call; while settling, they are updated every frame.
    if (m_3DUpdates && (m_UpdateParity == 0 || gv_high_quality_audio >= 1.0f || settling))
    {
        ComputeListener(g_matView, &m_Listener);
        // TODO(ui): the player's chosen spawn and the menu actions' view flag are not declared yet.
        bool hidden = view.menu || !view.windowActive || view.roundOver;
        UpdateLoopCues(hidden);
    }
    m_UpdateParity ^= 1;
    // Finished slots are freed before DoWork lets the runtime process the frame's changes.
    SweepFinishedSlots();
    m_pEngine->DoWork();
}

// Collects everything Update's volume and loop decisions need in one place: the settings' volumes,
// the GUI and window state, and the world as g_SoundServices reports it.
CXAudio::SoundView CXAudio::GatherSoundView() const
{
    SoundView view = {};
    const CGameSettings& settings = g_pEngineCore->m_GameSettings;
    view.sfxVolume = settings.m_SFXVolume;
    view.musicVolume = settings.m_MusicVolume;
    view.voiceVolume = settings.m_VoiceVolume;
    view.menu = g_GUIServices.m_pfnIsMenuScreen();
    view.windowActive = g_pEngineCore->IsGameWindowActive();
    view.roundOver = g_pEngineCore->m_RoundOver;
    view.musicDuringGame = gv_music_during_game > 0.0f;
    SoundWorldView world = {};
    g_SoundServices.m_pfnGatherWorldView(&world);
    view.editor = world.editor;
    view.muffled = world.muffled;
    view.insideBuilding = world.insideBuilding;
    view.rain = world.rain;
    // TODO(ui): the GUI's world-start time is not declared yet; the world counts as entered at 0 ms.
    view.msSinceWorldStart = GetTimerTime();
    return view;
}

void CXAudio::ComputeCategoryVolumes(const SoundView& view, float volumes[kCategoryCount])
{
    // In the world exactly one of the three ambient categories sounds: background outdoors and
    // dry, underwater when muffled, interior indoors and dry. Outside the world all three are 0.
    // Example with sfx 100 and muffled: effects 20, footsteps 20 × 0.5 × 0.2 = 2, underwater 20 ×
    // 0.4333 ≈ 8.67, rain 20 × rain × 0.2. Music is silent in the editor and in an inactive
    // window, and plays during play only with gv_music_during_game.
    bool inWorld = !view.menu && !view.editor && view.windowActive && view.msSinceWorldStart > kWorldSettleMs;
    float muffle = view.muffled ? 0.2f : 1.0f;
    bool music = !view.editor && view.windowActive && (view.musicDuringGame || view.menu || view.roundOver);
    float effects = static_cast<float>(view.sfxVolume) * muffle;
    volumes[kCategoryMusic] = music ? static_cast<float>(view.musicVolume) : 0.0f;
    volumes[kCategoryDefault] = effects;
    volumes[kCategoryRain] = effects * view.rain * muffle;
    volumes[kCategoryVoiceovers] = static_cast<float>(view.voiceVolume) * muffle;
    volumes[kCategoryFootsteps] = effects * 0.5f * muffle;
    volumes[kCategoryBackground] = inWorld && !view.muffled && !view.insideBuilding ? effects * 0.4333f : 0.0f;
    volumes[kCategoryUnderwater] = inWorld && view.muffled ? effects * 0.4333f : 0.0f;
    volumes[kCategoryInteriorAmbient] = inWorld && !view.muffled && view.insideBuilding ? effects * 0.4f : 0.0f;
}

void CXAudio::UpdateCategoryVolumes(const SoundView& view)
{
    float volumes[kCategoryCount];
    // Starting from the stored volumes gives any category ComputeCategoryVolumes leaves unwritten
    // its current value. The loop then sends categories 0 to kCategoryInteriorAmbient.
    std::copy(std::begin(m_CategoryVolumes), std::end(m_CategoryVolumes), volumes);
    ComputeCategoryVolumes(view, volumes);
    for (int category = 0; category <= kCategoryInteriorAmbient; ++category)
        SetCategoryVolume(category, volumes[category]);
}

void CXAudio::SetCategoryVolume(int category, float volume)
{
    m_CategoryVolumes[category] = volume;
    // The category is looked up by name on every call. The stored volume is what UpdateLoopCues
    // reads back as the effects level.
    m_CategoryIndices[category] = m_pEngine->GetCategory(kCategoryNames[category]);
    m_pEngine->SetVolume(m_CategoryIndices[category], volume);
}

void CXAudio::UpdateMusicFlags()
{
    bool bankPrepared, trackEnded;
    {
        // The flags are copied and cleared under the lock, then acted on outside it, since playing
        // music calls into the runtime. The voice bank's flag is cleared without use. A prepared
        // music bank unlocks music and starts entry 0, and an ended track is followed by a random
        // one.
        std::lock_guard<std::mutex> lock(m_Lock);
        bankPrepared = m_MusicBankPrepared;
        trackEnded = m_MusicTrackEnded;
        m_MusicBankPrepared = false;
        m_MusicTrackEnded = false;
        m_VoiceBankPrepared = false;
    }
    if (bankPrepared)
    {
        m_MusicReady = true;
        PlayMusicTrack(0);
    }
    if (trackEnded)
        PlayRandomMusicTrack(0);
}

// Destroys the cues of slots whose sound has ended, freeing the slots.
void CXAudio::SweepFinishedSlots()
{
    // Cues are collected under the lock and destroyed after it is released, so the lock is not
    // held across runtime calls.
    IXACT3Cue* finished[kMaxCueSlots];
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (CueSlot& slot : m_Cues)
            if (!slot.active && slot.pCue)
            {
                finished[count++] = slot.pCue;
                slot.pCue = nullptr;
            }
    }
    for (int i = 0; i < count; ++i)
        finished[i]->Destroy();
}

void CXAudio::ComputeListener(const D3DXMATRIX& view, X3DAUDIO_LISTENER* listener)
{
    // The rotation's columns are the view's axes in the world; the eye is
    // the translation taken back through the rotation.
    const float (&m)[4][4] = view.m;
    // Example: an identity rotation with translation (0, 0, 5) gives front (0, 0, 1), top (0, 1,
    // 0) and the listener at (0, 0, -5).
    listener->OrientFront = D3DXVECTOR3(m[0][2], m[1][2], m[2][2]);
    listener->OrientTop = D3DXVECTOR3(m[0][1], m[1][1], m[2][1]);
    const float tx = m[3][0], ty = m[3][1], tz = m[3][2];
    listener->Position = D3DXVECTOR3(-(tx * m[0][0] + ty * m[0][1] + tz * m[0][2]),
                                     -(tx * m[1][0] + ty * m[1][1] + tz * m[1][2]),
                                     -(tx * m[2][0] + ty * m[2][1] + tz * m[2][2]));
}

// ---- the looping cues ----

namespace
{
    // Where a following loop is placed when no source is found.
    const D3DXVECTOR3 kNoEmitter(9999.0f, -9999.0f, 9999.0f);
    // Added to every coordinate of every loop while the game is hidden, which moves all loops far
    // from the listener.
    const float kOutOfHearing = 20000.0f;

    // Midpoint: listener (0, 0, 0) and source (10, 0, 20) give (5, 0, 10).
    D3DXVECTOR3 Halfway(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return D3DXVECTOR3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
    }

    // The loops that follow the nearest entity making their sound: skids
    // sound at the vehicle, engines halfway to it.
    struct FollowingLoop
    {
        int  loop;
        bool atEntity;
    };
    const FollowingLoop kFollowingLoops[] = {
        { CXAudio::kLoopHelicopter, false },   { CXAudio::kLoopCargoTruckEngine, false },
        { CXAudio::kLoopDirtSkid, true },      { CXAudio::kLoopConcreteSkid, true },
        { CXAudio::kLoopVehicleHorn, false },  { CXAudio::kLoopDuneBuggyEngine, false },
        { CXAudio::kLoopElevatedTrain, false }, { CXAudio::kLoopPoliceSiren, false },
        { CXAudio::kLoopHumveeEngine, false },
    };
}

void CXAudio::UpdateLoopCues(bool hidden)
{
    // The four ambient loops are placed on the listener itself.
    const D3DXVECTOR3 listener = m_Listener.Position;
    D3DXVECTOR3 positions[kLoopCueCount];
    LoopSoundSource sources[kLoopCueCount] = {};
    bool found[kLoopCueCount] = {};
    for (int loop : { kLoopBackgroundAmbient, kLoopRain, kLoopUnderwater, kLoopBackgroundInterior })
        positions[loop] = listener;
    for (const FollowingLoop& following : kFollowingLoops)
    {
        const int loop = following.loop;
        // Each following loop asks g_SoundServices for its nearest source; when none is found, the
        // loop is placed at kNoEmitter.
        found[loop] = g_SoundServices.m_pfnFindLoopSource(loop, &sources[loop]);
        positions[loop] = !found[loop]       ? kNoEmitter
                          : following.atEntity ? sources[loop].position
                                               : Halfway(listener, sources[loop].position);
    }
    for (int loop = 0; loop < kLoopCueCount; ++loop)
    {
        IXACT3Cue* cue = m_LoopCues[loop];
        if (!cue)
            continue;
        D3DXVECTOR3 position = positions[loop];
        if (hidden)
            position = D3DXVECTOR3(position.x + kOutOfHearing, position.y + kOutOfHearing, position.z + kOutOfHearing);
        Apply3DSettings(cue, position);
        // Variables are set only for loops with a found source. Engine_RPM is 1000 + 5 × auxAngle
        // for the helicopter (auxAngle 40 gives 1200), the source's RPM for the three vehicle
        // engines, and a fixed 2000 for the train.
        if (!found[loop])
            continue;
        XACTVARIABLEINDEX rpm = cue->GetVariableIndex("Engine_RPM");
        if (loop == kLoopHelicopter)
            cue->SetVariable(rpm, 1000.0f + 5.0f * sources[loop].auxAngle);
        else if (loop == kLoopCargoTruckEngine || loop == kLoopDuneBuggyEngine || loop == kLoopHumveeEngine)
            cue->SetVariable(rpm, sources[loop].engineRPM);
        else if (loop == kLoopElevatedTrain)
            cue->SetVariable(rpm, 2000.0f);
    }
    float effects = m_CategoryVolumes[kCategoryDefault];
    const float dirt = found[kLoopDirtSkid] ? sources[kLoopDirtSkid].skidIntensity : -1.0f;
    const float concrete = found[kLoopConcreteSkid] ? sources[kLoopConcreteSkid].skidIntensity : -1.0f;
    // Skid volume is intensity × 0.0025 × the effects volume, capped at 4, and 0 without a source.
    // Example: intensity 8 with effects 100 gives 2; intensity 200 gives 50, capped at 4.
    SetCategoryVolume(kCategoryTireSkidDirt, dirt >= 0.0f ? std::min(dirt * 0.0025f * effects, 4.0f) : 0.0f);
    SetCategoryVolume(kCategoryTireSkidConcrete,
                      concrete >= 0.0f ? std::min(concrete * 0.0025f * effects, 4.0f) : 0.0f);
}

// ---- the game's own players ----

const char* CXAudio::EnterVehicleCueName(int entityType)
{
    // Types without a cue name give null, and PlayEnterVehicleCue then plays nothing. Types 175 to
    // 182 share Enter_Vehicle with 11.
    switch (entityType)
    {
    case 12: return "Enter_CargoTruck";
    case 13: return "Enter_DuneBuggy";
    case 10: return "Enter_Tank";
    case 9: case 184: return "Enter_Helicopter";
    case 11: return "Enter_Vehicle";
    default: return InRange(entityType, 175, 182) ? "Enter_Vehicle" : nullptr;
    }
}

const char* CXAudio::BulletImpactCueName(int surface)
{
    static const char* const kNames[] = { "Bullet_Impact_Earth", "Bullet_Impact_Body", "Bullet_Impact_Water",
                                          "Bullet_Impact_Metal", "Bullet_Impact_Shield", "Bullet_Impact_Glass",
                                          nullptr, "Bullet_Impact_Car" };
    // Surfaces 0 to 7 index the table. Surface 6 and anything outside the range give null, so
    // PlayBulletImpact plays nothing.
    return InRange(surface, 0, 7) ? kNames[surface] : nullptr;
}

const char* CXAudio::FootstepCueName(int surface, float speed)
{
    // Example: speed 50 runs, 10 walks and 0.5 scuffs. Surface 4 gives the deep water cue at any
    // speed, 0 the dirt set, 3 the steel set, and others the concrete set, whose run and walk are
    // the same cue.
    int pace = speed >= 45.0f ? 0 : speed >= 1.0f ? 1 : 2;   // run, walk, scuff
    static const char* const kDirt[] = { "Foot_Dirt_SneakerRun", "Foot_Dirt_ShoesWalk", "Foot_Conc_SneakerScuff" };
    static const char* const kSteel[] = { "Foot_Steel_ShoesRun", "Foot_Steel_SneakerWalk", "Foot_Conc_SneakerScuff" };
    static const char* const kOther[] = { "Foot_Conc_SneakerWalk", "Foot_Conc_SneakerWalk", "Foot_Conc_SneakerScuff" };
    if (surface == 4)
        return "Foot_DeepWater_Scuff";
    return surface == 0 ? kDirt[pace] : surface == 3 ? kSteel[pace] : kOther[pace];
}

const char* CXAudio::HitSoundCueName(int type)
{
    static const int kSilent[] = { 4, 5, 139, 209, 214, 217, 220, 223, 224 };
    static const int kMetalWeapons[] = { 75, 77, 79, 81, 85, 87, 89, 91, 93, 98, 202, 204, 206, 208, 211, 213, 216,
                                         219, 222 };
    // Rules are tried in order and the first match wins. Silent types and 101 to 105 give null,
    // and any type no rule names falls to Hit_HollowMetal. Example: 12 gives Hit_Vehicle_Impact,
    // 75 Hit_Metal_Weapon and 1000 Hit_HollowMetal.
    if (std::find(std::begin(kSilent), std::end(kSilent), type) != std::end(kSilent) || InRange(type, 101, 105))
        return nullptr;
    if (type == 3 || type == 83 || type == 94 || type == 95 || type == 97)
        return "Hit_LightMetal";
    if (InRange(type, 10, 13) || InRange(type, 175, 182))
        return "Hit_Vehicle_Impact";
    if (std::find(std::begin(kMetalWeapons), std::end(kMetalWeapons), type) != std::end(kMetalWeapons))
        return "Hit_Metal_Weapon";
    if (InRange(type, 130, 135))
        return "Hit_Rock";
    if (type == 255)
        return "Hit_Traffic_Cone";
    return "Hit_HollowMetal";
}

void CXAudio::PlayVoiceOver(int kind)
{
    // Only kinds 0 and 1 play, and both play the same cue.
    if (!m_Initialized || gv_disable_sounds > 0.0f || (kind != 0 && kind != 1))
        return;
    PlayCue("VOICEOVER_YES");
}

void CXAudio::PlayPoliceDemand(const D3DXVECTOR3* position)
{
    double now = GetTimerTime();
    // At most one demand plays each 3500 ms. The time is taken even when Play3DCue then drops the
    // cue as out of range.
    if (now - m_LastPoliceDemand < 3500.0)
        return;
    m_LastPoliceDemand = now;
    Play3DCue("Police_Demand", position);
}

void CXAudio::PlayPoliceChatter(int kind)
{
    static const char* const kNames[] = { "Police_Chatter_Incident", "Police_Chatter_TakingFire",
                                          "Police_Chatter_GangWar", "Police_Chatter_OfficerDown",
                                          "Police_Chatter_SendingBackup" };
    double now = GetTimerTime();
    // Kinds 0 to 4 index kNames; a valid kind within 3000 ms of the last chatter is dropped.
    if (!InRange(kind, 0, 4) || now - m_LastPoliceChatter < 3000.0)
        return;
    m_LastPoliceChatter = now;
    PlayCue(kNames[kind]);
}

void CXAudio::PlayCivilianReaction(int kind, const D3DXVECTOR3* position)
{
    static const char* const kNames[] = { "Crowd_Panic_Scream", "Civilian_Hey", "Civilian_WatchIt", "Civilian_WTF" };
    double now = GetTimerTime();
    // All four reactions share one timestamp, and the wait depends on the new kind: 50 ms for the
    // scream, 250 ms for the rest, with the limit itself included. Example: after Civilian_Hey at
    // 1000 ms, a scream at 1060 ms plays and a Civilian_Hey at 1060 ms does not.
    if (!InRange(kind, 0, 3) || now - m_LastCivilianReaction <= (kind == 0 ? 50.0 : 250.0))
        return;
    m_LastCivilianReaction = now;
    Play3DCue(kNames[kind], position);
}

void CXAudio::PlayEnterVehicleCue(int entityType)
{
    if (const char* name = EnterVehicleCueName(entityType))
        PlayCue(name);
}

void CXAudio::PlayBulletImpact(int surface, const D3DXVECTOR3* position)
{
    const char* name = BulletImpactCueName(surface);
    // One impact plays per frame, and only within 150 units. The frame's count rises before
    // Play3DCue, so a cue it drops still uses up the frame.
    if (!name || !position || m_ImpactsThisFrame > 0 || !WithinListener(position, 150.0f))
        return;
    ++m_ImpactsThisFrame;
    Play3DCue(name, position);
}

void CXAudio::PlayFootstep(int surface, const D3DXVECTOR3* position, float speed)
{
    // One footstep plays per frame; distance is left to Play3DCue's kMaxCueDistance check.
    if (!position || m_FootstepsThisFrame > 0)
        return;
    ++m_FootstepsThisFrame;
    Play3DCue(FootstepCueName(surface, speed), position);
}

void CXAudio::PlayHitSound(int entityType, const D3DXVECTOR3* position, float strength)
{
    const char* name = HitSoundCueName(entityType);
    double now = GetTimerTime();
    // The wait between hit sounds is 100 ms divided by the world speed, with a speed of 0 or less
    // treated as 1; at speed 2, a hit 60 ms after the last plays. Hits of strength 10 or less, and
    // hits 250 or more from the listener, are dropped.
    float worldSpeed = gv_worldspeed > 0.0f ? gv_worldspeed : 1.0f;
    if (!name || !position || strength <= 10.0f || now - m_LastHitSound <= 100.0 / worldSpeed ||
        Distance(*position, m_Listener.Position) >= 250.0f)
        return;
    m_LastHitSound = now;
    Play3DCue(name, position);
}

// The volume setters need a runtime. A value set through them holds only until Update's next
// volume pass recomputes the category.
void CXAudio::SetVoiceoverVolume(float volume)
{
    if (m_pEngine)
        SetCategoryVolume(kCategoryVoiceovers, volume);
}

void CXAudio::SetDefaultVolume(float volume)
{
    if (m_pEngine)
        SetCategoryVolume(kCategoryDefault, volume);
}

void CXAudio::SetMusicVolume(float volume)
{
    if (m_pEngine)
        SetCategoryVolume(kCategoryMusic, volume);
}

// Prints the text of a matching code with the context, and returns result unchanged so callers can
// return it directly.
HRESULT CXAudio::GetErrorText(const char* context, HRESULT result)
{
    for (const ErrorText& error : kErrorTexts)
        if (static_cast<uint32_t>(result) == error.code)
            g_Console.Printf("%s - %s", error.text, context ? context : "");
    return result;
}

// Without the game (the low layers' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit SoundServices g_SoundServices = {
    [](SoundWorldView*) {}, [](int, LoopSoundSource*) { return false; },
};
