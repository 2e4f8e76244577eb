// engine/DataFile.h
//
// One rule for every data file the game reads from its tree ("Settings.xml",
// "Controls.dat", "Config.cfg", the vehicle descriptions, the sound banks and
// the waves they name, the archive, and any XML a console command names):
//
// - only a regular file is read. A folder, a pipe or a device (/dev/zero) is
//   refused before a byte is read, and a pipe is never waited on: the file is
//   opened without blocking and looked at before it is used;
// - its size is bounded by the caller; a larger file is refused with a log
//   line that names its real size;
// - XML is parsed only when its elements nest no deeper than kMaxXmlDepth,
//   measured on the text before the parser (which recurses) sees it.
//
// A missing file is not logged here: for some files (a first run's
// "Controls.dat") that is normal, and the caller says what follows. Every
// other refusal is logged once, here.
//
// Writing keeps the same care for what is already there: a data file the
// game writes (a cache, a saved map, the settings, the archive) goes whole to
// a temporary file beside it, every write and the close are checked, and only
// then is the temporary renamed over the old file. On any failure the
// temporary is removed and the old file stays as it was. The writer does not
// log: each caller says in its own words what failed and what follows, from
// the status it gets back.
//
// Threads: any thread may open or read a file; the refusals are logged
// through the console, so only the main thread may meet one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class TiXmlDocument;

const uint64_t kMaxXmlFileBytes  = 16u << 20;    // descriptions, settings, banks
const uint64_t kMaxDataFileBytes = 1024u << 20;  // any asset or the archive
const int      kMaxXmlDepth      = 256;

enum DataFileStatus
{
    DATA_FILE_OK          = 0,
    DATA_FILE_MISSING     = 1,   // nothing of that name, or it cannot be opened
    DATA_FILE_NOT_REGULAR = 2,   // a folder, a pipe, a device
    DATA_FILE_TOO_LARGE   = 3,   // more bytes than the caller allows
    DATA_FILE_UNREADABLE  = 4,   // a read failed, or XML that cannot be parsed
};

enum DataFileWriteStatus
{
    DATA_FILE_WRITTEN      = 0,
    DATA_FILE_NOT_CREATED  = 1,   // the temporary beside the file cannot be opened
    DATA_FILE_NOT_WRITTEN  = 2,   // a write, the flush or the close failed
    DATA_FILE_NOT_RENAMED  = 3,   // the whole temporary could not replace the file
};

const char kDataFileTemporarySuffix[] = ".tmp";

// Writes the file's contents to an open stream; false when any write failed.
typedef bool (*DataFileWriter)(FILE* file, void* context);

// Writes path + temporarySuffix through `write`, then renames it over path;
// on any failure the temporary is removed and the old file is kept.
DataFileWriteStatus WriteDataFileThrough(const char* path, DataFileWriter write, void* context,
                                         const char* temporarySuffix = kDataFileTemporarySuffix);

// WriteDataFileThrough for bytes already built in memory.
DataFileWriteStatus WriteWholeDataFile(const char* path, const void* data, size_t size,
                                       const char* temporarySuffix = kDataFileTemporarySuffix);

// Opens a data file for binary reading; null with the reason in *status.
// *size (when given) receives the file's size whenever it could be measured.
FILE* OpenDataFile(const char* path, uint64_t maxBytes, DataFileStatus* status = nullptr,
                   uint64_t* size = nullptr);

// Reads a whole data file; *bytes is empty unless the answer is DATA_FILE_OK.
DataFileStatus ReadDataFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                            uint64_t* size = nullptr);

// The deepest nesting of elements in an XML text; comments, declarations,
// CDATA and quoted attribute values do not count.
int MeasureXmlDepth(const char* text, size_t length);

// Parses XML text (name is for the log) when it nests no deeper than
// kMaxXmlDepth; false, logged, otherwise.
bool ParseXmlText(TiXmlDocument* document, const char* name, const char* text, size_t length);

// ReadDataFile with kMaxXmlFileBytes, then ParseXmlText.
DataFileStatus LoadXmlDataFile(const char* path, TiXmlDocument* document);
