// The wave banks and sound banks of the sound layer (see XactEngine.h).
#include "platform/audio/XactEngine.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"

#include <AL/al.h>

#include <algorithm>
#include <cstdio>

namespace
{
    // Only mono and stereo at 8 or 16 bits reach here, as ParseWave accepts nothing else; any
    // other channel count is treated as stereo.
    ALenum BufferFormat(const audio::WaveFormat& format)
    {
        if (format.channels == 1)
            return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
        return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    }

    // Reads the rest of an open file from an offset, at most the manifest limit.
    bool ReadFromOffset(FILE* file, uint32_t offset, std::vector<uint8_t>* bytes)
    {
        // Everything from offset to the end of the file is read.
        if (fseek(file, offset, SEEK_SET) != 0)
            return false;
        uint8_t block[8192];
        size_t got;
        while ((got = fread(block, 1, sizeof(block), file)) > 0)
        {
            // An image that would exceed kMaxManifestBytes is refused rather than truncated; an
            // empty read fails too.
            if (bytes->size() + got > audio::kMaxManifestBytes)
                return false;
            bytes->insert(bytes->end(), block, block + got);
        }
        return !bytes->empty();
    }
}

// ---- wave banks ----

IXACT3WaveBank::IXACT3WaveBank(IXACT3Engine* engine, const audio::WaveBankDesc& description)
    : m_Engine(engine), m_Name(description.name), m_Streaming(description.streaming)
{
    // A buffer of 0 marks a wave with no device buffer. Streaming banks never call LoadWaves, so
    // theirs stay 0.
    for (const audio::WaveDesc& wave : description.waves)
        m_Waves.push_back({ wave.name, wave.file, 0 });
}

IXACT3WaveBank::~IXACT3WaveBank()
{
    // Only buffers that loaded are deleted; failed waves were reset to 0.
    for (Wave& wave : m_Waves)
        if (wave.buffer)
            alDeleteBuffers(1, &wave.buffer);
}

bool IXACT3WaveBank::LoadWaves()
{
    int loaded = 0;
    for (Wave& wave : m_Waves)
    {
        audio::WaveData data;
        if (!audio::ReadWaveFile(wave.file.c_str(), &data))
            continue;   // logged; cues on this wave fail when played
        // Clears any pending error so the check below reflects only these two calls.
        alGetError();
        alGenBuffers(1, &wave.buffer);
        alBufferData(wave.buffer, BufferFormat(data.format), data.samples.data(),
                     static_cast<ALsizei>(data.samples.size()), static_cast<ALsizei>(data.format.sampleRate));
        if (alGetError() != AL_NO_ERROR)
        {
            sys::LogError("Audio::[Unable to load wave '%s' into the device]", wave.file.c_str());
            // The generated name is released even though its data was refused.
            alDeleteBuffers(1, &wave.buffer);
            wave.buffer = 0;
            continue;
        }
        ++loaded;
    }
    // A bank counts as loaded if one wave loads, or if it has no waves. Failed waves stay listed
    // with buffer 0, so cues that pick them fail in Attach with XACTENGINE_E_READFILE.
    return loaded > 0 || m_Waves.empty();
}

bool IXACT3WaveBank::CheckWaves()
{
    // Only logs, and returns true in every case: streaming waves are opened per cue when played,
    // so a missing file fails then.
    for (const Wave& wave : m_Waves)
        if (!sys::FileExists(wave.file.c_str()))
            sys::LogError("Audio::[Streaming wave '%s' is missing]", wave.file.c_str());
    return true;
}

const IXACT3WaveBank::Wave* IXACT3WaveBank::FindWave(const std::string& name) const
{
    // Linear search; with duplicate names the first wave wins.
    for (const Wave& wave : m_Waves)
        if (wave.name == name)
            return &wave;
    return nullptr;
}

HRESULT IXACT3WaveBank::Destroy()
{
    // The engine is copied to a local because the lock guard's mutex belongs to the engine and
    // must stay locked past the delete this below.
    IXACT3Engine* engine = m_Engine;
    std::lock_guard<std::mutex> lock(engine->m_Mutex);
    // Cues playing from this bank go with it.
    for (size_t i = 0; i < engine->m_Cues.size();)
    {
        IXACT3Cue* cue = engine->m_Cues[i];
        if (cue->m_WaveBank != this)
        {
            ++i;
            continue;
        }
        // Erasing without advancing i lets the next cue slide into slot i. Playing cues report
        // CUESTOP before deletion; prepared or stopped ones go without notice.
        if (cue->m_State == XACT_CUESTATE_PLAYING)
            engine->Notify({ XACTNOTIFICATIONTYPE_CUESTOP, nullptr, cue, cue->m_Index, cue->m_Bank, nullptr });
        engine->m_Cues.erase(engine->m_Cues.begin() + static_cast<long>(i));
        delete cue;
    }
    engine->m_WaveBanks.erase(std::remove(engine->m_WaveBanks.begin(), engine->m_WaveBanks.end(), this),
                              engine->m_WaveBanks.end());
    // Must come last: the destructor frees the device buffers, and every cue that used them is
    // already gone.
    delete this;
    return S_OK;
}

