// engine/Package.h
//
// The asset archive. Core assets (the textures of the five level-of-detail
// folders and the GUI, decals, fire and environment textures, models, shaders
// and scripts) can ship in one file, "Pack001.pkg", beside the program.
// CPackage holds that file's directory in memory and gives every asset load
// one rule: a file that exists in the data tree is loaded from there;
// otherwise the archive's copy is extracted, loaded and thrown away again.
//
// "Pack001.pkg", little-endian:
//   1. a text header "PACK001 <archive name> <file count> <total bytes> ";
//   2. one 136-byte directory record per file (PackageEntry): the name,
//      zero-padded to 128 bytes, the size and the absolute offset of the
//      file's bytes, both int32;
//   3. the files' bytes back to back in directory order.
// The file is read and written field by field, never as a memory image.
//
// Entry names are the relative paths the loaders are asked for, backslashes
// and all ("data\models\..."). A lookup ignores letter case but compares the
// separators as they are: '\' and '/' differ.
//
// Lifetime: the engine holds the archive as a member. It is empty after
// construction, filled once at start-up by Load, and left alone afterwards
// except by the console command generate_package, which writes a new archive
// from the data tree and leaves the running directory empty. The engine's
// destructor resets it and removes the temporary file.
//
// Threads: main thread only. The temporary file names are shared, so two
// loads never run at once.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/system/Win32Types.h"

#include <cstdint>
#include <cstdio>

class CModel;

// One directory record, in memory as in the file.
struct PackageEntry
{
    static const int kNameLength = 128;

    char    name[kNameLength];   // zero-terminated, zero-padded
    int32_t size;
    int32_t offset;              // absolute position of the bytes in the archive
};

class CPackage
{
public:
    static const int kMaxEntries = 5000;

    void Reset();                                  // frees every entry; the archive is "Package.pkg" again
    bool Load();                                   // reads "Pack001.pkg"; false when missing or not an archive
    int  FindEntry(const char* name);              // index, or -1
    bool ExtractFile(const char* name, FILE* openFile);   // copies the entry into the file and closes it

    // The loaders: the data tree first, the archive second.
    bool LoadTexture(const char* name, IDirect3DTexture9** outTexture, UINT mipLevels, D3DPOOL pool,
                     D3DCOLOR colorKey);
    void LoadEffect(const char* name, ID3DXEffect** outEffect);
    void LoadModel(const char* name, CModel* model);

    // Building a new archive from the data tree (generate_package).
    void Generate();
    void AddDirectory(const char* pattern);        // a folder pattern ending in "\*.*"
    void AddFile(const char* path);
    bool Save();

    void DeleteTempFile();                         // Reset, then "temp.tmp" removed

    char          m_ArchiveName[PackageEntry::kNameLength] = {};   // the file extraction opens
    int32_t       m_TotalBytes = 0;                // the sum of all entries' sizes
    int32_t       m_FileCount = 0;                 // entries 0 to count - 1 are in use
    int32_t       m_DataStart = 0;                 // the file position right after the directory
    PackageEntry* m_Entries[kMaxEntries] = {};     // null when unused
};
