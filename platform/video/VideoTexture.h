// platform/video/VideoTexture.h
//
// A video played into a texture, for the menus' video window: the file
// (by default "data\videos\testvid1.mpeg") is read whole through the checked
// reader, then decoded on a thread of its own with libavformat, libavcodec
// and libswscale into 24-bit frames, which the thread hands over through a
// CVideoFrameExchange. Once per frame the main thread puts the newest frame
// into the X8R8G8B8 texture (UpdateVideoTexture); the decoder never touches
// the texture, and the graphics context stays on the main thread.
//
// The video plays once, at its own frame rate, and its last frame stays.
// Opening again stops and releases the earlier decoder and texture first, so
// there is never more than one decoder thread. A missing or unreadable file,
// or one the libraries cannot decode, is reported with one log line
// (ReportVideoError) and leaves no texture: the window shows no picture and
// nothing else changes. A decoding failure met on the thread is reported by
// the main thread at its next update.
//
// The texture has the video's own size, or powers of two when the device's
// capabilities ask for them; the frame fills its top-left corner.
//
// Threads: every function here on the main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstdint>

namespace video
{
    const char* const kDefaultVideoFile = "data\\videos\\testvid1.mpeg";
    const uint64_t    kMaxVideoFileBytes = 256ull << 20;
    const HRESULT     VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);   // the file is not there

    void ReportVideoError(const char* format, ...) __attribute__((format(printf, 1, 2)));
}

HRESULT            InitVideoTexture(IDirect3DDevice9* device, const char* path = video::kDefaultVideoFile);
void               UpdateVideoTexture();           // the newest frame into the texture
IDirect3DTexture9* GetVideoTexture();               // null without a playing or played video
bool               IsVideoDecoding();               // the decoder thread still runs
int                VideoDecoderThreadCount();       // decoder threads alive in the process
void               ReleaseVideoTexture();           // stops the decoder, releases the texture
