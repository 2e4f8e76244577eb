// tests/platform/d3d9/ImageFixtures.h
//
// Small image files written byte by byte by the tests themselves (BMP, TGA,
// an uncompressed PNG, DDS headers), so that the readers are checked against
// files that do not come from the code under test, and a log sink that
// counts the lines the platform layer reports.
#pragma once

#include "platform/system/Log.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures
{
    // Every writer below appends to one Bytes in file order, and multi-byte fields go through the
    // Put helpers so the byte order is set in one place.
    typedef std::vector<uint8_t> Bytes;

    // Texels are given as 0xAARRGGBB, rows top-down.
    typedef std::vector<uint32_t> Texels;

    // Writes the low 16 bits little-endian, low byte first; any higher bits of v are dropped, so
    // 0x12345 writes 0x45, 0x23.
    inline void Put16(Bytes* b, uint32_t v) { b->push_back(uint8_t(v)); b->push_back(uint8_t(v >> 8)); }
    // Little-endian 32 bits as two halves: 0x11223344 writes 44 33 22 11.
    inline void Put32(Bytes* b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
    // Big-endian, high byte first, as PNG needs for chunk lengths, CRCs, IHDR fields and the
    // Adler-32 sum.
    inline void PutBig32(Bytes* b, uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            b->push_back(uint8_t(v >> shift));
    }
    // Overwrites four bytes already in the buffer, little-endian; the buffer must already hold at
    // + 4 bytes, as operator[] does not grow it.
    inline void Set32(Bytes* b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            (*b)[at + i] = uint8_t(v >> (8 * i));
    }

    // A bottom-up BMP of 24 or 32 bits.
    inline Bytes MakeBmp(int width, int height, const Texels& texels, int bits)
    {
        // Rows are padded to a multiple of four bytes: width 3 at 24 bits gives 9 bytes, and (9 +
        // 3) & ~3 = 12.
        int rowBytes = (width * bits / 8 + 3) & ~3;
        // 54 is the 14-byte file header plus the 40-byte info header; with no palette or masks the
        // texels start straight after them.
        Bytes b = { 'B', 'M' };
        Put32(&b, 54 + rowBytes * height);
        Put32(&b, 0);
        Put32(&b, 54);
        Put32(&b, 40);
        Put32(&b, uint32_t(width));
        // A positive height marks the rows as stored bottom-up, which the loop below matches.
        Put32(&b, uint32_t(height));
        Put16(&b, 1);
        Put16(&b, uint16_t(bits));
        // Compression 0, uncompressed, then the size of the texel data including row padding.
        Put32(&b, 0);
        Put32(&b, uint32_t(rowBytes * height));
        // The resolution and colour-count fields are all left zero.
        for (int i = 0; i < 4; ++i)
            Put32(&b, 0);
        // The last texel row is written first, since the header declares bottom-up storage.
        for (int y = height - 1; y >= 0; --y)
        {
            size_t start = b.size();
            for (int x = 0; x < width; ++x)
            {
                uint32_t t = texels[size_t(y) * width + x];
                // 0xAARRGGBB written low byte first gives B, G, R, and A follows only for 32 bits.
                b.push_back(uint8_t(t));
                b.push_back(uint8_t(t >> 8));
                b.push_back(uint8_t(t >> 16));
                if (bits == 32)
                    b.push_back(uint8_t(t >> 24));
            }
            // Zero padding up to rowBytes, measured from where this row began.
            while (b.size() - start < size_t(rowBytes))
                b.push_back(0);
        }
        return b;
    }

    // A bitmap in any of the layouts the game may meet: the header's length
    // (12 core, 40, 108 version 4, 124 version 5), the texel bits, the row
    // order, and for 16 and 32 bits masks (BI_BITFIELDS; 32 bits with an
    // alpha mask when alphaMask is set, 16 bits 5-6-5). 1, 4 and 8 bits take
    // a palette of the texels' distinct colours, named by clrUsed.
    struct BmpShape
    {
        // 12 selects the core header with 16-bit sizes and 3-byte palette entries; 108 and 124 put
        // the masks inside the header and pad it to this length.
        int  headerSize = 40;
        int  bits = 24;
        // Written as a negative height in the 40-byte and longer headers.
        bool topDown = false;
        // Adds the 0xFF000000 alpha mask and, like masks, turns on BI_BITFIELDS.
        bool alphaMask = false;
        bool masks = false;
    };

    inline Bytes MakeBmpShaped(int width, int height, const Texels& texels, const BmpShape& shape)
    {
        bool core = shape.headerSize == 12;
        bool bitFields = shape.masks || shape.alphaMask;
        // 16 bits use the 5-6-5 masks, anything else 8-8-8; the alpha mask is zero unless
        // alphaMask is set.
        const uint32_t masks[4] = { shape.bits == 16 ? 0xF800u : 0x00FF0000u, shape.bits == 16 ? 0x07E0u : 0x0000FF00u,
                                    shape.bits == 16 ? 0x001Fu : 0x000000FFu, shape.alphaMask ? 0xFF000000u : 0u };
        // Distinct texels in first-seen order, so palette index 0 is always the colour of the
        // top-left texel.
        std::vector<uint32_t> palette;
        if (shape.bits <= 8)
            for (uint32_t t : texels)
                if (std::find(palette.begin(), palette.end(), t) == palette.end())
                    palette.push_back(t);
        // Only the 40-byte header carries its three masks after it, 12 bytes; the 108 and 124
        // headers hold them inside their own length.
        size_t masksAfter = bitFields && shape.headerSize == 40 ? 12 : 0;
        size_t paletteBytes = palette.size() * (core ? 3 : 4);
        // For example a 40-byte header, 8 bits and 3 colours: 14 + 40 + 0 + 12 = 66.
        size_t dataOffset = 14 + size_t(shape.headerSize) + masksAfter + paletteBytes;
        // Row length rounded up to whole 32-bit words: width 5 at 4 bits is 20 bits, and (20 + 31)
        // / 32 * 4 = 4 bytes.
        int rowBytes = (width * shape.bits + 31) / 32 * 4;
        Bytes b = { 'B', 'M' };
        Put32(&b, uint32_t(dataOffset + size_t(rowBytes) * height));
        Put32(&b, 0);
        Put32(&b, uint32_t(dataOffset));
        Put32(&b, uint32_t(shape.headerSize));
        if (core)
        {
            // The core header has 16-bit width and height, so Put16 keeps their low halves.
            Put16(&b, uint32_t(width));
            Put16(&b, uint32_t(height));
            Put16(&b, 1);
            Put16(&b, uint32_t(shape.bits));
        }
        else
        {
            Put32(&b, uint32_t(width));
            Put32(&b, uint32_t(shape.topDown ? -height : height));
            Put16(&b, 1);
            Put16(&b, uint32_t(shape.bits));
            // 3 is BI_BITFIELDS, 0 uncompressed.
            Put32(&b, bitFields ? 3 : 0);
            Put32(&b, uint32_t(rowBytes * height));
            // Horizontal and vertical resolution, the same fixed value in both.
            Put32(&b, 2835);
            Put32(&b, 2835);
            // clrUsed names the palette length, zero when there is no palette.
            Put32(&b, uint32_t(palette.size()));
            Put32(&b, 0);
            // In version 4 and 5 headers the red, green, blue and alpha masks come first after the
            // 40-byte part, zero without bitfields, and the rest up to headerSize is zeros.
            if (shape.headerSize > 40)
            {
                for (uint32_t mask : masks)
                    Put32(&b, bitFields ? mask : 0);
                while (b.size() < 14 + size_t(shape.headerSize))
                    b.push_back(0);
            }
            else if (bitFields)
                for (int i = 0; i < 3; ++i)
                    Put32(&b, masks[i]);
        }
        // Each entry is B, G, R, with a fourth zero byte outside the core header; the texel's
        // alpha is not stored.
        for (uint32_t colour : palette)
        {
            b.push_back(uint8_t(colour));
            b.push_back(uint8_t(colour >> 8));
            b.push_back(uint8_t(colour >> 16));
            if (!core)
                b.push_back(0);
        }
        for (int row = 0; row < height; ++row)
        {
            int y = shape.topDown ? row : height - 1 - row;
            // A zeroed row so the OR below packs indices into clear bits and padding stays zero.
            Bytes bits(size_t(rowBytes), 0);
            for (int x = 0; x < width; ++x)
            {
                uint32_t t = texels[size_t(y) * width + x];
                if (shape.bits <= 8)
                {
                    uint32_t index = uint32_t(std::find(palette.begin(), palette.end(), t) - palette.begin());
                    size_t bit = size_t(x) * shape.bits;
                    // Indices fill each byte from its high bits: at 4 bits, x = 0 shifts by 8 - 4
                    // - 0 = 4 into the high nibble and x = 1 by 0; at 1 bit, x = 3 shifts by 4.
                    bits[bit / 8] |= uint8_t(index << (8 - shape.bits - bit % 8));
                }
                else if (shape.bits == 16)
                {
                    // Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFFFF8040 gives
                    // 0xF800 | 0x0400 | 0x0008 = 0xFC08, stored as 08 FC.
                    uint32_t v = ((t >> 8) & 0xF800u) | ((t >> 5) & 0x07E0u) | ((t >> 3) & 0x001Fu);
                    bits[size_t(x) * 2] = uint8_t(v);
                    bits[size_t(x) * 2 + 1] = uint8_t(v >> 8);
                }
                else
                    for (int c = 0; c < shape.bits / 8; ++c)
                        bits[size_t(x) * (shape.bits / 8) + c] = uint8_t(t >> (8 * c));
            }
            b.insert(b.end(), bits.begin(), bits.end());
        }
        return b;
    }

    // A run-length bitmap (RLE8 for 8 bits, RLE4 for 4) with the given
    // palette (named by clrUsed) and coded data, written as it is.
    inline Bytes MakeBmpRunLength(int width, int height, int bits, const Texels& palette, const Bytes& data)
    {
        // A 40-byte header with no masks, then 4 bytes per palette entry.
        size_t dataOffset = 14 + 40 + palette.size() * 4;
        Bytes b = { 'B', 'M' };
        Put32(&b, uint32_t(dataOffset + data.size()));
        Put32(&b, 0);
        Put32(&b, uint32_t(dataOffset));
        Put32(&b, 40);
        Put32(&b, uint32_t(width));
        Put32(&b, uint32_t(height));
        Put16(&b, 1);
        Put16(&b, uint32_t(bits));
        // 1 is BI_RLE8; any other bits value is written as 2, BI_RLE4.
        Put32(&b, bits == 8 ? 1 : 2);
        // The image size field is the length of the coded data.
        Put32(&b, uint32_t(data.size()));
        Put32(&b, 2835);
        Put32(&b, 2835);
        Put32(&b, uint32_t(palette.size()));
        Put32(&b, 0);
        for (uint32_t colour : palette)
            Put32(&b, colour & 0x00FFFFFFu);
        // The coded data go in unchanged; nothing here checks that they decode to width by height
        // texels.
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }

    // An uncompressed 32-bit TGA, stored top-down or bottom-up.
    inline Bytes MakeTga(int width, int height, const Texels& texels, bool topDown)
    {
        // ID length 0, no colour map, image type 2 (uncompressed true colour), and a zero
        // colour-map spec and origin.
        Bytes b = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        Put16(&b, uint16_t(width));
        Put16(&b, uint16_t(height));
        b.push_back(32);
        // Low bits give 8 alpha bits per texel; 0x20 sets the origin to the top, matching the row
        // order below.
        b.push_back(uint8_t(8 | (topDown ? 0x20 : 0)));
        for (int row = 0; row < height; ++row)
        {
            int y = topDown ? row : height - 1 - row;
            for (int x = 0; x < width; ++x)
                Put32(&b, texels[size_t(y) * width + x]);
        }
        return b;
    }

    // CRC-32 with the reflected polynomial, starting from all ones and inverted at the end, worked
    // bit by bit with no table.
    inline uint32_t Crc32(const uint8_t* data, size_t size)
    {
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 0; i < size; ++i)
        {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        return ~crc;
    }

    // The length counts only the data, but the CRC covers the type and data, so both are first
    // gathered into body.
    inline void PutChunk(Bytes* png, const char* type, const Bytes& data)
    {
        PutBig32(png, uint32_t(data.size()));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png->insert(png->end(), body.begin(), body.end());
        PutBig32(png, Crc32(body.data(), body.size()));
    }

    // An RGBA PNG whose image data is one stored (uncompressed) deflate block.
    inline Bytes MakePng(int width, int height, const Texels& texels)
    {
        Bytes raw;
        for (int y = 0; y < height; ++y)
        {
            raw.push_back(0);   // no row filter
            for (int x = 0; x < width; ++x)
            {
                uint32_t t = texels[size_t(y) * width + x];
                // PNG colour type 6 stores R, G, B, A in that order.
                raw.insert(raw.end(), { uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t), uint8_t(t >> 24) });
            }
        }
        // zlib header 0x78 0x01, then one final stored block: LEN little-endian and its complement
        // NLEN. LEN has 16 bits, so raw must stay within 65535 bytes; 64x64 texels give 64 * (1 +
        // 256) = 16448.
        Bytes z = { 0x78, 0x01, 0x01, uint8_t(raw.size()), uint8_t(raw.size() >> 8), uint8_t(~raw.size()),
                    uint8_t(~raw.size() >> 8) };
        z.insert(z.end(), raw.begin(), raw.end());
        // Adler-32 of the uncompressed rows, appended big-endian as zlib requires; the modulus
        // keeps both sums below 65521.
        uint32_t a = 1, s = 0;
        for (uint8_t byte : raw)
        {
            a = (a + byte) % 65521;
            s = (s + a) % 65521;
        }
        PutBig32(&z, (s << 16) | a);
        Bytes png = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
        Bytes header;
        PutBig32(&header, uint32_t(width));
        PutBig32(&header, uint32_t(height));
        // Bit depth 8, colour type 6 (RGBA), and compression, filter and interlace methods 0.
        header.insert(header.end(), { 8, 6, 0, 0, 0 });
        PutChunk(&png, "IHDR", header);
        PutChunk(&png, "IDAT", z);
        PutChunk(&png, "IEND", {});
        return png;
    }

    // A DDS header of 128 bytes. fourCC 0 writes a 32-bit BGRA pixel format
    // (with an alpha mask when alpha is set).
    inline Bytes MakeDdsHeader(int width, int height, int mips, uint32_t fourCC, bool alpha, bool cube)
    {
        // The magic takes 4 of the 128 bytes, so the header size field says 124.
        Bytes b = { 'D', 'D', 'S', ' ' };
        Put32(&b, 124);
        // Caps, height, width and pixel-format flags, plus the mip-count flag when there is more
        // than one level.
        Put32(&b, 0x1 | 0x2 | 0x4 | 0x1000 | (mips > 1 ? 0x20000 : 0));
        Put32(&b, uint32_t(height));
        Put32(&b, uint32_t(width));
        Put32(&b, 0);
        Put32(&b, 0);
        Put32(&b, uint32_t(mips));
        // Pitch and depth above are zero, and the 11 reserved words follow as zeros.
        for (int i = 0; i < 11; ++i)
            Put32(&b, 0);
        Put32(&b, 32);
        // 0x4 marks a fourCC format; otherwise 0x40 marks RGB masks, with 0x1 added when an alpha
        // mask follows.
        Put32(&b, fourCC ? 0x4 : (0x40 | (alpha ? 0x1 : 0)));
        Put32(&b, fourCC);
        Put32(&b, fourCC ? 0 : 32);
        Put32(&b, fourCC ? 0 : 0x00FF0000u);
        Put32(&b, fourCC ? 0 : 0x0000FF00u);
        Put32(&b, fourCC ? 0 : 0x000000FFu);
        Put32(&b, fourCC || !alpha ? 0 : 0xFF000000u);
        Put32(&b, 0x1000);
        // 0x1000 is the texture cap; a cube map adds the cube bit and all six face bits.
        Put32(&b, cube ? 0xFE00 : 0);
        Put32(&b, 0);
        Put32(&b, 0);
        Put32(&b, 0);
        return b;
    }

    // Reads four bytes B, G, R, A and rebuilds 0xAARRGGBB, the inverse of how Texels are stored; x
    // = 1, y = 2 at width 4 starts at byte 36.
    inline uint32_t TexelAt(const std::vector<uint8_t>& bgra, int width, int x, int y)
    {
        const uint8_t* t = &bgra[(size_t(y) * width + x) * 4];
        return uint32_t(t[0]) | (uint32_t(t[1]) << 8) | (uint32_t(t[2]) << 16) | (uint32_t(t[3]) << 24);
    }

    // Collects what the platform layer logs while it lives.
    class LogCapture
    {
    public:
        // Empties the shared list before installing the sink, so each new capture counts only
        // lines logged after it began.
        LogCapture() { Lines().clear(); sys::SetLogSink(&Collect); }
        // Clears the sink, so lines logged after this capture ends are not collected.
        ~LogCapture() { sys::SetLogSink(nullptr); }
        size_t Count() const { return Lines().size(); }
        const std::vector<std::string>& All() const { return Lines(); }
        void Clear() { Lines().clear(); }

    private:
        // A single function-local list shared by every instance, since Collect is a plain static
        // function with no object to write to; two captures alive at once see the same lines.
        static std::vector<std::string>& Lines()
        {
            static std::vector<std::string> lines;
            return lines;
        }
        // Each line is copied into a std::string as it arrives.
        static void Collect(const char* line) { Lines().push_back(line); }
    };
}
