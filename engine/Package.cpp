/*
 * Reads assets out of a single archive file and builds that archive from the data folders. The
 * archive is a text header ("PACK001 <name> <count> <total> "), then one fixed-size record per
 * file (a name field of PackageEntry::kNameLength bytes, then size and offset as int32 through
 * GetI32/PutI32), then the files' bytes back to back in record order. Load reads only the header
 * and directory and checks them through ParseDirectory, ParseHeader and ParseRecord; every later
 * read reopens the archive by m_ArchiveName and seeks to an entry. Generate resets the directory,
 * gathers file sizes with AddDirectory and AddFile, then Save hands WriteArchive to
 * WriteDataFileThrough, which lays out offsets and copies each file with CopyEntryFile.
 */
#include "Common/ByteOrder.h"
#include "engine/Console.h"
#include "engine/EngineLog.h"
#include "engine/DataFile.h"
#include "engine/Direct3DErrors.h"
#include "engine/Package.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "engine/Shaders.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <strings.h>

// Opened by Load and written by Save; after a successful Load it also becomes m_ArchiveName, the
// file ReadEntry reopens.
const char kPackageFileName[] = "Pack001.pkg";
const char kPackageTempFileName[] = "Pack001.pkg.tmp";   // the name WriteDataFileThrough writes it under

namespace
{
    const char   kMagic[] = "PACK001";
    // Reset puts this name in m_ArchiveName, so it is the name WriteArchive writes into a built
    // archive's header and the file ReadEntry opens before any successful Load.
    const char   kBuilderArchiveName[] = "Package.pkg";
    const char   kReferenceTexture[] = "data\\textures\\reference_texture.tga";
    // Only the four header words must fit in this many bytes; ParseHeader widens the cursor
    // afterwards to take the white space that follows.
    const size_t kMaxHeaderBytes = 512;            // the longest header text that parses
    // ReadCount's buffer holds up to 11 characters, so an 11-digit word still reaches the int64
    // check; "2147483648" parses but is refused as above INT32_MAX.
    const int    kNumberDigits = 10;               // an int32 in decimal
    // Save prints m_TotalBytes divided by this, so 2048000 bytes shows as 2.00 MBytes.
    const double kBytesPerMegabyte = 1024000.0;    // the builder's own megabyte

    // The folders a new archive is built from, in archive order.
    const char* const kPackageFolders[] = {
        "data\\textures\\caustics\\*.*", "data\\textures\\gui\\*.*",  "data\\textures\\decals\\*.*",
        "data\\textures\\fire\\*.*",     "data\\textures\\environment\\*.*",
        "data\\textures\\LOD1\\*.*",     "data\\textures\\LOD2\\*.*", "data\\textures\\LOD3\\*.*",
        "data\\textures\\LOD4\\*.*",     "data\\textures\\LOD5\\*.*", "data\\models\\*.*",
        "data\\shaders\\*.*",            "data\\scripts\\*.*",
    };

    // A cursor over the header text: white space is skipped before every
    // word, as the C library's scanf does, and no word runs past the buffer.
    struct HeaderCursor
    {
        const uint8_t* bytes;
        size_t         size;
        size_t         at;

        void SkipSpace()
        {
            while (at < size && isspace(bytes[at]))
                ++at;
        }

        // A word of 1 to `capacity` - 1 bytes, copied terminated.
        bool ReadWord(char* out, size_t capacity)
        {
            SkipSpace();
            size_t length = 0;
            // A NUL byte ends a word as white space does, so a header followed by binary records
            // stops at the first zero.
            while (at < size && !isspace(bytes[at]) && bytes[at] != '\0')
            {
                // A word that does not fit is refused, not cut: with capacity 9, reaching a ninth
                // byte returns false.
                if (length + 1 >= capacity)
                    return false;
                out[length++] = static_cast<char>(bytes[at++]);
            }
            out[length] = '\0';
            // An empty word, at the end of the buffer or at a NUL, counts as failure.
            return length > 0;
        }