HRESULT IXACT3Engine::AddWaveBank(IXACT3WaveBank* bank, IXACT3WaveBank** out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Ownership passes here: a refused bank is deleted, so the caller must not touch it after an
    // error. Bank names are unique within the engine.
    if (m_WaveBanks.size() >= kMaxBanks || FindWaveBank(bank->m_Name))
    {
        sys::LogError("Audio::[Wave bank '%s' refused: a bank of that name exists or there are too many banks]",
                      bank->m_Name.c_str());
        delete bank;
        return XACTENGINE_E_INVALIDUSAGE;
    }
    // PrepareLocked refuses wave banks not marked prepared; every bank is marked when it is added.
    bank->m_Prepared = true;
    m_WaveBanks.push_back(bank);
    *out = bank;
    return S_OK;
}

// The third argument is ignored. Waves are loaded before AddWaveBank checks the name, so a
// duplicate loads and is then deleted, which frees its buffers.
HRESULT IXACT3Engine::CreateInMemoryWaveBank(const void* buffer, uint32_t size, uint32_t, IXACT3WaveBank** bank)
{
    if (!m_Initialized)
        return XACTENGINE_E_NOTINITIALIZED;
    audio::WaveBankDesc description;
    if (!bank || !audio::ParseWaveBank(buffer, size, "in-memory wave bank", &description))
        return XACTENGINE_E_INVALIDDATA;
    IXACT3WaveBank* created = new IXACT3WaveBank(this, description);
    if (!created->LoadWaves())
    {
        sys::LogError("Audio::[Wave bank '%s' has no wave that loads]", description.name.c_str());
        delete created;
        return XACTENGINE_E_READFILE;
    }
    return AddWaveBank(created, bank);
}

HRESULT IXACT3Engine::CreateStreamingWaveBank(const XACT_STREAMING_PARAMETERS* parameters, IXACT3WaveBank** bank)
{
    if (!m_Initialized)
        return XACTENGINE_E_NOTINITIALIZED;
    if (!parameters || !parameters->file || !bank)
        return E_INVALIDARG;
    std::vector<uint8_t> bytes;
    // parameters->file is used as a FILE* already open on the bank image.
    if (!ReadFromOffset(static_cast<FILE*>(parameters->file), parameters->offset, &bytes))
    {
        sys::LogError("Audio::[Unable to read a streaming wave bank]");
        return XACTENGINE_E_READFILE;
    }
    audio::WaveBankDesc description;
    if (!audio::ParseWaveBank(bytes.data(), bytes.size(), "streaming wave bank", &description))
        return XACTENGINE_E_INVALIDDATA;
    // Forced to streaming whatever the description says, so its cues read their waves through
    // WaveReader.
    description.streaming = true;
    IXACT3WaveBank* created = new IXACT3WaveBank(this, description);
    // The result is ignored; missing files are only logged.
    created->CheckWaves();
    return AddWaveBank(created, bank);
}

// ---- sound banks ----

IXACT3SoundBank::IXACT3SoundBank(IXACT3Engine* engine, audio::SoundBankDesc description)
    : m_Engine(engine), m_Description(std::move(description))
{
}

HRESULT IXACT3Engine::CreateSoundBank(const void* buffer, uint32_t size, uint32_t, IXACT3SoundBank** bank)
{
    if (!m_Initialized)
        return XACTENGINE_E_NOTINITIALIZED;
    audio::SoundBankDesc description;
    if (!bank || !audio::ParseSoundBank(buffer, size, "sound bank", &description))
        return XACTENGINE_E_INVALIDDATA;
    // Parsing touches no engine state, so the lock is taken only afterwards.
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A full engine refuses the bank without logging.
    if (m_SoundBanks.size() >= kMaxBanks)
        return XACTENGINE_E_INVALIDUSAGE;
    // Unknown names are logged but the bank is kept: the cue constructor falls back to category 0
    // and drops those curves.
    for (const audio::CueDesc& cue : description.cues)
    {
        if (GetCategory(cue.category.c_str()) == XACTCATEGORY_INVALID)
            sys::LogError("Audio::[Cue '%s' names the unknown category '%s'; it plays in Default]",
                          cue.name.c_str(), cue.category.c_str());
        for (const audio::CurveDesc& curve : cue.curves)
            if (FindCueVariable(curve.variable) == XACTVARIABLEINDEX_INVALID)
                sys::LogError("Audio::[Cue '%s' has a curve over the unknown variable '%s'; it is ignored]",
                              cue.name.c_str(), curve.variable.c_str());
    }
    *bank = new IXACT3SoundBank(this, std::move(description));
    m_SoundBanks.push_back(*bank);
    return S_OK;
}

