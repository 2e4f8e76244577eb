/*
 * Implements the engine side of the cue-based sound layer on OpenAL: creation and teardown, device
 * selection, global settings, category volumes, global variables and notifications. Initialize
 * merges the global-settings buffer into the built-in categories and variables, opens the chosen
 * renderer, makes its context current and starts ThreadMain. Every kServiceIntervalMs, or sooner
 * on DoWork, ThreadMain services playing cues and prepared banks under m_Mutex, then delivers
 * queued notifications with the lock released. Notify only queues; ShutDown frees the cues and
 * banks, then joins the thread so those final notifications still reach the callback before the
 * device closes.
 */
#include "platform/audio/XactEngine.h"
#include "platform/audio/AudioDevice.h"
#include "platform/system/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
    // The cue variables every cue has, before those of the global settings.
    const audio::VariableDesc kBuiltInCueVariables[] = {
        { "Distance", false, 0.0f, 0.0f, 1e30f },
        { "DopplerPitchScalar", false, 1.0f, 0.0f, 4.0f },
        { "OrientationAngle", false, 0.0f, -360.0f, 360.0f },
    };
    const float kDefaultSpeedOfSound = 343.5f;
}

// Only allocates, and ignores the flags: no device is opened until Initialize. The caller frees
// the engine with Release.
HRESULT XACT3CreateEngine(uint32_t, IXACT3Engine** engine)
{
    if (!engine)
        return E_INVALIDARG;
    *engine = new IXACT3Engine();
    return S_OK;
}

IXACT3Engine::IXACT3Engine()
{
    // Category 0 is always "Default", the category a cue starts in (m_Category defaults to 0); a
    // settings category of the same name replaces its volume in place.
    m_Categories.push_back({ "Default", 1.0f });
    // The built-in cue variables take indices 0 to 2; LoadGlobalSettings replaces same-named
    // entries in place, so these indices never shift.
    m_CueVariables.assign(std::begin(kBuiltInCueVariables), std::end(kBuiltInCueVariables));
    m_GlobalVariables.push_back({ "SpeedOfSound", true, kDefaultSpeedOfSound, 0.0f, 1e30f });
}

IXACT3Engine::~IXACT3Engine()
{
    ShutDown();
}

void IXACT3Engine::Release()
{
    delete this;
}

HRESULT IXACT3Engine::GetRendererCount(uint16_t* count)
{
    std::vector<XACT_RENDERER_DETAILS> renderers;
    audio::ListRenderers(&renderers);
    *count = static_cast<uint16_t>(std::min<size_t>(renderers.size(), 0xFFFF));
    return S_OK;
}

HRESULT IXACT3Engine::GetRendererDetails(uint16_t index, XACT_RENDERER_DETAILS* details)
{
    std::vector<XACT_RENDERER_DETAILS> renderers;
    audio::ListRenderers(&renderers);
    if (index >= renderers.size())
        return XACTENGINE_E_INVALIDUSAGE;
    *details = renderers[index];
    return S_OK;
}

