// platform/d3d9/SurfaceSave.h
//
// Writing a surface's texels to an image file: the CPU half of
// D3DXSaveSurfaceToFile (screenshots as BMP, JPEG or PNG) and of
// D3DXSaveTextureToFile for a plain 2D texture. The device core reads the
// surface back into BGRA bytes (D3DCOLOR order, rows top-down) and hands them
// here with the file type the caller chose.
//
// BMP, JPEG, PNG and TGA are written through DevIL under sys::DevilMutex();
// DDS through our own writer (DdsFile.h, which also writes cube maps). A
// surface without alpha (an X8R8G8B8 back buffer) is written without an alpha
// channel; JPEG never has one. The path is a game path (Windows-style,
// resolved case-insensitively); an existing file is replaced. Main thread: a
// failure logs one line through sys::LogError and returns false.
#pragma once

#include <cstdint>

namespace d3dx
{
    // The values follow the D3DXIFF numbering the callers already use.
    enum class SaveFileType
    {
        Bmp = 0,
        Jpg = 1,
        Tga = 2,
        Png = 3,
        Dds = 4,
    };

    struct SurfaceTexels
    {
        int            width = 0;
        int            height = 0;
        int            pitch = 0;          // bytes from one row to the next, at least width * 4
        const uint8_t* bgra = nullptr;
        bool           hasAlpha = true;    // false: the fourth byte is padding
    };

    bool SaveSurfaceToFile(const char* path, SaveFileType type, const SurfaceTexels& surface);
}
