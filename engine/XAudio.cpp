#include "engine/XAudio.h"
#include "engine/CallJournal.h"

#include <cstring>

CXAudio::CXAudio()
    : m_Initialized(false), m_3DUpdates(false), m_MusicBankPrepared(false), m_VoiceBankPrepared(false),
      m_MusicTrackEnded(false), m_MusicStopped(false), m_MusicReady(false), m_PlaylistCues(),
      m_CategoryIndices(), m_CategoryVolumes(), m_OutputChannels(0), m_MusicEntry(-1),
      m_pInMemoryWaveBank(nullptr), m_pMusicWaveBank(nullptr), m_pVoiceWaveBank(nullptr),
      m_pSoundBank(nullptr), m_pEngine(nullptr), m_MusicCue(nullptr), m_LoopCues(),
      m_pMappedWaveBank(nullptr), m_pSoundBankImage(nullptr), m_hMusicStreamFile(nullptr),
      m_hVoiceStreamFile(nullptr), m_UpdateParity(0), m_MatrixCoefficients(), m_PlaylistNames(),
      m_LastVolumeUpdate(0.0), m_FootstepsThisFrame(0), m_ImpactsThisFrame(0), m_DeviceName()
{
    strcpy(m_DeviceName, "NO AUDIO DEVICE");
}

HRESULT CXAudio::Initialize()
{
    RecordCall("CXAudio::Initialize");
    return S_OK;
}

void CXAudio::Update()
{
    RecordCall("CXAudio::Update");
}

void CXAudio::Shutdown()
{
    RecordCall("CXAudio::Shutdown");
}

HRESULT CXAudio::PlayCue(const char* name)
{
    (void)name;
    return S_FALSE;
}

HRESULT CXAudio::Play3DCue(const char* name, const D3DXVECTOR3* position)
{
    (void)name;
    (void)position;
    return S_FALSE;
}

void CXAudio::PlayMusicTrack(int entry)
{
    (void)entry;
}

void CXAudio::PlayRandomMusicTrack(int stopCurrent)
{
    (void)stopCurrent;
}

void CXAudio::StopMusic()
{
}

void CXAudio::PlayVoiceOver(int kind)
{
    (void)kind;
}

void CXAudio::PlayPoliceDemand(const D3DXVECTOR3* position)
{
    (void)position;
}

void CXAudio::PlayPoliceChatter(int kind)
{
    (void)kind;
}

void CXAudio::PlayCivilianReaction(int kind, const D3DXVECTOR3* position)
{
    (void)kind;
    (void)position;
}

void CXAudio::PlayEnterVehicleCue(int entityType)
{
    (void)entityType;
}

void CXAudio::PlayBulletImpact(int surface, const D3DXVECTOR3* position)
{
    (void)surface;
    (void)position;
}

void CXAudio::PlayFootstep(int surface, const D3DXVECTOR3* position, float speed)
{
    (void)surface;
    (void)position;
    (void)speed;
}

void CXAudio::PlayHitSound(int entityType, const D3DXVECTOR3* position, float strength)
{
    (void)entityType;
    (void)position;
    (void)strength;
}

void CXAudio::SetVoiceoverVolume(float volume)
{
    (void)volume;
}

void CXAudio::SetDefaultVolume(float volume)
{
    (void)volume;
}

void CXAudio::SetMusicVolume(float volume)
{
    (void)volume;
}

HRESULT CXAudio::GetErrorText(const char* context, HRESULT result)
{
    (void)context;
    return result;
}

void CXAudio::OnNotification(const XACT_NOTIFICATION* notification)
{
    (void)notification;
}