HRESULT IXACT3Engine::Initialize(const XACT_RUNTIME_PARAMETERS* parameters)
{
    if (m_Initialized)
        return XACTENGINE_E_ALREADYINITIALIZED;
    if (!parameters)
        return E_INVALIDARG;
    // Settings are merged before any device check, so a null or unparsable buffer leaves only the
    // built-ins, and a later failure below keeps whatever was merged.
    LoadGlobalSettings(parameters->pGlobalSettingsBuffer, parameters->globalSettingsBufferSize);
    delete[] parameters->pGlobalSettingsBuffer;   // the runtime owns it from here

    std::vector<XACT_RENDERER_DETAILS> renderers;
    audio::ListRenderers(&renderers);
    if (renderers.empty())
        return XACTENGINE_E_NOAUDIODEVICE;
    // A negative index is rejected before the cast to size_t, which would turn it into a huge
    // value.
    if (parameters->rendererIndex < 0 || static_cast<size_t>(parameters->rendererIndex) >= renderers.size())
        return XACTENGINE_E_INVALIDUSAGE;
    m_Device = audio::OpenRenderer(renderers[parameters->rendererIndex]);
    if (!m_Device)
        return XACTENGINE_E_NOAUDIODEVICE;
    m_Context = audio::CreateOutputContext(m_Device);
    // On any context failure both context and device are undone and nulled, so the engine stays
    // uninitialised.
    if (!m_Context || !alcMakeContextCurrent(m_Context))
    {
        if (m_Context)
            alcDestroyContext(m_Context);
        m_Context = nullptr;
        audio::CloseRenderer(m_Device);
        m_Device = nullptr;
        return XACTENGINE_E_NOAUDIODEVICE;
    }
    alDistanceModel(AL_NONE);   // loudness over distance is the cues' own curve
    m_Callback = parameters->fnNotificationCallback;
    m_Quit = false;
    m_Initialized = true;
    m_Thread = std::thread(&IXACT3Engine::ThreadMain, this);
    return S_OK;
}

bool IXACT3Engine::LoadGlobalSettings(const uint8_t* buffer, uint32_t size)
{
    if (!buffer)
        return false;
    audio::GlobalSettingsDesc settings;
    if (!audio::ParseGlobalSettings(buffer, size, "global settings", &settings))
        return false;
    // Categories merge by name: a known name takes the new volume at its existing index, an
    // unknown one is appended.
    for (const audio::CategoryDesc& category : settings.categories)
    {
        XACTCATEGORY existing = GetCategory(category.name.c_str());
        if (existing != XACTCATEGORY_INVALID)
            m_Categories[existing].volume = category.volume;
        else
            m_Categories.push_back({ category.name, category.volume });
    }
    // Each variable goes to the global or the per-cue table by its global flag and replaces any
    // same-named entry whole, value and range, else is appended.
    for (const audio::VariableDesc& variable : settings.variables)
    {
        std::vector<audio::VariableDesc>& table = variable.global ? m_GlobalVariables : m_CueVariables;
        auto same = std::find_if(table.begin(), table.end(),
                                 [&](const audio::VariableDesc& v) { return v.name == variable.name; });
        if (same != table.end())
            *same = variable;
        else
            table.push_back(variable);
    }
    return true;
}

HRESULT IXACT3Engine::ShutDown()
{
    {
        // Freeing and setting m_Quit happen under one lock, so once the thread sees m_Quit it
        // services nothing more and only drains what is queued.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Initialized)
            return S_OK;
        ReleaseAll();
        m_Quit = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();   // the thread delivers what is still pending first
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_Context);
    audio::CloseRenderer(m_Device);
    m_Context = nullptr;
    m_Device = nullptr;
    m_Initialized = false;
    m_Callback = nullptr;
    std::fill(std::begin(m_Registered), std::end(m_Registered), false);
    return S_OK;
}

// Cues first (they hold sources on the banks' buffers), then the banks.
void IXACT3Engine::ReleaseAll()
{
    for (IXACT3Cue* cue : m_Cues)
    {
        // Only a cue still playing reports CUESTOP; prepared or stopped cues are deleted silently.
        // These notifications are only queued here and reach the callback from the thread before
        // it exits.
        if (cue->m_State == XACT_CUESTATE_PLAYING)
            Notify({ XACTNOTIFICATIONTYPE_CUESTOP, nullptr, cue, cue->m_Index, cue->m_Bank, nullptr });
        delete cue;
    }
    m_Cues.clear();
    for (IXACT3SoundBank* bank : m_SoundBanks)
    {
        // Every sound bank reports SOUNDBANKDESTROYED; wave banks are freed last and send nothing.
        Notify({ XACTNOTIFICATIONTYPE_SOUNDBANKDESTROYED, nullptr, nullptr, XACTINDEX_INVALID, bank, nullptr });
        delete bank;
    }
    m_SoundBanks.clear();
    for (IXACT3WaveBank* bank : m_WaveBanks)
        delete bank;
    m_WaveBanks.clear();
}

