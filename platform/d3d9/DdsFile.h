// platform/d3d9/DdsFile.h
//
// Our own reader and writer of DirectDraw Surface (.dds) files, the container
// the game ships its cube maps and block-compressed textures in. It serves
// D3DXCreateCubeTextureFromFile(Ex) (the six faces of "cubemap.dds" and the
// fp16 sky cube), D3DXCreateTextureFromFile(Ex) when the file is a DDS (the
// DXT textures), and D3DXSaveTextureToFile with the DDS type (the dynamic
// environment cube saved to the cache).
//
// What is read: 2D textures and full cube maps (all six faces), any number of
// mip levels, in the formats the game uses: DXT1, DXT3 and DXT5 blocks (kept
// compressed, for backends that sample them directly), A8R8G8B8, X8R8G8B8,
// and the float formats R16F, G16R16F, A16B16G16R16F, R32F, G32R32F and
// A32B32G32R32F. Volume textures, partial cubes and the extended (DX10)
// header are refused as unsupported.
//
// A file is outside input: every size in the header is checked against the
// file's length before a byte is copied, and nothing is read past the buffer.
// ParseDds never logs, so a loader thread may call it; LoadDdsFile and
// LoadDdsMemory log exactly one line through sys::LogError on failure (main
// thread) and return the same code.
//
// DecodeSurfaceToBgra turns any supported surface into 32-bit BGRA texels
// (the bytes of an A8R8G8B8 texture), for backends without S3TC and for
// colour readers: DXT blocks are decoded in software, floats are clamped to
// 0..1, channels a format lacks read as 1 (alpha) or 0 (colour) except that
// one- and two-channel float formats read 1 in the missing colour channels,
// as the sampler returns them.
//
// Surfaces are stored face by face, each face with its levels from the
// largest down: Surface(face, level). Faces are in the file's order +X, -X,
// +Y, -Y, +Z, -Z. Rows are top-down, tightly packed (compressed rows are rows
// of 4x4 blocks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx
{
    // Texel formats of the graphics layer's loaders. The device core maps
    // them onto its own format codes.
    enum class PixelFormat
    {
        Unknown,
        A8R8G8B8,         // BGRA bytes
        X8R8G8B8,         // BGRX bytes, alpha ignored
        R8G8B8,           // image files without alpha (information only)
        L8,               // greyscale image files (information only)
        Dxt1,
        Dxt3,
        Dxt5,
        R16F,
        G16R16F,
        A16B16G16R16F,    // R, G, B, A halves in that order
        R32F,
        G32R32F,
        A32B32G32R32F,    // R, G, B, A floats in that order
    };

    enum class DdsResult
    {
        Ok,
        CannotOpen,        // the file is missing or unreadable
        NotDds,            // no "DDS " magic or the header is cut short
        Damaged,           // a header field is impossible or the data is cut short
        Unsupported,       // a valid file in a format or layout we do not read
        TooLarge,          // larger than kMaxDdsSide
    };

    const int kMaxDdsSide = 16384;
    const int kCubeFaces = 6;

    struct DdsSurface
    {
        int                  width = 0;
        int                  height = 0;
        std::vector<uint8_t> data;     // the level as stored in the file
    };

    struct DdsImage
    {
        PixelFormat             format = PixelFormat::Unknown;
        int                     width = 0;
        int                     height = 0;
        int                     mipLevels = 0;
        bool                    isCube = false;
        std::vector<DdsSurface> surfaces;   // faces x mipLevels

        int               FaceCount() const { return isCube ? kCubeFaces : 1; }
        const DdsSurface& Surface(int face, int level) const { return surfaces[face * mipLevels + level]; }
        DdsSurface&       Surface(int face, int level) { return surfaces[face * mipLevels + level]; }
    };

    const char* DdsResultText(DdsResult result);
    const char* PixelFormatName(PixelFormat format);

    bool   IsCompressed(PixelFormat format);
    int    BytesPerTexel(PixelFormat format);          // 0 for block formats and Unknown
    size_t SurfaceBytes(PixelFormat format, int width, int height);
    int    FullMipChainLength(int width, int height);  // levels down to 1x1

    bool      LooksLikeDds(const void* data, size_t size);   // the magic only
    DdsResult ParseDds(const void* data, size_t size, DdsImage* image);
    DdsResult LoadDdsMemory(const void* data, size_t size, const char* name, DdsImage* image);
    DdsResult LoadDdsFile(const char* path, DdsImage* image);

    // The file image of a DDS. False (and nothing written) when the image's
    // fields do not describe its surfaces.
    bool EncodeDds(const DdsImage& image, std::vector<uint8_t>* bytes);
    bool SaveDdsFile(const char* path, const DdsImage& image);   // logs one line on failure

    // Any supported surface of the given format as BGRA texels, width x height x 4 bytes.
    bool DecodeSurfaceToBgra(PixelFormat format, const DdsSurface& surface, std::vector<uint8_t>* bgra);

    float    HalfToFloat(uint16_t half);
    uint16_t FloatToHalf(float value);
}