        // A decimal integer from 0 to INT32_MAX.
        bool ReadCount(int32_t* out)
        {
            char word[kNumberDigits + 2];
            if (!ReadWord(word, sizeof(word)))
                return false;
            int64_t value = 0;
            for (const char* c = word; *c; ++c)
            {
                // Only digits pass, so signs and negative numbers are refused.
                if (!isdigit(static_cast<unsigned char>(*c)))
                    return false;
                value = value * 10 + (*c - '0');
            }
            if (value > INT32_MAX)
                return false;
            *out = static_cast<int32_t>(value);
            return true;
        }
    };

    // The four common codes get fixed texts; any other is written into the caller's buffer, so the
    // result stays valid only while that buffer does.
    const char* DescribeTextureError(HRESULT result, char* buffer, size_t size)
    {
        switch (result)
        {
        case D3DERR_OUTOFVIDEOMEMORY: return "OUT OF VIDEO MEMORY!";
        case E_OUTOFMEMORY:           return "OUT OF SYSTEM MEMORY!";
        case D3DERR_INVALIDCALL:      return "INVALID CALL!";
        case D3DERR_NOTAVAILABLE:     return "NOT AVAILABLE!";
        default:
            // Named when the code is known, so the log says what failed.
            if (const char* name = Direct3DErrorName(result))
                snprintf(buffer, size, "%s!", name);
            else
                snprintf(buffer, size, "UNKNOWN ERROR! 0x%08X!", static_cast<uint32_t>(result));
            return buffer;
        }
    }

    // The seams to the device and the model reader. Each takes the asset's
    // bytes in memory, so that nothing is written to disk on the way.
    HRESULT CreateTextureFromBytes(const std::vector<uint8_t>& bytes, UINT mipLevels, D3DPOOL pool,
                                   D3DCOLOR colorKey, IDirect3DTexture9** outTexture)
    {
        return D3DXCreateTextureFromFileInMemoryEx(g_pD3DDevice, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                   D3DX_DEFAULT, D3DX_DEFAULT, mipLevels, 0, D3DFMT_A8R8G8B8, pool,
                                                   D3DX_DEFAULT, D3DX_DEFAULT, colorKey, nullptr, nullptr,
                                                   outTexture);
    }

    void SetTextureLevelOfDetail(IDirect3DTexture9* texture, int level)
    {
        // Negative detail levels from the console variable are clamped to 0 before the unsigned
        // cast.
        texture->SetLOD(static_cast<uint32_t>(level < 0 ? 0 : level));
    }

    // LoadEffectFile's compile over the unpacked bytes, with its log lines.
    int LoadEffectFromBytes(const char* name, const std::vector<uint8_t>& bytes, ID3DXEffect** outEffect)
    {
        return LoadEffectFromMemory(name, bytes.data(), bytes.size(), outEffect);
    }
}

CPackage::~CPackage()
{
    // Frees every directory entry this instance still owns.
    Reset();
}

void CPackage::Reset()
{
    // Walks the whole m_Entries array, not just the first m_FileCount slots, and nulls each
    // pointer so a second Reset deletes nothing twice.
    for (PackageEntry*& entry : m_Entries)
    {
        delete entry;
        entry = nullptr;
    }
    m_TotalBytes = 0;
    m_FileCount = 0;
    m_DataStart = 0;
    snprintf(m_ArchiveName, sizeof(m_ArchiveName), "%s", kBuilderArchiveName);
}

// ---------------------------------------------------------------------------
// Loading the directory

