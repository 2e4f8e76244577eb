/*
 * Lists, opens and closes OpenAL output devices. Three globals, each guarded by one mutex, shape
 * this: a loopback switch, a simulated-failure switch, and the open loopback device. ListRenderers
 * builds the choices. OpenRenderer opens one, diverting to the OpenAL Soft loopback extension when
 * the switch is on and the entry is the loopback one. CreateOutputContext gives that device the
 * fixed 16-bit stereo format, RenderLoopback pulls mixed samples from it, and CloseRenderer
 * forgets it before closing.
 */
#include "platform/audio/AudioDevice.h"
#include "platform/system/Log.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstring>
#include <mutex>

namespace
{
    std::mutex g_DeviceMutex;
    bool       g_Loopback = false;
    bool       g_Failure = false;
    ALCdevice* g_LoopbackDevice = nullptr;   // the open loopback device, if any

    // Used as both the identifier and the display name of the single loopback renderer.
    const char* kLoopbackName = "Loopback";

    void AddRenderer(std::vector<XACT_RENDERER_DETAILS>* renderers, const char* name, bool isDefault)
    {
        XACT_RENDERER_DETAILS details = {};
        // snprintf cuts names longer than the fixed fields and always terminates them.
        snprintf(details.rendererID, sizeof(details.rendererID), "%s", name);
        snprintf(details.displayName, sizeof(details.displayName), "%s", name);
        details.defaultDevice = isDefault;
        renderers->push_back(details);
    }

    ALCdevice* OpenLoopback()
    {
        ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (!device)
        {
            sys::LogError("Audio::[Unable to open the loopback device]");
            return nullptr;
        }
        // The format is checked here so that the attributes CreateOutputContext later requests for
        // this device are known to be accepted.
        if (!alcIsRenderFormatSupportedSOFT(device, audio::kLoopbackRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT))
        {
            sys::LogError("Audio::[The loopback device refuses 16-bit stereo]");
            alcCloseDevice(device);
            return nullptr;
        }
        // Recorded so RenderLoopback and CreateOutputContext can recognise this device.
        g_LoopbackDevice = device;
        return device;
    }
}

void audio::SetLoopbackOutput(bool enabled)
{
    std::lock_guard<std::mutex> lock(g_DeviceMutex);
    g_Loopback = enabled;
}

void audio::SetDeviceFailure(bool enabled)
{
    std::lock_guard<std::mutex> lock(g_DeviceMutex);
    g_Failure = enabled;
}

bool audio::LoopbackOutput()
{
    std::lock_guard<std::mutex> lock(g_DeviceMutex);
    return g_Loopback;
}

bool audio::RenderLoopback(int16_t* samples, int frames)
{
    std::lock_guard<std::mutex> lock(g_DeviceMutex);
    if (!g_LoopbackDevice || frames <= 0)
        return false;
    // Writes 2 * frames values. The lock keeps CloseRenderer from closing the device during the
    // render.
    alcRenderSamplesSOFT(g_LoopbackDevice, samples, frames);
    return true;
}

void audio::ListRenderers(std::vector<XACT_RENDERER_DETAILS>* renderers)
{
    renderers->clear();
    std::lock_guard<std::mutex> lock(g_DeviceMutex);
    if (g_Failure)
        return;
    if (g_Loopback)
    {
        AddRenderer(renderers, kLoopbackName, true);
        return;
    }
    // The specifier list is a run of NUL-terminated names ended by an empty one, walked below.
    bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    // The default entry is marked by string match, so a missing default leaves no entry marked.
    const ALCchar* fallback = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER
                                                        : ALC_DEFAULT_DEVICE_SPECIFIER);
    for (const ALCchar* name = list; name && *name; name += strlen(name) + 1)
        AddRenderer(renderers, name, fallback && strcmp(name, fallback) == 0);
}

ALCdevice* audio::OpenRenderer(const XACT_RENDERER_DETAILS& renderer)
{
    std::lock_guard<std::mutex> lock(g_DeviceMutex);
    if (g_Failure)
    {
        sys::LogError("Audio::[No audio device can be opened]");
        return nullptr;
    }
    // Any other entry, or loopback switched off, opens an ordinary device by name.
    if (g_Loopback && strcmp(renderer.rendererID, kLoopbackName) == 0)
        return OpenLoopback();
    ALCdevice* device = alcOpenDevice(renderer.rendererID);
    if (!device)
        sys::LogError("Audio::[Unable to open audio device '%s']", renderer.rendererID);
    return device;
}

void audio::CloseRenderer(ALCdevice* device)
{
    if (!device)
        return;
    std::lock_guard<std::mutex> lock(g_DeviceMutex);
    // Clearing the pointer under the lock makes RenderLoopback return false from then on.
    if (device == g_LoopbackDevice)
        g_LoopbackDevice = nullptr;
    alcCloseDevice(device);
}

ALCcontext* audio::CreateOutputContext(ALCdevice* device)
{
    bool loopback;
    {
        std::lock_guard<std::mutex> lock(g_DeviceMutex);
        loopback = device == g_LoopbackDevice;
    }
    // The list ends with 0. Ordinary devices pass null and get OpenAL's default attributes.
    ALCint loopbackAttributes[] = { ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                    ALC_FREQUENCY, kLoopbackRate, 0 };
    ALCcontext* context = alcCreateContext(device, loopback ? loopbackAttributes : nullptr);
    if (!context)
        sys::LogError("Audio::[Unable to create an audio context (error 0x%x)]", alcGetError(device));
    return context;
}