HRESULT IXACT3Engine::DoWork()
{
    if (!m_Initialized)
        return XACTENGINE_E_NOTINITIALIZED;
    m_Wake.notify_all();
    return S_OK;
}

void IXACT3Engine::ThreadMain()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        // Wakes on DoWork or ShutDown or after kServiceIntervalMs, whichever comes first; the wait
        // releases m_Mutex meanwhile.
        m_Wake.wait_for(lock, std::chrono::milliseconds(kServiceIntervalMs));
        if (!m_Quit)
        {
            ServiceCues();
            QueuePreparedBanks();
        }
        // The batch and callback are taken under the lock and delivered with it released;
        // notifications queued during delivery wait for the next pass.
        std::vector<XACT_NOTIFICATION> batch;
        batch.swap(m_Pending);
        XACT_NOTIFICATION_CALLBACK callback = m_Callback;
        bool quit = m_Quit;
        lock.unlock();
        for (const XACT_NOTIFICATION& notification : batch)
            if (callback)
                callback(&notification);
        lock.lock();
        // On quit the loop ends only once a pass finds nothing newly queued, so everything
        // ReleaseAll queued during ShutDown is delivered first.
        if (quit && m_Pending.empty())
            return;
    }
}

void IXACT3Engine::ServiceCues()
{
    // i advances only for cues kept; an erased cue's slot is taken by the next one, so i stays
    // put.
    for (size_t i = 0; i < m_Cues.size();)
    {
        IXACT3Cue* cue = m_Cues[i];
        if (cue->m_State != XACT_CUESTATE_PLAYING || cue->Service())
        {
            ++i;
            continue;
        }
        cue->m_State = XACT_CUESTATE_STOPPED;
        Notify({ XACTNOTIFICATIONTYPE_CUESTOP, nullptr, cue, cue->m_Index, cue->m_Bank, nullptr });
        // A cue with a handle stays listed, stopped, for its owner; an auto-release cue is erased
        // and deleted at once, so the queued CUESTOP's pointer is only good for comparison.
        if (!cue->m_AutoRelease)
        {
            ++i;
            continue;
        }
        m_Cues.erase(m_Cues.begin() + static_cast<long>(i));
        delete cue;
    }
}

void IXACT3Engine::QueuePreparedBanks()
{
    // Checked every pass, so a bank prepared before registration is reported on the first pass
    // after it; m_PreparedSent keeps it to one notification per bank.
    if (!IsRegistered(XACTNOTIFICATIONTYPE_WAVEBANKPREPARED))
        return;
    for (IXACT3WaveBank* bank : m_WaveBanks)
        if (bank->m_Prepared && !bank->m_PreparedSent)
        {
            bank->m_PreparedSent = true;
            Notify({ XACTNOTIFICATIONTYPE_WAVEBANKPREPARED, nullptr, nullptr, XACTINDEX_INVALID, nullptr, bank });
        }
}

void IXACT3Engine::Notify(XACT_NOTIFICATION notification)
{
    if (!IsRegistered(notification.type))
        return;
    notification.pvContext = m_Contexts[notification.type];
    m_Pending.push_back(notification);
}

HRESULT IXACT3Engine::RegisterNotification(const XACT_NOTIFICATION_DESCRIPTION* description)
{
    // The type must lie strictly between NONE and COUNT, since it indexes m_Registered and
    // m_Contexts.
    if (!description || description->type == XACTNOTIFICATIONTYPE_NONE ||
        description->type >= XACTNOTIFICATIONTYPE_COUNT)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Initialized)
        return XACTENGINE_E_NOTINITIALIZED;
    // Registration needs an initialised engine with a callback, and each type can be registered
    // once until ShutDown clears it.
    if (!m_Callback)
        return XACTENGINE_E_NONOTIFICATIONCALLBACK;
    if (m_Registered[description->type])
        return XACTENGINE_E_NOTIFICATIONREGISTERED;
    m_Registered[description->type] = true;
    m_Contexts[description->type] = description->pvContext;
    return S_OK;
}