bool CPackage::Load()
{
    WriteLogLine("CPackage::[Loading package '%s'...]", kPackageFileName);
    FILE* file = OpenDataFile(kPackageFileName, kMaxDataFileBytes);
    if (!file)
        return false;

    int64_t fileSize = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        fileSize = ftell(file);
    if (fileSize < 0 || fseek(file, 0, SEEK_SET) != 0)
    {
        fclose(file);
        WriteLogLine("CPackage::[ERROR - unable to read '%s']", kPackageFileName);
        return false;
    }
    // Reads no more than the longest header plus the largest directory, so the assets' bytes are
    // never loaded here; a shorter file is read whole.
    size_t wanted = static_cast<size_t>(std::min<int64_t>(
        fileSize, static_cast<int64_t>(kMaxHeaderBytes) + static_cast<int64_t>(kRecordSize) * kMaxEntries));
    std::vector<uint8_t> head(wanted);
    // An empty file gives no bytes, and ParseHeader then refuses it at the magic word.
    size_t got = wanted ? fread(head.data(), 1, wanted, file) : 0;
    fclose(file);

    if (!ParseDirectory(head.data(), got, fileSize))
        return false;
    // Set only after the directory parsed, so a failed Load leaves the builder name that
    // ParseDirectory's Reset put there.
    snprintf(m_ArchiveName, sizeof(m_ArchiveName), "%s", kPackageFileName);
    WriteLogLine("CPackage::[Successfully loaded '%s' with %d files]", kPackageFileName, m_FileCount);
    return true;
}

bool CPackage::ParseDirectory(const uint8_t* bytes, size_t available, int64_t fileSize)
{
    // Reset first, so a failed parse leaves an empty directory rather than a mix of old and new
    // entries.
    Reset();
    int32_t count = 0;
    size_t headerLength = 0;
    if (!ParseHeader(bytes, available, &count, &headerLength))
        return false;

    // Computed in 64 bits and checked against both the file size and the bytes actually read, so
    // every record lies inside the buffer before ParseRecord touches it.
    int64_t dataStart = static_cast<int64_t>(headerLength) + static_cast<int64_t>(kRecordSize) * count;
    if (dataStart > fileSize || dataStart > static_cast<int64_t>(available))
    {
        WriteLogLine("CPackage::[ERROR - the directory of %d files runs past the end of the archive]",
                              count);
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        if (!ParseRecord(bytes + headerLength + static_cast<size_t>(kRecordSize) * i, fileSize, i))
        {
            Reset();
            return false;
        }
        // Counts the records taken so far; a failed record resets everything, so FindEntry never
        // sees a partial directory after a return.
        m_FileCount = i + 1;
    }
    m_DataStart = static_cast<int32_t>(dataStart);
    return true;
}

// "PACK001 <name> <count> <total> ": a word of at most 127 bytes for the name
// and counts from 0, with at most 5000 files.
bool CPackage::ParseHeader(const uint8_t* bytes, size_t available, int32_t* count, size_t* headerLength)
{
    // The cursor is first held to kMaxHeaderBytes so a header without white space cannot make it
    // scan the whole directory.
    HeaderCursor cursor{ bytes, std::min(available, kMaxHeaderBytes), 0 };
    // One byte larger than the magic, so a longer word like an eighth character still reads and
    // then fails strcmp, and anything longer fails ReadWord.
    char magic[sizeof(kMagic) + 1];
    char name[PackageEntry::kNameLength];
    int32_t total = 0;
    if (!cursor.ReadWord(magic, sizeof(magic)) || strcmp(magic, kMagic) != 0)
    {
        WriteLogLine("CPackage::[ERROR - '%s' is not a package]", kPackageFileName);
        return false;
    }
    if (!cursor.ReadWord(name, sizeof(name)) || !cursor.ReadCount(count) || !cursor.ReadCount(&total))
    {
        WriteLogLine("CPackage::[ERROR - the header of '%s' is damaged]", kPackageFileName);
        return false;
    }
    // ReadCount already rules out negatives; this keeps every record index inside m_Entries.
    if (*count > kMaxEntries)
    {
        WriteLogLine("CPackage::[ERROR - '%s' claims %d files, more than %d]", kPackageFileName,
                              *count, kMaxEntries);
        return false;
    }
    // The blank after the total, and any white space after it, belong to the header.
    size_t afterTotal = cursor.at;
    cursor.size = available;
    cursor.SkipSpace();
    // If no white space follows the total while bytes remain, the number ran straight into
    // something else and the header is refused; at the very end of the buffer it is accepted, and
    // the dataStart check then allows only zero files.
    if (cursor.at == afterTotal && cursor.at < available)
    {
        WriteLogLine("CPackage::[ERROR - the header of '%s' is damaged]", kPackageFileName);
        return false;
    }
    m_TotalBytes = total;
    *headerLength = cursor.at;
    return true;
}

