/*
 * Turns PCM WAV data into a format description and sample bytes, either all at once or in
 * frame-sized pieces from an open file. ScanChunks walks the RIFF chunks and records the format
 * and where the data chunk starts. ParseWave and WaveReader::Open then each check the data size
 * against the bytes actually present and trim it to whole frames. ReadWaveFile loads a whole file
 * and hands it to ParseWave, while WaveReader keeps the file open and serves the data chunk
 * through Read, with Rewind returning to its start; Read and Rewind do nothing useful until Open
 * has succeeded.
 */
#include "platform/audio/WaveFile.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"

#include <cstring>

namespace
{
    // RIFF stores every integer little-endian; the top byte is widened to uint32_t before its
    // shift so it cannot land in the sign bit of an int.
    uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
    uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

    // Checks a "fmt " chunk body and fills the format.
    bool ParseFormat(const uint8_t* body, uint32_t size, audio::WaveFormat* format, const char** error)
    {
        // The fields read below end at offset 16 (bits per sample sits at 14); longer bodies with
        // extension bytes are accepted and the extra bytes are ignored.
        if (size < 16)
        {
            *error = "format chunk too short";
            return false;
        }
        uint16_t tag = ReadU16(body);
        format->channels = ReadU16(body + 2);
        format->sampleRate = ReadU32(body + 4);
        format->bitsPerSample = ReadU16(body + 14);
        // The fields are stored into *format before they are checked, so after a refusal it holds
        // the rejected values. Passing every check guarantees BlockAlign() is 1, 2 or 4, which
        // callers divide by.
        if (tag != 1)
            *error = "not PCM";
        else if (format->channels != 1 && format->channels != 2)
            *error = "only mono and stereo are played";
        else if (format->bitsPerSample != 8 && format->bitsPerSample != 16)
            *error = "only 8 and 16 bits are played";
        else if (format->sampleRate == 0 || format->sampleRate > audio::kMaxWaveRate)
            *error = "sample rate out of range";
        else
            return true;
        return false;
    }

    // Walks the chunks of a RIFF image held in memory or read from a file
    // header; reports the format and where the data chunk lies.
    struct ChunkScan
    {
        audio::WaveFormat format;
        bool              haveFormat = false;
        size_t            dataOffset = 0;
        uint32_t          dataSize = 0;
        bool              haveData = false;
    };

    bool ScanChunks(const uint8_t* bytes, size_t size, ChunkScan* scan, const char** error)
    {
        // The 12-byte header is "RIFF", a 32-bit overall size that is never read, and "WAVE";
        // chunks start right after it.
        if (size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0)
        {
            *error = "not a RIFF WAVE file";
            return false;
        }
        size_t at = 12;
        // Stops when fewer than 8 bytes remain for a chunk header or once the data chunk is found,
        // so a format chunk placed after the data is never seen and the scan fails.
        while (at + 8 <= size && !scan->haveData)
        {
            uint32_t chunkSize = ReadU32(bytes + at + 4);
            size_t body = at + 8;
            if (memcmp(bytes + at, "fmt ", 4) == 0)
            {
                // This cannot underflow because the loop condition keeps body at or below size.
                if (chunkSize > size - body)
                {
                    *error = "format chunk runs past the end";
                    return false;
                }
                if (!ParseFormat(bytes + body, chunkSize, &scan->format, error))
                    return false;
                scan->haveFormat = true;
            }
            else if (memcmp(bytes + at, "data", 4) == 0)
            {
                scan->dataOffset = body;
                scan->dataSize = chunkSize;   // checked by the caller against what is present
                scan->haveData = true;
                break;
            }
            // A chunk whose body runs past the bytes given ends the scan. For WaveReader, whose
            // buffer is the first 4096 bytes of the file, this means the format and data chunk
            // headers must start inside that window.
            if (chunkSize > size - body)
                break;
            // Chunk bodies are padded to even length: a 5-byte chunk at offset 12 puts the next
            // header at 12 + 8 + 5 + 1 = 26.
            at = body + chunkSize + (chunkSize & 1u);
        }
        if (!scan->haveFormat || !scan->haveData)
        {
            *error = scan->haveFormat ? "no data chunk" : "no format chunk before the data";
            return false;
        }
        return true;
    }
}