// The index is the cue's position in the description; with duplicate names the first wins.
XACTINDEX IXACT3SoundBank::GetCueIndex(const char* name)
{
    if (!name)
        return XACTINDEX_INVALID;
    for (size_t i = 0; i < m_Description.cues.size(); ++i)
        if (m_Description.cues[i].name == name)
            return static_cast<XACTINDEX>(i);
    return XACTINDEX_INVALID;
}

// The flags and offset arguments are ignored.
HRESULT IXACT3SoundBank::Prepare(XACTINDEX cueIndex, uint32_t, int32_t, IXACT3Cue** cue)
{
    if (!cue)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_Engine->m_Mutex);
    return PrepareLocked(cueIndex, cue);
}

HRESULT IXACT3SoundBank::Play(XACTINDEX cueIndex, uint32_t, int32_t, IXACT3Cue** cue)
{
    std::lock_guard<std::mutex> lock(m_Engine->m_Mutex);
    IXACT3Cue* created = nullptr;
    HRESULT result = PrepareLocked(cueIndex, &created);
    if (FAILED(result))
        return result;
    // PrepareLocked already added the cue to m_Cues and sent CUEPREPARED, so it must be forgotten
    // before being deleted.
    if (!created->StartLocked())
    {
        m_Engine->ForgetCue(created);
        delete created;
        return E_FAIL;
    }
    // A cue played without an out pointer has no handle held by the caller and is marked for
    // auto-release.
    created->m_AutoRelease = cue == nullptr;
    if (cue)
        *cue = created;
    return S_OK;
}

HRESULT IXACT3SoundBank::PrepareLocked(XACTINDEX cueIndex, IXACT3Cue** cue)
{
    if (cueIndex >= m_Description.cues.size())
        return XACTENGINE_E_INVALIDCUEINDEX;
    // Every cue the engine holds counts against the limit, whether prepared, playing or stopped.
    if (m_Engine->m_Cues.size() >= IXACT3Engine::kMaxVoices)
        return XACTENGINE_E_INSTANCELIMITFAILTOPLAY;
    const audio::CueDesc& description = m_Description.cues[cueIndex];
    float total = 0.0f;
    for (const audio::VariationDesc& variation : description.variations)
        total += variation.weight;
    // Weighted choice: with weights 1 and 3 the total is 4; a pick of 2.5 is not below 1, leaves
    // 1.5, which is below 3, so the second variation is chosen.
    float pick = std::uniform_real_distribution<float>(0.0f, total)(m_Engine->m_Random);
    // Falling back to the last variation covers a pick that rounding carries past the final
    // weight.
    const audio::VariationDesc* chosen = &description.variations.back();
    for (const audio::VariationDesc& variation : description.variations)
    {
        if (pick < variation.weight)
        {
            chosen = &variation;
            break;
        }
        pick -= variation.weight;
    }
    // Wave banks are looked up by name at prepare time, so a variation may name a bank added after
    // the sound bank.
    IXACT3WaveBank* waveBank = m_Engine->FindWaveBank(chosen->bank);
    if (!waveBank)
        return XACTENGINE_E_NOWAVEBANK;
    if (!waveBank->m_Prepared)
        return XACTENGINE_E_WAVEBANKNOTPREPARED;
    const IXACT3WaveBank::Wave* wave = waveBank->FindWave(chosen->wave);
    if (!wave)
        return XACTENGINE_E_INVALIDWAVEINDEX;
    // The cue joins m_Cues only after Attach succeeds, so a failed attach is simply deleted.
    IXACT3Cue* created = new IXACT3Cue(m_Engine, this, cueIndex);
    HRESULT result = created->Attach(waveBank, wave);
    if (FAILED(result))
    {
        delete created;
        return result;
    }
    m_Engine->m_Cues.push_back(created);
    m_Engine->Notify({ XACTNOTIFICATIONTYPE_CUEPREPARED, nullptr, created, cueIndex, this, nullptr });
    *cue = created;
    return S_OK;
}

HRESULT IXACT3SoundBank::Destroy()
{
    IXACT3Engine* engine = m_Engine;
    std::lock_guard<std::mutex> lock(engine->m_Mutex);
    for (size_t i = 0; i < engine->m_Cues.size();)
    {
        IXACT3Cue* cue = engine->m_Cues[i];
        if (cue->m_Bank != this)
        {
            ++i;
            continue;
        }
        if (cue->m_State == XACT_CUESTATE_PLAYING)
            engine->Notify({ XACTNOTIFICATIONTYPE_CUESTOP, nullptr, cue, cue->m_Index, this, nullptr });
        engine->m_Cues.erase(engine->m_Cues.begin() + static_cast<long>(i));
        delete cue;
    }
    // Sent after the bank's cues are gone and before the bank leaves the engine's list.
    engine->Notify({ XACTNOTIFICATIONTYPE_SOUNDBANKDESTROYED, nullptr, nullptr, XACTINDEX_INVALID, this, nullptr });
    engine->m_SoundBanks.erase(std::remove(engine->m_SoundBanks.begin(), engine->m_SoundBanks.end(), this),
                               engine->m_SoundBanks.end());
    delete this;
    return S_OK;
}
