/*
 * Keeps a single video playback in the file-wide s_Video: a decoder, the texture it feeds and the
 * last frame taken. InitVideoTexture releases any earlier playback, reads the file, opens the
 * decoder and creates the texture, and only then starts the thread. UpdateVideoTexture runs on the
 * main thread; it reports a thread failure once and copies the newest frame into the locked
 * texture. The decoder is stored in s_Video only after it has started, so a failure at any step
 * leaves no decoder behind.
 */
#include "platform/video/VideoTexture.h"

#include "platform/d3d9/D3D9Enums.h"
#include "platform/system/Log.h"
#include "platform/system/RegularFile.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoFrame.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace
{
    struct VideoTextureState
    {
        std::unique_ptr<video::CVideoDecoder> decoder;
        IDirect3DTexture9*                    texture = nullptr;
        D3DFORMAT                             format = D3DFMT_X8R8G8B8;
        video::VideoFrame                     frame;   // the last frame taken, main thread only
        bool                                  failureReported = false;
    };
    VideoTextureState s_Video;

    bool DeviceNeedsPowerOfTwo(IDirect3DDevice9* device)
    {
        D3DCAPS9 caps = {};
        // A failed capabilities query counts as no power-of-two requirement.
        return SUCCEEDED(device->GetDeviceCaps(&caps)) && (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    }

    HRESULT CreateTexture(IDirect3DDevice9* device, int width, int height)
    {
        int w = 0, h = 0;
        // A 640 x 480 video on a device that needs powers of two gets a 1024 x 512 texture.
        video::TextureSizeFor(width, height, DeviceNeedsPowerOfTwo(device), &w, &h);
        HRESULT hr = device->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, 0,
                                           D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &s_Video.texture, nullptr);
        if (FAILED(hr) || !s_Video.texture)
        {
            video::ReportVideoError("Could not create the D3DX texture!  hr=0x%x", static_cast<unsigned>(hr));
            s_Video.texture = nullptr;
            return FAILED(hr) ? hr : E_FAIL;
        }
        D3DSURFACE_DESC desc = {};
        hr = s_Video.texture->GetLevelDesc(0, &desc);
        if (FAILED(hr))
        {
            video::ReportVideoError("Could not get level Description of D3DX texture! hr = 0x%x",
                                    static_cast<unsigned>(hr));
            return hr;
        }
        // CopyFrame writes only these two layouts, so any other format the device picks is
        // refused.
        if (desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A1R5G5B5)
        {
            video::ReportVideoError("Texture is format we can't handle! Format = 0x%x",
                                    static_cast<unsigned>(desc.Format));
            return E_FAIL;
        }
        s_Video.format = desc.Format;
        return S_OK;
    }

    // The frame's rows into the locked texture, never past either's edges.
    void CopyFrame(const video::VideoFrame& frame, const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc)
    {
        // Takes the smaller of frame and texture on each axis; with a power-of-two texture the
        // frame fills the top-left corner, and this copy leaves the rest of the texture alone.
        const int width = frame.width < static_cast<int>(desc.Width) ? frame.width : static_cast<int>(desc.Width);
        const int height =
            frame.height < static_cast<int>(desc.Height) ? frame.height : static_cast<int>(desc.Height);
        uint8_t* target = static_cast<uint8_t*>(locked.pBits);
        for (int y = 0; y < height; ++y)
        {
            const uint8_t* source = frame.rows.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.stride);
            // Rows advance by the texture's pitch, which can be more than width x 4 bytes.
            uint8_t* row = target + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch);
            if (s_Video.format == D3DFMT_A1R5G5B5)
                video::ConvertRowToA1R5G5B5(source, reinterpret_cast<uint16_t*>(row), width);
            else
                video::ConvertRowToX8R8G8B8(source, reinterpret_cast<uint32_t*>(row), width);
        }
    }
}

namespace video
{
    void ReportVideoError(const char* format, ...)
    {
        char text[1023];
        va_list args;
        va_start(args, format);
        // vsnprintf cuts a longer message short to fit the buffer.
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        sys::LogError("DirectShow Texture3D9 Sample: %s", text);
    }
}

HRESULT InitVideoTexture(IDirect3DDevice9* device, const char* path)
{
    // Releasing first stops any earlier thread and resets s_Video, even when the arguments are
    // then refused.
    ReleaseVideoTexture();
    if (!device || !path)
        return E_FAIL;
    std::vector<uint8_t> bytes;
    const sys::RegularFile status = sys::ReadRegularFile(path, video::kMaxVideoFileBytes, &bytes);
    if (status != sys::RegularFile::Ok)
    {
        video::ReportVideoError("Could not add source filter to graph!  '%s' is %s", path,
                                sys::RegularFileRefusal(status));
        return video::VFW_E_NOT_FOUND;
    }
    auto decoder = std::make_unique<video::CVideoDecoder>();
    int width = 0, height = 0;
    if (!decoder->Open(std::move(bytes), &width, &height))
    {
        video::ReportVideoError("Could not render source output pin!  '%s': %s", path, decoder->Error().c_str());
        return E_FAIL;
    }
    const HRESULT hr = CreateTexture(device, width, height);
    if (FAILED(hr))
    {
        // The decoder here has not started and is destroyed on return; this call releases a
        // texture that was created before a later step failed.
        ReleaseVideoTexture();
        return hr;
    }
    if (!decoder->Start())
    {
        video::ReportVideoError("Could not run the DirectShow graph!  hr=0x%x", static_cast<unsigned>(E_FAIL));
        ReleaseVideoTexture();
        return E_FAIL;
    }
    s_Video.decoder = std::move(decoder);
    return S_OK;
}

void UpdateVideoTexture()
{
    if (!s_Video.decoder || !s_Video.texture)
        return;
    // Reported only once per playback, and only after the thread has ended, when the error string
    // can no longer change.
    if (!s_Video.failureReported && !s_Video.decoder->Error().empty() && !s_Video.decoder->IsRunning())
    {
        s_Video.failureReported = true;
        video::ReportVideoError("Could not decode the video: %s", s_Video.decoder->Error().c_str());
    }
    // Returns false when nothing is newer than the frame taken last, so the texture is locked only
    // for a new frame.
    if (!s_Video.decoder->Frames().TakeNewest(&s_Video.frame))
        return;
    D3DSURFACE_DESC desc = {};
    D3DLOCKED_RECT locked = {};
    if (FAILED(s_Video.texture->GetLevelDesc(0, &desc)) || FAILED(s_Video.texture->LockRect(0, &locked, nullptr, 0)))
        return;
    // On null bits the copy is skipped, but the successful lock is still undone.
    if (locked.pBits)
        CopyFrame(s_Video.frame, locked, desc);
    s_Video.texture->UnlockRect(0);
}

IDirect3DTexture9* GetVideoTexture()
{
    return s_Video.texture;
}

bool IsVideoDecoding()
{
    return s_Video.decoder && s_Video.decoder->IsRunning();
}

int VideoDecoderThreadCount()
{
    return video::CVideoDecoder::LiveThreads();
}

void ReleaseVideoTexture()
{
    s_Video.decoder.reset();   // stops and joins the thread first
    if (s_Video.texture)
        s_Video.texture->Release();
    s_Video.texture = nullptr;
    // The serial goes back to 0 because a new decoder's first frame also has serial 1; a kept
    // serial of 1 would make TakeNewest refuse that frame.
    s_Video.frame = video::VideoFrame();
    s_Video.failureReported = false;
}
