// One playing instance of a cue (see XactEngine.h).
#include "platform/audio/XactEngine.h"
#include "platform/audio/X3DAudio.h"
#include "platform/system/Log.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

namespace
{
    // Bounds that ApplyParameters clamps pitch and gain to.
    const float kMinPitch = 1.0f / 16.0f;
    const float kMaxPitch = 8.0f;
    const float kMaxGain = 8.0f;
    // Index into m_Variables whose value multiplies the pitch on every ApplyParameters.
    const XACTVARIABLEINDEX kDopplerVariable = 1;   // the second built-in cue variable

    ALenum StreamFormat(const audio::WaveFormat& format)
    {
        if (format.channels == 1)
            return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
        return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    }
}

// m_Description points into the sound bank's cue vector; it stays valid because the bank's Destroy
// deletes its cues before the bank.
IXACT3Cue::IXACT3Cue(IXACT3Engine* engine, IXACT3SoundBank* bank, XACTINDEX index)
    : m_Engine(engine), m_Bank(bank), m_Index(index), m_Description(&bank->m_Description.cues[index])
{
    XACTCATEGORY category = engine->GetCategory(m_Description->category.c_str());
    // An unknown category falls back to category 0.
    m_Category = category == XACTCATEGORY_INVALID ? 0 : category;
    // Each cue starts with its own copy of every engine cue variable's value, at the same indices
    // as m_CueVariables.
    for (const audio::VariableDesc& variable : engine->m_CueVariables)
        m_Variables.push_back(variable.value);
    // Curves over unknown variables are dropped here, as the log in CreateSoundBank says.
    for (const audio::CurveDesc& curve : m_Description->curves)
    {
        XACTVARIABLEINDEX variable = engine->FindCueVariable(curve.variable);
        if (variable != XACTVARIABLEINDEX_INVALID)
            m_Curves.push_back({ variable, &curve });
    }
}

IXACT3Cue::~IXACT3Cue()
{
    if (m_Source)
    {
        alSourceStop(m_Source);
        // Detaching the buffer before deleting the source releases it, so the bank can later
        // delete its shared buffers and the stream buffers can be deleted below.
        alSourcei(m_Source, AL_BUFFER, 0);
        alDeleteSources(1, &m_Source);
    }
    // m_Streaming is set only after the reader opened, immediately before the buffers are
    // generated, so only generated names are deleted.
    if (m_Streaming)
        alDeleteBuffers(kStreamBuffers, m_StreamBuffers);
}

HRESULT IXACT3Cue::Attach(IXACT3WaveBank* waveBank, const IXACT3WaveBank::Wave* wave)
{
    m_WaveBank = waveBank;
    // Clears any pending error so the final check covers only this attach.
    alGetError();
    alGenSources(1, &m_Source);
    if (alGetError() != AL_NO_ERROR)
    {
        m_Source = 0;
        return XACTENGINE_E_INSTANCELIMITFAILTOPLAY;
    }
    // Relative at the origin: the source's position carries only the pan direction from
    // SetMatrixCoefficients and ignores the listener.
    alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    // OpenAL caps source gain at 1 by default; raising the cap lets gains above 1 from
    // ApplyParameters take effect.
    alSourcef(m_Source, AL_MAX_GAIN, kMaxGain);
    if (waveBank->m_Streaming)
    {
        // A failure leaves m_Streaming false; the source is then deleted by the destructor when
        // PrepareLocked deletes the cue.
        if (!m_Reader.Open(wave->file.c_str()))
            return XACTENGINE_E_READFILE;
        m_Streaming = true;
        m_StreamFormat = StreamFormat(m_Reader.Format());
        alGenBuffers(kStreamBuffers, m_StreamBuffers);
    }
    else
    {
        if (!wave->buffer)
            return XACTENGINE_E_READFILE;
        alSourcei(m_Source, AL_BUFFER, static_cast<ALint>(wave->buffer));
        // Bank-loaded waves loop in OpenAL; streams loop by rewinding in FillStreamBuffer.
        alSourcei(m_Source, AL_LOOPING, m_Description->loop ? AL_TRUE : AL_FALSE);
    }
    ApplyParameters();
    return alGetError() == AL_NO_ERROR ? S_OK : E_FAIL;
}

