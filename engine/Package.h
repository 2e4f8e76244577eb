// engine/Package.h
//
// The asset archive. Core assets (the textures of the five level-of-detail
// folders and the GUI, decals, fire and environment textures, models, shaders
// and scripts) can ship in one file, "Pack001.pkg", beside the program.
// CPackage holds that file's directory in memory and gives every asset load
// one rule: a file that exists in the data tree is loaded from there;
// otherwise the archive's copy is read into memory and loaded from there.
// No asset ever passes through a temporary file.
//
// "Pack001.pkg", little-endian:
//   1. a text header "PACK001 <archive name> <file count> <total bytes> ";
//      white space after the total is skipped when reading, so the directory
//      must not start with a white-space byte (it starts with a path);
//   2. one 136-byte directory record per file (PackageEntry): the name,
//      zero-padded to 128 bytes, the size and the absolute offset of the
//      file's bytes, both int32;
//   3. the files' bytes back to back in directory order.
// The file is read and written field by field, never as a memory image. An
// archive is outside input: a header that does not parse, more than 5000
// files, a name without its terminator, or a size or offset outside the file
// refuses the whole archive, with a log line.
//
// Entry names are the relative paths the loaders are asked for, backslashes
// and all ("data\models\..."). A lookup ignores letter case but compares the
// separators as they are: '\' and '/' differ.
//
// Lifetime: the engine holds the archive as a member. It is empty after
// construction, filled once at start-up by Load, and left alone afterwards
// except by the console command generate_package, which writes a new archive
// from the data tree (under a temporary name, renamed into place only when
// complete) and leaves the running directory empty.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/system/Win32Types.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class CModel;

// One directory record, in memory as in the file.
struct PackageEntry
{
    static constexpr int kNameLength = 128;

    char    name[kNameLength];   // zero-terminated, zero-padded
    int32_t size;
    int32_t offset;              // absolute position of the bytes in the archive
};

class CPackage
{
public:
    static constexpr int kMaxEntries = 5000;
    static constexpr int kRecordSize = 136;           // one directory record in the file

    CPackage() = default;
    ~CPackage();
    CPackage(const CPackage&) = delete;
    CPackage& operator=(const CPackage&) = delete;

    void Reset();                                  // frees every entry; the archive is "Package.pkg" again
    bool Load();                                   // reads "Pack001.pkg"; false when missing or refused
    // Takes the header and directory from the first `available` bytes of an
    // archive file of `fileSize` bytes; false (logged) when refused, and the
    // directory is then empty. Load reads the file and calls this.
    bool ParseDirectory(const uint8_t* bytes, size_t available, int64_t fileSize);
    int  FindEntry(const char* name);              // index, or -1

    // The bytes of entry `index` from the archive file.
    bool ReadEntry(int index, std::vector<uint8_t>* bytes);
    // The bytes of an asset by the loaders' rule: the data tree first, the
    // archive second. `fromArchive` (may be null) says where they came from.
    // False, logged, when neither has it or it cannot be read.
    bool LoadFileBytes(const char* name, std::vector<uint8_t>* bytes, bool* fromArchive);
    bool ExtractFile(const char* name, FILE* openFile);   // copies the entry into the file and closes it

    // The loaders: the data tree first, the archive second.
    bool LoadTexture(const char* name, IDirect3DTexture9** outTexture, UINT mipLevels, D3DPOOL pool,
                     D3DCOLOR colorKey);           // true only when a texture was created
    void LoadEffect(const char* name, ID3DXEffect** outEffect);
    bool LoadModel(const char* name, CModel* model);   // true when the model was filled

    // Building a new archive from the data tree (generate_package).
    bool Generate();
    void AddDirectory(const char* pattern);        // a folder pattern ending in "\*.*"
    bool AddFile(const char* path);                // false (printed) when not added
    bool Save();                                   // false, with no archive replaced, on any failure

    void DeleteTempFile();                         // Reset; kept for the engine's teardown

    char          m_ArchiveName[PackageEntry::kNameLength] = {};   // the file entries are read from
    int32_t       m_TotalBytes = 0;                // the sum of all entries' sizes
    int32_t       m_FileCount = 0;                 // entries 0 to count - 1 are in use
    int32_t       m_DataStart = 0;                 // the file position right after the directory
    PackageEntry* m_Entries[kMaxEntries] = {};     // null when unused

private:
    bool ParseHeader(const uint8_t* bytes, size_t available, int32_t* count, size_t* headerLength);
    bool ParseRecord(const uint8_t* record, int64_t fileSize, int index);
    bool WriteArchive(FILE* file);
    bool CopyEntryFile(FILE* archive, int index);
};

// The archive beside the program, and the name a new one is written under
// until it is complete.
extern const char kPackageFileName[];
extern const char kPackageTempFileName[];