bool CPackage::ParseRecord(const uint8_t* record, int64_t fileSize, int index)
{
    // The name must end inside its field, so strcasecmp and the log lines never read into the size
    // bytes.
    if (memchr(record, '\0', PackageEntry::kNameLength) == nullptr)
    {
        WriteLogLine("CPackage::[ERROR - the name of entry %d has no end]", index);
        return false;
    }
    int32_t size = GetI32(record + PackageEntry::kNameLength);
    int32_t offset = GetI32(record + PackageEntry::kNameLength + 4);
    // The sum is taken in 64 bits, so an offset near INT32_MAX plus a large size cannot wrap
    // before the comparison with the file size.
    if (size < 0 || offset < 0 || static_cast<int64_t>(offset) + size > fileSize)
    {
        WriteLogLine("CPackage::[ERROR - entry %d (%d bytes at %d) lies outside the archive]", index,
                              size, offset);
        return false;
    }
    PackageEntry* entry = new PackageEntry();
    memcpy(entry->name, record, PackageEntry::kNameLength);
    entry->size = size;
    entry->offset = offset;
    m_Entries[index] = entry;
    return true;
}

// Linear and case-insensitive; with duplicate names the first one wins, and -1 means no match.
int CPackage::FindEntry(const char* name)
{
    for (int i = 0; i < m_FileCount; ++i)
    {
        if (m_Entries[i] && strcasecmp(m_Entries[i]->name, name) == 0)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Reading assets

bool CPackage::ReadEntry(int index, std::vector<uint8_t>* bytes)
{
    if (index < 0 || index >= m_FileCount || !m_Entries[index])
    {
        WriteLogLine("CPackage::[ERROR - no entry %d in the package]", index);
        return false;
    }
    const PackageEntry& entry = *m_Entries[index];
    // No handle is kept between reads; each entry opens the archive afresh, so the archive must
    // still be on disk while assets load.
    FILE* file = OpenDataFile(m_ArchiveName, kMaxDataFileBytes);
    if (!file)
    {
        WriteLogLine("CPackage::[ERROR - unable to open '%s' to read '%s']", m_ArchiveName, entry.name);
        MessageBox(nullptr, "Unable to export file from package!", "ERROR!", MB_OK);
        return false;
    }
    bytes->resize(static_cast<size_t>(entry.size));
    // A zero-size entry skips fread, so an empty vector's data pointer is never passed.
    bool read = fseek(file, entry.offset, SEEK_SET) == 0 &&
                (entry.size == 0 || fread(bytes->data(), 1, bytes->size(), file) == bytes->size());
    fclose(file);
    if (!read)
    {
        // On a short read the bytes are dropped, so callers never get a partly filled buffer.
        bytes->clear();
        WriteLogLine("CPackage::[ERROR - '%s' is cut short in '%s']", entry.name, m_ArchiveName);
    }
    return read;
}

bool CPackage::LoadFileBytes(const char* name, std::vector<uint8_t>* bytes, bool* fromArchive)
{
    if (fromArchive)
        *fromArchive = false;
    bytes->clear();
    // A loose file beside the archive wins over the archive's copy.
    // One that is refused (a folder, a device, too large) is logged, and the
    // archive's copy is used when there is one.
    if (ReadDataFile(name, kMaxDataFileBytes, bytes) == DATA_FILE_OK)
        return true;
    // Only reached when no loose file was read, so a loose copy always wins.
    int index = FindEntry(name);
    if (index < 0)
    {
        WriteLogLine("CPackage::[ERROR - '%s' not found in package, or on hard drive]", name);
        return false;
    }
    // Marked before the read, so it stays true even if ReadEntry then fails.
    if (fromArchive)
        *fromArchive = true;
    return ReadEntry(index, bytes);
}

bool CPackage::ExtractFile(const char* name, FILE* openFile)
{
    std::vector<uint8_t> bytes;
    int index = FindEntry(name);
    // With no such entry nothing is written, but the caller's file is still closed below.
    bool copied = index >= 0 && ReadEntry(index, &bytes) &&
                  (bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), openFile) == bytes.size());
    // The caller's file is closed on every path, and a failing close counts as a failed export,
    // since buffered data may not have reached the disk.
    if (fclose(openFile) != 0)
        copied = false;
    if (!copied)
        WriteLogLine("CPackage::[ERROR - unable to export '%s']", name);
    return copied;
}