void IXACT3Cue::ApplyParameters()
{
    // Example: cue volume 0.5 with category volume 2 and a volume curve giving 1.2 yields gain
    // 1.2.
    float gain = m_Description->volume * m_Engine->CategoryVolume(m_Category);
    float pitch = m_Description->pitch * m_Variables[kDopplerVariable];
    for (const auto& [variable, curve] : m_Curves)
    {
        float value = curve->Evaluate(m_Variables[variable]);
        if (curve->parameter == audio::kCurveVolume)
            gain *= std::max(value, 0.0f);
        else
            pitch *= value;
    }
    m_Gain = std::clamp(gain, 0.0f, kMaxGain);
    m_Pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    alSourcef(m_Source, AL_GAIN, m_Gain);
    alSourcef(m_Source, AL_PITCH, m_Pitch);
}

bool IXACT3Cue::FillStreamBuffer(uint32_t buffer)
{
    uint8_t block[kStreamBlockBytes];
    size_t got = m_Reader.Read(block, sizeof(block));
    // At the end a looping cue rewinds and reads again, so its stream ends only if reading fails.
    if (got == 0 && m_Description->loop && m_Reader.Rewind())
        got = m_Reader.Read(block, sizeof(block));
    if (got == 0)
        return false;
    alBufferData(buffer, m_StreamFormat, block, static_cast<ALsizei>(got),
                 static_cast<ALsizei>(m_Reader.Format().sampleRate));
    return true;
}

bool IXACT3Cue::StartLocked()
{
    alGetError();
    if (m_Streaming)
    {
        // Primes the queue; filling fewer than kStreamBuffers means the wave ended during priming.
        int queued = 0;
        while (queued < kStreamBuffers && FillStreamBuffer(m_StreamBuffers[queued]))
            ++queued;
        if (queued == 0)
        {
            sys::LogError("Audio::[Cue '%s' streams an empty wave]", m_Description->name.c_str());
            return false;
        }
        alSourceQueueBuffers(m_Source, queued, m_StreamBuffers);
        m_StreamEnded = queued < kStreamBuffers;
    }
    alSourcePlay(m_Source);
    if (alGetError() != AL_NO_ERROR)
        return false;
    m_State = XACT_CUESTATE_PLAYING;
    return true;
}

void IXACT3Cue::StopLocked()
{
    alSourceStop(m_Source);
    m_State = XACT_CUESTATE_STOPPED;
}

bool IXACT3Cue::Service()
{
    if (m_Streaming)
    {
        ALint processed = 0;
        alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0)
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_Source, 1, &buffer);
            // Once a fill fails the stream is marked ended and the processed buffer stays off the
            // queue.
            if (!m_StreamEnded && FillStreamBuffer(buffer))
                alSourceQueueBuffers(m_Source, 1, &buffer);
            else
                m_StreamEnded = true;
        }
    }
    ALint state = AL_STOPPED;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    // True is returned while the source is still playing or paused.
    if (state != AL_STOPPED)
        return true;
    // A stopped source whose stream has not ended ran out of queued data before the refill.
    if (m_Streaming && !m_StreamEnded)
    {
        // The stream ran dry before its end: carry on with what is queued.
        ALint queued = 0;
        alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
        if (queued > 0)
        {
            alSourcePlay(m_Source);
            return true;
        }
    }
    // False means finished: a loaded wave stopped, or a stream ended and drained.
    return false;
}

