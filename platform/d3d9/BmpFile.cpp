/*
 * Reads BMP images in two steps: ParseBmp checks the headers against the buffer and records a
 * BmpLayout, then DecodeBmp, given the same buffer and that layout, fills an ImageLevel with
 * 4-byte BGRA texels, top row first. Palette depths of 1, 4 and 8 bits, direct 24-bit texels, and
 * 16- or 32-bit texels split by channel masks are converted row by row through DecodeRow. RLE4 and
 * RLE8 data go first through RunLengthReader into a bottom-up buffer of palette indices, then
 * through the palette.
 */
#include "platform/d3d9/BmpFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace
{
    // A file starts with a 14-byte file header, then an info header whose size field tells its
    // version: 12 for the core header, 40 or more for the others.
    const size_t   kFileHeaderBytes = 14;
    const uint32_t kCoreHeaderBytes = 12;
    const uint32_t kInfoHeaderBytes = 40;
    const uint32_t kLongestHeaderBytes = 124;     // version 5
    const uint32_t kHeaderWithMasksBytes = 52;    // red, green and blue masks inside the header
    const uint32_t kHeaderWithAlphaBytes = 56;    // and the alpha mask
    const uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

    uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
    uint32_t U32(const uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }

    d3dx::ImageResult CheckSides(int64_t width, int64_t height)
    {
        // Zero or negative sides are damage; sides or texel counts past the limits are TooLarge,
        // the product taken in 64 bits so it cannot overflow.
        if (width <= 0 || height <= 0)
            return d3dx::ImageResult::Damaged;
        if (width > d3dx::kMaxImageSide || height > d3dx::kMaxImageSide ||
            uint64_t(width) * uint64_t(height) > d3dx::kMaxImageTexels)
            return d3dx::ImageResult::TooLarge;
        return d3dx::ImageResult::Ok;
    }

    bool LayoutKnown(uint32_t compression, int bits)
    {
        // Uncompressed data takes any depth ParseBmp already accepted, run lengths only their own
        // depth, bit fields only 16 or 32.
        switch (compression)
        {
        case kRgb:            return true;
        case kRle8:           return bits == 8;
        case kRle4:           return bits == 4;
        case kBitFields:
        case kAlphaBitFields: return bits == 16 || bits == 32;
        default:              return false;
        }
    }

    // One run of set bits (or none at all), so a channel is a shift and a width.
    bool MaskIsOneRun(uint32_t mask)
    {
        if (mask == 0)
            return true;
        // With trailing zeros shifted out, a single run is 2^n - 1 and shares no bits with itself
        // plus 1: 0x07E0 gives 0x3F, and 0x3F & 0x40 is 0; 0x5 gives 0x5 & 0x6 = 0x4, rejected. An
        // all-ones mask wraps to 0 and passes.
        uint32_t shifted = mask >> std::countr_zero(mask);
        return (shifted & (shifted + 1)) == 0;
    }

    // The channel masks: from the header or after it for bit fields, the
    // fixed ones otherwise. False when the masks run past the file.
    bool ReadMasks(const uint8_t* b, size_t size, uint32_t headerSize, d3dx::BmpLayout* layout)
    {
        uint32_t* masks = layout->masks;
        // Without bit fields, 16-bit texels take 5 bits per red, green and blue, and 32-bit texels
        // 8; the alpha mask is not set here. Other depths never use the masks.
        if (layout->compression != kBitFields && layout->compression != kAlphaBitFields)
        {
            if (layout->bits == 16)
            {
                masks[0] = 0x7C00;
                masks[1] = 0x03E0;
                masks[2] = 0x001F;
            }
            else if (layout->bits == 32)
            {
                masks[0] = 0x00FF0000;
                masks[1] = 0x0000FF00;
                masks[2] = 0x000000FF;
            }
            return true;
        }
        // The masks always start right after a 40-byte info header, at offset 54, whether a longer
        // header holds them or they follow it; a header of 56 bytes or more always carries the
        // alpha mask too.
        int count = layout->compression == kAlphaBitFields ? 4 : 3;
        if (headerSize >= kHeaderWithAlphaBytes)
            count = 4;
        size_t at = kFileHeaderBytes + kInfoHeaderBytes;
        if (at + size_t(count) * 4 > size)
            return false;
        for (int i = 0; i < count; ++i)
            masks[i] = U32(b + at + size_t(i) * 4);
        return true;
    }

    // Scales the masked bits of a texel to a byte.
    uint8_t Channel(uint32_t texel, uint32_t mask)
    {
        if (mask == 0)
            return 0;
        int shift = std::countr_zero(mask);
        uint64_t top = uint64_t(mask >> shift);
        // Scales with rounding to 0 to 255: for mask 0x7C00, shift is 10 and top 31, so a field of
        // 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
        return uint8_t((uint64_t((texel & mask) >> shift) * 255 + top / 2) / top);
    }

    uint32_t PackedTexel(const uint8_t* row, int x, int bits)
    {
        const uint8_t* p = row + size_t(x) * size_t(bits / 8);
        return bits == 16 ? U16(p) : bits == 24 ? (U16(p) | (uint32_t(p[2]) << 16)) : U32(p);
    }

    uint32_t PaletteIndex(const uint8_t* row, int x, int bits)
    {
        size_t bit = size_t(x) * size_t(bits);
        uint32_t byte = row[bit / 8];
        // Indices pack most significant bits first: with 4 bits, x = 3 is bit 12, so byte 1
        // shifted by 8 - 4 - 4 = 0, the low nibble.
        return (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }

    // A palette entry as BGRA; an index past the palette is black.
    void PaletteColour(const uint8_t* b, const d3dx::BmpLayout& layout, uint32_t index, uint8_t* out)
    {
        out[3] = 255;
        // The colour bytes are untouched for a bad index, so the black comes from the caller's
        // zeroed output, as DecodeBmp provides.
        if (index >= uint32_t(layout.paletteEntries))
            return;
        const uint8_t* entry = b + layout.paletteOffset + size_t(index) * size_t(layout.paletteEntryBytes);
        out[0] = entry[0];
        out[1] = entry[1];
        out[2] = entry[2];
    }

    void DecodeRow(const uint8_t* b, const uint8_t* row, const d3dx::BmpLayout& layout, uint8_t* out)
    {
        for (int x = 0; x < layout.width; ++x, out += 4)
        {
            if (layout.bits <= 8)
            {
                PaletteColour(b, layout, PaletteIndex(row, x, layout.bits), out);
                continue;
            }
            uint32_t texel = PackedTexel(row, x, layout.bits);
            // 24-bit texels are stored blue, green, red and copied straight; 16- and 32-bit ones
            // go through the masks, masks[0] being red, so they are written in reverse order.
            if (layout.bits == 24)
            {
                out[0] = uint8_t(texel);
                out[1] = uint8_t(texel >> 8);
                out[2] = uint8_t(texel >> 16);
                out[3] = 255;
                continue;
            }
            out[0] = Channel(texel, layout.masks[2]);
            out[1] = Channel(texel, layout.masks[1]);
            out[2] = Channel(texel, layout.masks[0]);
            out[3] = layout.masks[3] ? Channel(texel, layout.masks[3]) : 255;
        }
    }

    // Palette indices of run-length data, bottom row first. Runs give one
    // index (RLE8) or two alternating ones (RLE4) a number of times; an
    // escape ends the row, ends the bitmap, jumps ahead, or gives texels one
    // by one (padded to a 16-bit word). What runs past the image or the file
    // is dropped; texels no run reaches keep index 0.
    class RunLengthReader
    {
    public:
        RunLengthReader(const uint8_t* b, size_t size, const d3dx::BmpLayout& layout, std::vector<uint8_t>* indices)
            : m_B(b), m_Size(size), m_At(layout.dataOffset), m_Width(layout.width), m_Height(layout.height),
              m_Four(layout.bits == 4), m_Indices(*indices)
        {
        }

        void Read()
        {
            // Stops at the end of the data, once every row is done, or on an end-of-bitmap escape
            // or a literal running past the file; m_Y counts stored rows, bottom row first.
            while (m_At + 2 <= m_Size && m_Y < m_Height)
            {
                uint8_t count = m_B[m_At], value = m_B[m_At + 1];
                m_At += 2;
                if (count > 0)
                    Run(count, value);
                else if (value == 0)
                    NextRow();
                else if (value == 1)
                    return;
                else if (value == 2)
                    Jump();
                else if (!Literal(value))
                    return;
            }
        }

    private:
        void Put(uint32_t index)
        {
            // Texels past the row's end are dropped rather than wrapping to the next row.
            if (m_X >= m_Width)
                return;
            m_Indices[size_t(m_Y) * size_t(m_Width) + size_t(m_X)] = uint8_t(index);
            ++m_X;
        }
        void Run(int count, uint8_t value)
        {
            for (int i = 0; i < count; ++i)
                Put(m_Four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
        }
        void NextRow()
        {
            m_X = 0;
            ++m_Y;
        }
        void Jump()
        {
            if (m_At + 2 > m_Size)
            {
                // A jump with its two bytes missing ends reading by marking every row done; a row
                // jump past the height ends the loop in Read.
                m_Y = m_Height;
                return;
            }
            m_X = std::min(m_Width, m_X + m_B[m_At]);
            m_Y += m_B[m_At + 1];
            m_At += 2;
        }
        bool Literal(int count)
        {
            size_t bytes = m_Four ? size_t(count + 1) / 2 : size_t(count);
            if (m_At + bytes > m_Size)
                return false;
            for (int i = 0; i < count; ++i)
            {
                uint8_t byte = m_B[m_At + (m_Four ? size_t(i) / 2 : size_t(i))];
                Put(m_Four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
            }
            // Literal data is padded to an even byte count: an RLE4 literal of 5 texels uses 3
            // bytes and advances 4.
            m_At += (bytes + 1) & ~size_t(1);
            return true;
        }

        const uint8_t*        m_B;
        size_t                m_Size;
        size_t                m_At;
        int                   m_Width, m_Height;
        bool                  m_Four;
        std::vector<uint8_t>& m_Indices;
        int                   m_X = 0, m_Y = 0;
    };
}

d3dx::ImageResult d3dx::ParseBmp(const uint8_t* b, size_t size, BmpLayout* layout)
{
    *layout = BmpLayout();
    // The layout is reset first, so a failed parse leaves no fields from an earlier one. The
    // smallest file is the file header plus a core header.
    if (!b || size < kFileHeaderBytes + kCoreHeaderBytes)
        return ImageResult::Damaged;
    uint32_t dataOffset = U32(b + 10), headerSize = U32(b + 14);
    bool core = headerSize == kCoreHeaderBytes;
    // Accepted header sizes are exactly 12, or 40 through 124, and the header must lie inside the
    // buffer.
    if ((!core && headerSize < kInfoHeaderBytes) || headerSize > kLongestHeaderBytes ||
        size < kFileHeaderBytes + size_t(headerSize))
        return ImageResult::Damaged;
    // A core header's sides are unsigned 16-bit; the others are signed
    // 32-bit, a negative height marking top-down rows.
    int64_t width = core ? int64_t(U16(b + 18)) : int64_t(int32_t(U32(b + 18)));
    int64_t height = core ? int64_t(U16(b + 20)) : int64_t(int32_t(U32(b + 22)));
    uint32_t planes = U16(b + (core ? 22 : 26)), bits = U16(b + (core ? 24 : 28));
    uint32_t compression = core ? kRgb : U32(b + 30);
    layout->topDown = height < 0;
    height = height < 0 ? -height : height;
    ImageResult sides = CheckSides(width, height);
    if (sides != ImageResult::Ok)
        return sides;
    bool bitsKnown = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (planes != 1 || !bitsKnown)
        return ImageResult::Damaged;
    if (!LayoutKnown(compression, int(bits)))
        return ImageResult::Unsupported;
    layout->width = int(width);
    layout->height = int(height);
    layout->bits = int(bits);
    layout->compression = compression;
    layout->runLength = compression == kRle8 || compression == kRle4;
    // Run-length images must be bottom-up; a negative height with run lengths is damaged.
    if (layout->runLength && layout->topDown)
        return ImageResult::Damaged;
    // Each channel mask must be one run of bits so Channel can treat it as a shift and a width.
    if (!ReadMasks(b, size, headerSize, layout) || !MaskIsOneRun(layout->masks[0]) ||
        !MaskIsOneRun(layout->masks[1]) || !MaskIsOneRun(layout->masks[2]) || !MaskIsOneRun(layout->masks[3]))
        return ImageResult::Damaged;

    size_t masksAfterHeader = 0;
    // When bit-field masks follow a header shorter than 52 bytes, the palette begins after them:
    // 12 bytes for three masks, 16 for four.
    if (headerSize < kHeaderWithMasksBytes && (compression == kBitFields || compression == kAlphaBitFields))
        masksAfterHeader = compression == kAlphaBitFields ? 16 : 12;
    layout->paletteOffset = kFileHeaderBytes + headerSize + masksAfterHeader;
    layout->paletteEntryBytes = core ? 3 : 4;
    if (bits <= 8)
    {
        // A colour count of 0, or more than the depth allows, means the full 2^bits entries; 8-bit
        // with 16 used gives 16. Core headers have no count field.
        uint32_t full = 1u << bits, used = core ? 0 : U32(b + 46);
        layout->paletteEntries = int(used == 0 || used > full ? full : used);
    }
    size_t paletteEnd = layout->paletteOffset + size_t(layout->paletteEntries) * size_t(layout->paletteEntryBytes);
    // The texel data must begin after the headers and inside the file, and the whole palette must
    // fit.
    if (dataOffset < kFileHeaderBytes + headerSize || dataOffset >= size || paletteEnd > size)
        return ImageResult::Damaged;
    layout->dataOffset = dataOffset;
    // Rows are padded to 4 bytes: 3 texels of 24 bits are 72 bits, so (72 + 31) / 32 * 4 = 12
    // bytes. Run-length data has no fixed row size, so only uncompressed data is checked against
    // the file here.
    uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    if (!layout->runLength && rowBytes * uint64_t(height) > size - dataOffset)
        return ImageResult::Damaged;
    return ImageResult::Ok;
}

bool d3dx::DecodeBmp(const uint8_t* b, size_t size, const BmpLayout& layout, ImageLevel* level)
{
    if (layout.width <= 0 || layout.height <= 0 || layout.dataOffset > size)
        return false;
    size_t pitch = size_t(layout.width) * 4;
    level->width = layout.width;
    level->height = layout.height;
    // Output starts zeroed, so a palette index past the palette leaves its texel black.
    level->texels.assign(pitch * size_t(layout.height), 0);
    if (layout.runLength)
    {
        std::vector<uint8_t> indices(size_t(layout.width) * size_t(layout.height), 0);
        RunLengthReader(b, size, layout, &indices).Read();
        for (int y = 0; y < layout.height; ++y)
        {
            // indices hold stored rows bottom first, so output row y reads stored row height - 1 -
            // y to put the top row first.
            const uint8_t* row = indices.data() + size_t(layout.height - 1 - y) * size_t(layout.width);
            for (int x = 0; x < layout.width; ++x)
                PaletteColour(b, layout, row[x], level->texels.data() + pitch * size_t(y) + size_t(x) * 4);
        }
        return true;
    }
    size_t rowBytes = (size_t(layout.width) * size_t(layout.bits) + 31) / 32 * 4;
    // Checked again here so every row read below lies within the buffer.
    if (rowBytes * size_t(layout.height) > size - layout.dataOffset)
        return false;
    for (int y = 0; y < layout.height; ++y)
    {
        // Bottom-up files store the last output row first; top-down ones are read in order.
        int stored = layout.topDown ? y : layout.height - 1 - y;
        const uint8_t* row = b + layout.dataOffset + rowBytes * size_t(stored);
        DecodeRow(b, row, layout, level->texels.data() + pitch * size_t(y));
    }
    return true;
}