bool audio::ParseWave(const uint8_t* bytes, size_t size, WaveData* out, const char** error)
{
    ChunkScan scan;
    if (!ScanChunks(bytes, size, &scan, error))
        return false;
    // dataOffset is at most size here, because the data header was read only when at + 8 <= size.
    if (scan.dataSize > size - scan.dataOffset)
    {
        *error = "data chunk runs past the end";
        return false;
    }
    // Drops a trailing partial frame: a 1001-byte data chunk of 16-bit stereo (BlockAlign 4) keeps
    // 1000 bytes.
    uint32_t usable = scan.dataSize - scan.dataSize % scan.format.BlockAlign();
    out->format = scan.format;
    out->samples.assign(bytes + scan.dataOffset, bytes + scan.dataOffset + usable);
    return true;
}

namespace
{
    // Only a regular file of a bounded size is read: a pipe or a device in a
    // wave's place would otherwise wait or read for ever.
    FILE* OpenWave(const char* path)
    {
        sys::RegularFile status;
        // The byte limit is passed on, so a file refused by OpenRegularFile is logged with the
        // reason it reports.
        FILE* file = sys::OpenRegularFile(path, audio::kMaxWaveFileBytes, &status);
        if (!file)
            sys::LogError("Audio::[Unable to open wave file '%s': %s]", path, sys::RegularFileRefusal(status));
        return file;
    }
}

bool audio::ReadWaveFile(const char* path, WaveData* out)
{
    FILE* file = OpenWave(path);
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    // Reads in 64 KiB blocks until fread returns nothing; end of file and a read error both end
    // the loop, and ParseWave judges whatever arrived.
    while ((got = fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    fclose(file);
    const char* error = "";
    if (!ParseWave(bytes.data(), bytes.size(), out, &error))
    {
        sys::LogError("Audio::[Wave file '%s' refused: %s]", path, error);
        return false;
    }
    return true;
}

audio::WaveReader::~WaveReader()
{
    Close();
}

bool audio::WaveReader::Open(const char* path)
{
    // Any earlier file is closed first, so one reader can be reopened on another wave.
    Close();
    m_File = OpenWave(path);
    if (!m_File)
        return false;
    // The header and the chunks before the data are small; read enough to find them.
    uint8_t header[4096];
    // got is smaller than the buffer for short files; ScanChunks then sees only those bytes.
    size_t got = fread(header, 1, sizeof(header), m_File);
    // Seeking to the end gives the file size; the read position is restored by the Rewind at the
    // end of Open.
    fseek(m_File, 0, SEEK_END);
    long fileSize = ftell(m_File);
    ChunkScan scan;
    const char* error = "";
    bool ok = ScanChunks(header, got, &scan, &error);
    // ftell reports failure as -1, which is refused; the comparison is done in 64 bits so large
    // sizes do not wrap.
    if (ok && (fileSize < 0 || scan.dataSize > static_cast<uint64_t>(fileSize) - scan.dataOffset))
    {
        error = "data chunk runs past the end";
        ok = false;
    }
    if (!ok)
    {
        sys::LogError("Audio::[Wave file '%s' refused: %s]", path, error);
        Close();
        return false;
    }
    m_Format = scan.format;
    m_DataStart = static_cast<long>(scan.dataOffset);
    // Same whole-frame trimming as ParseWave.
    m_DataSize = scan.dataSize - scan.dataSize % m_Format.BlockAlign();
    // Open reports success only if the seek to the start of the data also succeeds.
    return Rewind();
}

void audio::WaveReader::Close()
{
    if (m_File)
        fclose(m_File);
    // Clearing the pointer lets Close run again, from Open or the destructor, without closing the
    // file twice.
    m_File = nullptr;
}

size_t audio::WaveReader::Read(uint8_t* buffer, size_t size)
{
    if (!m_File)
        return 0;
    // left counts data-chunk bytes not yet returned, so any chunks after the data are never
    // delivered as samples.
    size_t left = m_DataSize - m_DataRead;
    size_t want = size < left ? size : left;
    // With BlockAlign 4, a 1000-byte request and 3000 bytes left asks for 1000; a 3-byte request
    // asks for 0 and returns 0.
    want -= want % m_Format.BlockAlign();
    size_t got = fread(buffer, 1, want, m_File);
    // A short fread from end of file or an error is cut to whole frames as well.
    got -= got % m_Format.BlockAlign();
    m_DataRead += static_cast<uint32_t>(got);
    return got;
}

bool audio::WaveReader::Rewind()
{
    // The count is reset even when there is no file or the seek fails, in which case false is
    // returned.
    m_DataRead = 0;
    return m_File && fseek(m_File, m_DataStart, SEEK_SET) == 0;
}