bool CPackage::LoadTexture(const char* name, IDirect3DTexture9** outTexture, UINT mipLevels, D3DPOOL pool,
                           D3DCOLOR colorKey)
{
    if (!g_pD3DDevice)
        return false;
    *outTexture = nullptr;

    // Reference substitution needs the variable at exactly 1; a request for a single mip level
    // always keeps its own image.
    const bool reference = ConsoleVariableToInt(gv_use_ref_texture) == 1 && mipLevels != 1;
    if (reference)
        WriteLogLine("CPackage::[ WARNING - Loading reference texture instead of '%s' ]", name);
    const char* source = reference ? kReferenceTexture : name;
    // The reference texture must exist as a loose file; the archive is not searched for it.
    const bool inDataTree = sys::FileExists(source);
    if (reference && !inDataTree)
    {
        WriteLogLine("ERROR: Failed to load texture '%s' [DOES NOT EXIST]!", source);
        return false;
    }
    // A name found neither on disk nor in the archive fails here, before LoadFileBytes.
    if (!inDataTree && FindEntry(source) < 0)
    {
        WriteLogLine("ERROR: Failed to load texture '%s' [DOES NOT EXIST]!", source);
        return false;
    }

    std::vector<uint8_t> bytes;
    bool fromArchive = false;
    if (!LoadFileBytes(source, &bytes, &fromArchive))
        return false;
    if (fromArchive)
        WriteLogLine("CPackage::[ Unpacking texture '%s', %dKB ]", source,
                              static_cast<int>(bytes.size() / 1024));
    else
        WriteLogLine("<i>CPackage::[ Loading texture '%s' from HDD, %dKB]</i>", source,
                              static_cast<int>(bytes.size() / 1024));

    HRESULT result = CreateTextureFromBytes(bytes, mipLevels, pool, colorKey, outTexture);
    // A call that reports success yet leaves the texture null is treated as a failure too.
    if (FAILED(result) || !*outTexture)
    {
        char unknown[48];
        const char* reason = DescribeTextureError(result, unknown, sizeof(unknown));
        if (fromArchive)
            g_Console.Printf("ERROR: Failed to load texture '%s' from Package!", source);
        else
            WriteLogLine("ERROR: Failed to load texture '%s' from HDD ( %s )!", source, reason);
        *outTexture = nullptr;
        return false;
    }
    if (fromArchive)
        SetTextureLevelOfDetail(*outTexture, ConsoleVariableToInt(gv_texture_lod));
    return true;
}

void CPackage::LoadEffect(const char* name, ID3DXEffect** outEffect)
{
    g_pEngineCore->ShowLoading(nullptr, nullptr);
    g_Console.Printf("Loading Effect file '%s'", name);

    // A loose file is compiled by path; without a device nothing is loaded and the output is left
    // as the caller had it.
    if (sys::FileExists(name))
    {
        if (g_pD3DDevice)
            LoadEffectFile(name, outEffect);
        return;
    }
    if (FindEntry(name) < 0)
    {
        g_Console.Printf("CPackage::[ERROR! '%s' not found in package, or on hard drive!]", name);
        return;
    }
    WriteLogLine("CPackage::[Unpacking '%s']", name);
    std::vector<uint8_t> bytes;
    // LoadFileBytes ends up reading the archive's copy, since the loose file was already ruled out
    // above.
    if (LoadFileBytes(name, &bytes, nullptr) && g_pD3DDevice)
        LoadEffectFromBytes(name, bytes, outEffect);
}

// ---------------------------------------------------------------------------
// Building an archive

