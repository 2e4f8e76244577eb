// platform/audio/XactTypes.h
//
// The plain types of the sound layer: result codes, indices, the runtime
// parameters, renderer details, notifications and their registration. The
// layer is shaped like a cue-based game-audio engine: the game asks for cues
// by name, sets category volumes and cue variables, and hears back through
// one notification callback on the layer's own thread.
//
// Indices are 16-bit; 0xFFFF is "none" (an unknown cue name gives it).
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class IXACT3Engine;
class IXACT3SoundBank;
class IXACT3WaveBank;
class IXACT3Cue;

typedef uint16_t XACTINDEX;
typedef uint16_t XACTCATEGORY;
typedef uint16_t XACTVARIABLEINDEX;
typedef float    XACTVARIABLEVALUE;
typedef float    XACTVOLUME;

const XACTINDEX         XACTINDEX_INVALID = 0xFFFF;
const XACTCATEGORY      XACTCATEGORY_INVALID = 0xFFFF;
const XACTVARIABLEINDEX XACTVARIABLEINDEX_INVALID = 0xFFFF;

// Result codes of the layer (the game's error table prints their texts).
const HRESULT XACTENGINE_E_ALREADYINITIALIZED      = static_cast<HRESULT>(0x8ac70001u);
const HRESULT XACTENGINE_E_NOTINITIALIZED          = static_cast<HRESULT>(0x8ac70002u);
const HRESULT XACTENGINE_E_NONOTIFICATIONCALLBACK  = static_cast<HRESULT>(0x8ac70004u);
const HRESULT XACTENGINE_E_NOTIFICATIONREGISTERED  = static_cast<HRESULT>(0x8ac70005u);
const HRESULT XACTENGINE_E_INVALIDUSAGE            = static_cast<HRESULT>(0x8ac70006u);
const HRESULT XACTENGINE_E_INVALIDDATA             = static_cast<HRESULT>(0x8ac70007u);
const HRESULT XACTENGINE_E_INSTANCELIMITFAILTOPLAY = static_cast<HRESULT>(0x8ac70008u);
const HRESULT XACTENGINE_E_NOGLOBALSETTINGS        = static_cast<HRESULT>(0x8ac70009u);
const HRESULT XACTENGINE_E_INVALIDVARIABLEINDEX    = static_cast<HRESULT>(0x8ac7000au);
const HRESULT XACTENGINE_E_INVALIDCATEGORY         = static_cast<HRESULT>(0x8ac7000bu);
const HRESULT XACTENGINE_E_INVALIDCUEINDEX         = static_cast<HRESULT>(0x8ac7000cu);
const HRESULT XACTENGINE_E_INVALIDWAVEINDEX        = static_cast<HRESULT>(0x8ac7000du);
const HRESULT XACTENGINE_E_READFILE                = static_cast<HRESULT>(0x8ac70010u);
const HRESULT XACTENGINE_E_NOWAVEBANK              = static_cast<HRESULT>(0x8ac70013u);
const HRESULT XACTENGINE_E_WAVEBANKNOTPREPARED     = static_cast<HRESULT>(0x8ac70016u);
const HRESULT XACTENGINE_E_NOAUDIODEVICE           = static_cast<HRESULT>(0x8ac70017u);

// Cue states (IXACT3Cue::GetState).
const uint32_t XACT_CUESTATE_PREPARED = 0x04;
const uint32_t XACT_CUESTATE_PLAYING  = 0x08;
const uint32_t XACT_CUESTATE_STOPPED  = 0x20;

// Stop flags.
const uint32_t XACT_FLAG_STOP_RELEASE   = 0x00;
const uint32_t XACT_FLAG_STOP_IMMEDIATE = 0x01;

// Notification types.
enum XACTNOTIFICATIONTYPE : uint8_t
{
    XACTNOTIFICATIONTYPE_NONE = 0,
    XACTNOTIFICATIONTYPE_CUEPREPARED,
    XACTNOTIFICATIONTYPE_CUESTOP,
    XACTNOTIFICATIONTYPE_SOUNDBANKDESTROYED,
    XACTNOTIFICATIONTYPE_WAVEBANKPREPARED,
    XACTNOTIFICATIONTYPE_COUNT
};

// Registration: persistent notifications stay registered until shutdown.
const uint8_t XACT_FLAG_NOTIFICATION_PERSIST = 0x01;

struct XACT_NOTIFICATION_DESCRIPTION
{
    XACTNOTIFICATIONTYPE type;
    uint8_t              flags;
    XACTINDEX            cueIndex;   // XACTINDEX_INVALID: every cue
    void*                pvContext;
};

// One notification. Handles are for comparison only: by the time the
// callback runs, a cue that stopped may already be gone.
struct XACT_NOTIFICATION
{
    XACTNOTIFICATIONTYPE type;
    void*                pvContext;
    IXACT3Cue*           pCue;
    XACTINDEX            cueIndex;
    IXACT3SoundBank*     pSoundBank;
    IXACT3WaveBank*      pWaveBank;
};

typedef void (*XACT_NOTIFICATION_CALLBACK)(const XACT_NOTIFICATION* notification);

// One output device the layer can open.
const int kXactRendererTextLength = 256;
struct XACT_RENDERER_DETAILS
{
    char rendererID[kXactRendererTextLength];
    char displayName[kXactRendererTextLength];
    bool defaultDevice;
};

// Start-up of the runtime. The global-settings buffer (may be null) is
// taken over by the runtime, which frees it with delete[].
struct XACT_RUNTIME_PARAMETERS
{
    uint32_t                   lookAheadTime;   // ms
    uint8_t*                   pGlobalSettingsBuffer;
    uint32_t                   globalSettingsBufferSize;
    int32_t                    rendererIndex;   // row of the renderer list
    XACT_NOTIFICATION_CALLBACK fnNotificationCallback;
};

// The device's final mix.
struct XACT_MIX_FORMAT
{
    uint32_t channels;
    uint32_t channelMask;
    uint32_t sampleRate;
};

// A streaming wave bank reads its description from an open file at an
// offset; its waves stream in packets from their own files.
struct XACT_STREAMING_PARAMETERS
{
    void*    file;         // FILE*, owned by the caller
    uint32_t offset;
    uint32_t flags;
    uint16_t packetSize;   // in 2 KiB sectors
};
