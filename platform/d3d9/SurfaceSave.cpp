/*
 * Checks a BGRA surface, then writes it either as a one-level DDS through the DDS writer or as
 * BMP, JPEG, TGA or PNG through DevIL. SaveSurfaceToFile validates the texels, picks the route by
 * file type and logs each failure it sees. Both routes first repack the rows tightly, dropping the
 * row padding and, when three channels are kept, each texel's fourth byte.
 */
#include "platform/d3d9/SurfaceSave.h"
#include "platform/d3d9/DdsFile.h"
#include "platform/d3d9/ImageFile.h"
#include "platform/system/DevilLock.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"

#include <IL/il.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    bool ValidSurface(const d3dx::SurfaceTexels& surface)
    {
        // A pitch below width * 4 would make each row read into the next row's texels.
        return surface.bgra && surface.width > 0 && surface.height > 0 && surface.width <= d3dx::kMaxImageSide &&
               surface.height <= d3dx::kMaxImageSide && surface.pitch >= surface.width * 4;
    }

    // Tightly packed rows, BGRA or BGR.
    std::vector<uint8_t> PackTexels(const d3dx::SurfaceTexels& surface, int channels)
    {
        std::vector<uint8_t> packed(size_t(surface.width) * surface.height * channels);
        uint8_t* out = packed.data();
        for (int y = 0; y < surface.height; ++y)
        {
            const uint8_t* row = surface.bgra + size_t(y) * surface.pitch;
            // With three channels each copy takes a texel's first three bytes, B, G and R, and
            // skips the fourth, so a 2x1 surface packs into 6 bytes.
            for (int x = 0; x < surface.width; ++x, out += channels)
                memcpy(out, row + x * 4, size_t(channels));
        }
        return packed;
    }

    ILenum DevilType(d3dx::SaveFileType type)
    {
        switch (type)
        {
        case d3dx::SaveFileType::Bmp: return IL_BMP;
        case d3dx::SaveFileType::Jpg: return IL_JPG;
        case d3dx::SaveFileType::Tga: return IL_TGA;
        case d3dx::SaveFileType::Png: return IL_PNG;
        default:                      return IL_TYPE_UNKNOWN;
        }
    }

    bool SaveWithDevil(const std::string& nativePath, d3dx::SaveFileType type, const d3dx::SurfaceTexels& surface)
    {
        // JPEG gets three channels even when the surface has alpha.
        bool alpha = surface.hasAlpha && type != d3dx::SaveFileType::Jpg;
        int channels = alpha ? 4 : 3;
        std::vector<uint8_t> packed = PackTexels(surface, channels);
        // DevIL keeps one bound image and one error stack for the whole process, so everything
        // from StartDevil to the error drain below runs under the shared mutex.
        std::lock_guard<std::mutex> lock(sys::DevilMutex());
        d3dx::StartDevil();
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        bool saved = ilTexImage(ILuint(surface.width), ILuint(surface.height), 1, ILubyte(channels),
                                alpha ? IL_BGRA : IL_BGR, IL_UNSIGNED_BYTE, packed.data());
        if (saved)
        {
            // Our rows run top-down; the writers turn them as their format wants.
            ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
            ilEnable(IL_FILE_OVERWRITE);
            saved = ilSave(DevilType(type), nativePath.c_str());
        }
        ilBindImage(0);
        ilDeleteImages(1, &image);
        // Drains DevIL's error stack so that errors left by this save are not read by the next
        // DevIL user.
        while (ilGetError() != IL_NO_ERROR)
        {
        }
        return saved;
    }

    bool SaveAsDds(const char* path, const d3dx::SurfaceTexels& surface)
    {
        d3dx::DdsImage image;
        // DDS always keeps all four bytes; the flag only says whether the fourth is alpha or
        // padding.
        image.format = surface.hasAlpha ? d3dx::PixelFormat::A8R8G8B8 : d3dx::PixelFormat::X8R8G8B8;
        image.width = surface.width;
        image.height = surface.height;
        image.mipLevels = 1;
        image.surfaces.resize(1);
        image.surfaces[0].width = surface.width;
        image.surfaces[0].height = surface.height;
        image.surfaces[0].data = PackTexels(surface, 4);
        return d3dx::SaveDdsFile(path, image);
    }
}

bool d3dx::SaveSurfaceToFile(const char* path, SaveFileType type, const SurfaceTexels& surface)
{
    if (!ValidSurface(surface))
    {
        sys::LogError("SurfaceSave::[Unable to save '%s': no texels or a bad size]", path);
        return false;
    }
    // Checked before DevilType, which maps Dds to IL_TYPE_UNKNOWN.
    if (type == SaveFileType::Dds)
        return SaveAsDds(path, surface);   // logs its own failure
    if (DevilType(type) == IL_TYPE_UNKNOWN)
    {
        sys::LogError("SurfaceSave::[Unable to save '%s': unknown file type %d]", path, int(type));
        return false;
    }
    // The game path is resolved to a native one before DevIL opens it.
    if (!SaveWithDevil(sys::ResolvePath(path), type, surface))
    {
        sys::LogError("SurfaceSave::[Unable to save '%s']", path);
        return false;
    }
    return true;
}