HRESULT IXACT3Engine::GetFinalMixFormat(XACT_MIX_FORMAT* format)
{
    if (!m_Initialized)
        return XACTENGINE_E_NOTINITIALIZED;
    ALCint rate = 0;
    // Only the sample rate comes from the device; rate starts at 0, which is reported if the query
    // writes nothing.
    alcGetIntegerv(m_Device, ALC_FREQUENCY, 1, &rate);
    format->channels = 2;   // OpenAL renders our panned sources to whatever the device has
    format->channelMask = 0x3;
    format->sampleRate = static_cast<uint32_t>(rate);
    return S_OK;
}

XACTCATEGORY IXACT3Engine::GetCategory(const char* name)
{
    // The index is the category's position; a null or unknown name gives XACTCATEGORY_INVALID.
    for (size_t i = 0; name && i < m_Categories.size(); ++i)
        if (m_Categories[i].name == name)
            return static_cast<XACTCATEGORY>(i);
    return XACTCATEGORY_INVALID;
}

float IXACT3Engine::CategoryVolume(XACTCATEGORY category) const
{
    // An out-of-range category scales by 1, leaving gain unchanged.
    return category < m_Categories.size() ? m_Categories[category].volume : 1.0f;
}

HRESULT IXACT3Engine::SetVolume(XACTCATEGORY category, XACTVOLUME volume)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (category >= m_Categories.size())
        return XACTENGINE_E_INVALIDCATEGORY;
    // Written as a negated comparison so NaN is rejected along with negative volumes.
    if (!(volume >= 0.0f))
        return E_INVALIDARG;
    m_Categories[category].volume = volume;
    // Live cues of this category are reapplied under the same lock, right after the volume
    // changes.
    for (IXACT3Cue* cue : m_Cues)
        if (cue->m_Category == category)
            cue->ApplyParameters();
    return S_OK;
}

XACTVARIABLEINDEX IXACT3Engine::GetGlobalVariableIndex(const char* name)
{
    for (size_t i = 0; name && i < m_GlobalVariables.size(); ++i)
        if (m_GlobalVariables[i].name == name)
            return static_cast<XACTVARIABLEINDEX>(i);
    return XACTVARIABLEINDEX_INVALID;
}

HRESULT IXACT3Engine::GetGlobalVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE* value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (index >= m_GlobalVariables.size())
        return XACTENGINE_E_INVALIDVARIABLEINDEX;
    *value = m_GlobalVariables[index].value;
    return S_OK;
}

HRESULT IXACT3Engine::SetGlobalVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (index >= m_GlobalVariables.size())
        return XACTENGINE_E_INVALIDVARIABLEINDEX;
    audio::VariableDesc& variable = m_GlobalVariables[index];
    // Out-of-range values are clamped, not refused: SpeedOfSound with its built-in range of 0 to
    // 1e30, set to -5, stores 0.
    variable.value = std::clamp(value, variable.minimum, variable.maximum);
    return S_OK;
}

XACTVARIABLEINDEX IXACT3Engine::FindCueVariable(const std::string& name) const
{
    for (size_t i = 0; i < m_CueVariables.size(); ++i)
        if (m_CueVariables[i].name == name)
            return static_cast<XACTVARIABLEINDEX>(i);
    return XACTVARIABLEINDEX_INVALID;
}

IXACT3WaveBank* IXACT3Engine::FindWaveBank(const std::string& name)
{
    for (IXACT3WaveBank* bank : m_WaveBanks)
        if (bank->m_Name == name)
            return bank;
    return nullptr;
}

void IXACT3Engine::ForgetCue(IXACT3Cue* cue)
{
    // Only unlinks the cue, every occurrence of it; deleting it is left to the caller.
    m_Cues.erase(std::remove(m_Cues.begin(), m_Cues.end(), cue), m_Cues.end());
}