bool CPackage::Generate()
{
    // Building starts from an empty directory, so any loaded archive's entries are dropped.
    Reset();
    g_Console.Printf("Generating Package...");
    for (const char* pattern : kPackageFolders)
        AddDirectory(pattern);
    bool saved = Save();
    if (saved)
        g_Console.Printf("Completed...[%s]", kPackageFileName);
    else
        g_Console.Printf("ERROR! Failed to write [%s]; the old package is kept", kPackageFileName);
    // Reset again after saving, so the instance holds no directory and assets cannot be read until
    // Load runs again.
    Reset();
    return saved;
}

// Sub-folders are not entered. The files are taken in name order, so that
// the same tree always gives the same archive.
void CPackage::AddDirectory(const char* pattern)
{
    std::string folder = pattern;
    // Cuts the four-character wildcard "\*.*": "data\textures\gui\*.*" becomes
    // "data\textures\gui".
    folder.resize(folder.size() >= 4 ? folder.size() - 4 : 0);
    g_Console.Printf("Adding directory [%s]", folder.c_str());
    g_Console.Printf("Finding First File...");

    std::vector<sys::DirEntry> found;
    if (!sys::ListDirectory(folder.c_str(), &found))
        return;   // a folder the tree does not have adds nothing
    // Byte-wise, case-sensitive name order, so the same files always land in the same records.
    std::sort(found.begin(), found.end(),
              [](const sys::DirEntry& a, const sys::DirEntry& b) { return a.name < b.name; });
    bool first = true;
    for (const sys::DirEntry& entry : found)
    {
        if (entry.isDirectory)
            continue;
        if (first)
            g_Console.Printf("First File Found... [%s]", entry.name.c_str());
        first = false;
        // The joined path is both the entry's name and the file CopyEntryFile reopens later.
        AddFile((folder + "\\" + entry.name).c_str());
    }
}

bool CPackage::AddFile(const char* path)
{
    if (m_FileCount >= kMaxEntries)
    {
        g_Console.Printf("ERROR! '%s' not added: the package holds at most %d files", path, kMaxEntries);
        return false;
    }
    // The name field also needs room for its terminator.
    if (strlen(path) >= static_cast<size_t>(PackageEntry::kNameLength))
    {
        g_Console.Printf("ERROR! '%s' not added: the name is too long", path);
        return false;
    }
    FILE* file = OpenDataFile(path, kMaxDataFileBytes);
    if (!file)
    {
        g_Console.Printf("ERROR! '%s' not found!", path);
        return false;
    }
    // The size is only measured here; the file is reopened and checked against it when copied.
    int64_t size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    fclose(file);
    // Keeps the running total within int32: with 2,000,000,000 bytes already added, a
    // 200,000,000-byte file is refused.
    if (size < 0 || size > INT32_MAX - m_TotalBytes)
    {
        g_Console.Printf("ERROR! '%s' not added: it cannot be measured or is too large", path);
        return false;
    }
    g_Console.Printf("Adding File '%s', ", path);
    PackageEntry* entry = new PackageEntry();
    snprintf(entry->name, sizeof(entry->name), "%s", path);
    entry->size = static_cast<int32_t>(size);
    entry->offset = 0;   // laid out by Save
    m_Entries[m_FileCount++] = entry;
    m_TotalBytes += entry->size;
    return true;
}

// The archive is written under a temporary name and renamed over the old one
// only when every file went in whole, so a failed build keeps the old archive.
bool CPackage::Save()
{
    g_Console.Printf("Saving package [%s] [%d files] [%0.2f MBytes]...", kPackageFileName, m_FileCount,
                              m_TotalBytes / kBytesPerMegabyte);
    // The package travels as the writer's context pointer, and WriteArchive does the actual
    // writing.
    DataFileWriter writeArchive = [](FILE* file, void* package) {
        return static_cast<CPackage*>(package)->WriteArchive(file);
    };
    const DataFileWriteStatus status = WriteDataFileThrough(kPackageFileName, writeArchive, this);
    if (status == DATA_FILE_NOT_CREATED)
    {
        WriteLogLine("CPackage::[ERROR - unable to create '%s']", kPackageTempFileName);
        return false;
    }
    // The data was written but not put in place; the check below still reports failure.
    if (status == DATA_FILE_NOT_RENAMED)
        WriteLogLine("CPackage::[ERROR - unable to rename '%s' to '%s']", kPackageTempFileName,
                              kPackageFileName);
    if (status != DATA_FILE_WRITTEN)
    {
        WriteLogLine("CPackage::[ERROR - '%s' was not written]", kPackageFileName);
        return false;
    }
    WriteLogLine("CPackage::[Successfully wrote '%s' with %d files]", kPackageFileName, m_FileCount);
    return true;
}

