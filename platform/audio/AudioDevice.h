// platform/audio/AudioDevice.h
//
// The output devices of the sound layer (its "renderers"): the OpenAL
// playback devices of the machine, listed with the default one marked. Each
// renderer's identifier and display name are the OpenAL device name.
//
// Two switches serve tests and headless runs; they apply to engines
// initialised after they are set:
// - loopback output: the renderer list holds one device, "Loopback", which
//   mixes into memory only when RenderLoopback asks for samples, so a test
//   hears exactly what the layer plays (stereo, 16 bits, kLoopbackRate);
// - device failure: the renderer list is empty and no device opens, as on a
//   machine without sound hardware.
//
// Threads: any; the switches and the open loopback device are guarded here.
#pragma once

#include "platform/audio/XactTypes.h"

#include <cstdint>
#include <vector>

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace audio
{
    const int kLoopbackRate = 44100;

    void SetLoopbackOutput(bool enabled);
    void SetDeviceFailure(bool enabled);
    bool LoopbackOutput();

    // Mixes `frames` stereo frames from the open loopback device into
    // `samples` (2 x frames values); false when none is open.
    bool RenderLoopback(int16_t* samples, int frames);

    void       ListRenderers(std::vector<XACT_RENDERER_DETAILS>* renderers);
    ALCdevice* OpenRenderer(const XACT_RENDERER_DETAILS& renderer);   // null with a log line
    void       CloseRenderer(ALCdevice* device);
    ALCcontext* CreateOutputContext(ALCdevice* device);               // null with a log line
}