HRESULT IXACT3Cue::Play()
{
    std::lock_guard<std::mutex> lock(m_Engine->m_Mutex);
    // Only prepared cues start, so a stopped cue cannot be played again.
    if (m_State != XACT_CUESTATE_PREPARED)
        return XACTENGINE_E_INVALIDUSAGE;
    return StartLocked() ? S_OK : E_FAIL;
}

HRESULT IXACT3Cue::Stop(uint32_t)
{
    std::lock_guard<std::mutex> lock(m_Engine->m_Mutex);
    // Stopping twice is harmless; a prepared cue stops without a CUESTOP notice.
    if (m_State == XACT_CUESTATE_STOPPED)
        return S_OK;
    bool wasPlaying = m_State == XACT_CUESTATE_PLAYING;
    StopLocked();
    if (wasPlaying)
        m_Engine->Notify({ XACTNOTIFICATIONTYPE_CUESTOP, nullptr, this, m_Index, m_Bank, nullptr });
    return S_OK;
}

HRESULT IXACT3Cue::Destroy()
{
    IXACT3Engine* engine = m_Engine;
    std::lock_guard<std::mutex> lock(engine->m_Mutex);
    if (m_State == XACT_CUESTATE_PLAYING)
        engine->Notify({ XACTNOTIFICATIONTYPE_CUESTOP, nullptr, this, m_Index, m_Bank, nullptr });
    engine->ForgetCue(this);
    delete this;
    return S_OK;
}

HRESULT IXACT3Cue::GetState(uint32_t* state)
{
    std::lock_guard<std::mutex> lock(m_Engine->m_Mutex);
    *state = m_State;
    return S_OK;
}

HRESULT IXACT3Cue::SetMatrixCoefficients(uint32_t srcChannels, uint32_t dstChannels, const float* coefficients)
{
    // At most 64 coefficients are accepted, for example 8 sources by 8 outputs.
    if (!coefficients || srcChannels == 0 || dstChannels == 0 || srcChannels * dstChannels > 64)
        return E_INVALIDARG;
    // Computed before locking, since it reads only the arguments.
    float pan = X3DAudioPanFromMatrix(coefficients, srcChannels, dstChannels);
    std::lock_guard<std::mutex> lock(m_Engine->m_Mutex);
    // A unit vector in the listener's frame: OpenAL pans it without attenuation.
    alSource3f(m_Source, AL_POSITION, pan, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - pan * pan)));
    return S_OK;
}

XACTVARIABLEINDEX IXACT3Cue::GetVariableIndex(const char* name)
{
    return name ? m_Engine->FindCueVariable(name) : XACTVARIABLEINDEX_INVALID;
}

HRESULT IXACT3Cue::SetVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE value)
{
    std::lock_guard<std::mutex> lock(m_Engine->m_Mutex);
    // m_Variables holds as many entries as the engine had cue variables when this cue was built.
    if (index >= m_Variables.size())
        return XACTENGINE_E_INVALIDVARIABLEINDEX;
    if (!std::isfinite(value))
        return E_INVALIDARG;
    const audio::VariableDesc& variable = m_Engine->m_CueVariables[index];
    // Out-of-range values are clamped to the variable's bounds and take effect immediately.
    m_Variables[index] = std::clamp(value, variable.minimum, variable.maximum);
    ApplyParameters();
    return S_OK;
}

HRESULT IXACT3Cue::GetVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE* value)
{
    std::lock_guard<std::mutex> lock(m_Engine->m_Mutex);
    if (index >= m_Variables.size())
        return XACTENGINE_E_INVALIDVARIABLEINDEX;
    *value = m_Variables[index];
    return S_OK;
}

// The gain last applied, after clamping to 0..kMaxGain.
float IXACT3Cue::Gain()
{
    std::lock_guard<std::mutex> lock(m_Engine->m_Mutex);
    return m_Gain;
}

float IXACT3Cue::Pitch()
{
    std::lock_guard<std::mutex> lock(m_Engine->m_Mutex);
    return m_Pitch;
}