bool CPackage::WriteArchive(FILE* file)
{
    char header[kMaxHeaderBytes];
    // One blank after the total, as ParseHeader expects. For example "PACK001 Package.pkg 3 5000 "
    // is 27 bytes long.
    int headerLength = snprintf(header, sizeof(header), "%s %s %d %d ", kMagic, m_ArchiveName, m_FileCount,
                                m_TotalBytes);
    if (headerLength <= 0 || static_cast<size_t>(headerLength) >= sizeof(header) ||
        fwrite(header, 1, static_cast<size_t>(headerLength), file) != static_cast<size_t>(headerLength))
        return false;

    // Data starts right after the directory; with a 27-byte header and 3 files the first file lies
    // at 27 + 3 * kRecordSize, and each next one follows its predecessor's size.
    int64_t offset = headerLength + static_cast<int64_t>(kRecordSize) * m_FileCount;
    for (int i = 0; i < m_FileCount; ++i)
    {
        // Offsets are stored as int32, so a layout that would pass INT32_MAX stops the write.
        if (offset > INT32_MAX)
            return false;
        m_Entries[i]->offset = static_cast<int32_t>(offset);
        // Zero-filled so any bytes not covered by the name and the two numbers are written as
        // zeros.
        uint8_t record[kRecordSize] = {};
        memcpy(record, m_Entries[i]->name, PackageEntry::kNameLength);
        PutI32(record + PackageEntry::kNameLength, m_Entries[i]->size);
        PutI32(record + PackageEntry::kNameLength + 4, m_Entries[i]->offset);
        if (fwrite(record, 1, sizeof(record), file) != sizeof(record))
            return false;
        offset += m_Entries[i]->size;
    }
    // Data goes in the same order as the records, which is what makes the offsets above true.
    for (int i = 0; i < m_FileCount; ++i)
    {
        if (!CopyEntryFile(file, i))
            return false;
    }
    return true;
}

// Copies one file into the archive; it must still have the size the
// directory gave it, or every later offset would be wrong.
bool CPackage::CopyEntryFile(FILE* archive, int index)
{
    const PackageEntry& entry = *m_Entries[index];
    // Progress is shown for about one file in fifty, picked at random.
    if (sys::rand() % 50 == 0)
    {
        char detail[PackageEntry::kNameLength + 64];
        snprintf(detail, sizeof(detail), "#%d - %s - %d Bytes", index, entry.name, entry.size);
        g_pEngineCore->ShowLoading("Writing package file...", detail);
    }
    FILE* file = OpenDataFile(entry.name, kMaxDataFileBytes);
    if (!file)
    {
        g_Console.Printf("ERROR! Failed to load file '%s'", entry.name);
        return false;
    }
    uint8_t chunk[65536];
    int64_t copied = 0;
    bool ok = true;
    for (size_t got; ok && (got = fread(chunk, 1, sizeof(chunk), file)) > 0;)
    {
        copied += static_cast<int64_t>(got);
        // A file that has grown since AddFile measured it stops the copy as soon as it passes its
        // recorded size.
        ok = copied <= entry.size && fwrite(chunk, 1, got, archive) == got;
    }
    // A file that shrank is caught by the final count, as is a read error.
    ok = ok && !ferror(file) && copied == entry.size;
    fclose(file);
    if (!ok)
        g_Console.Printf("ERROR! Failed to load file '%s' (%d bytes expected)", entry.name, entry.size);
    return ok;
}

void CPackage::DeleteTempFile()
{
    // Empties the directory, zeroes the counts and restores the builder name, as Reset does.
    Reset();
}
