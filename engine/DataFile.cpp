/*
 * Reads data files through the platform's regular-file reader and turns each refusal into a
 * DataFileStatus, logging every refusal except a missing file. XML is first measured for nesting
 * depth by a light scan, then given to the recursive parser as a copy padded with terminators.
 * Writes go to a temporary file beside the target through a caller's writer callback, with the
 * flush and the close checked. Only then is the temporary renamed over the target, and it is
 * removed on any failure.
 */
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "platform/system/Paths.h"
#include "platform/system/RegularFile.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

namespace
{
    void SetStatus(DataFileStatus* out, DataFileStatus status)
    {
        if (out)
            *out = status;
    }

    // Skips past the first occurrence of `end`. When it is absent the scan
    // goes on right after the opening, so that what follows is still counted:
    // the measure may count more than the parser nests, never less.
    size_t SkipPast(const char* text, size_t length, size_t at, const char* end)
    {
        size_t endLength = strlen(end);
        for (size_t from = at; from + endLength <= length; ++from)
            if (memcmp(text + from, end, endLength) == 0)
                return from + endLength;
        return at;
    }

    // Skips an element's tag from its '<'; *selfClosing tells "<a/>" from "<a>".
    size_t SkipTag(const char* text, size_t length, size_t at, bool* selfClosing)
    {
        char quote = 0;
        char previous = 0;
        for (++at; at < length; ++at)
        {
            char c = text[at];
            // Quoted attribute values are skipped whole, so a '>' or '/' inside "a>b" neither ends
            // the tag nor marks it self-closing.
            if (quote)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
            {
                *selfClosing = previous == '/';
                return at + 1;
            }
            previous = c;
        }
        *selfClosing = false;
        // A tag with no '>' runs to the end of the text and is counted as an opening tag.
        return length;
    }
}

namespace
{
    // Says once what the platform's reader refused, in the data files' words.
    DataFileStatus ReportRefusal(const char* path, sys::RegularFile refusal, uint64_t size, uint64_t maxBytes)
    {
        // Missing returns without a log line. Unreadable, and any value not listed, fall out of
        // the switch to the read-failure line.
        switch (refusal)
        {
        case sys::RegularFile::Ok:
            return DATA_FILE_OK;
        case sys::RegularFile::Missing:
            return DATA_FILE_MISSING;
        case sys::RegularFile::NotRegular:
            g_Console.Printf("DataFile::[Refusing '%s': not a regular file]", path);
            return DATA_FILE_NOT_REGULAR;
        case sys::RegularFile::TooLarge:
            g_Console.Printf("DataFile::[Refusing '%s': %llu bytes, more than the %llu allowed]", path,
                             static_cast<unsigned long long>(size), static_cast<unsigned long long>(maxBytes));
            return DATA_FILE_TOO_LARGE;
        case sys::RegularFile::Unreadable:
            break;
        }
        g_Console.Printf("DataFile::[Unable to read '%s' whole]", path);
        return DATA_FILE_UNREADABLE;
    }
}

FILE* OpenDataFile(const char* path, uint64_t maxBytes, DataFileStatus* status, uint64_t* size)
{
    uint64_t measured = 0;
    sys::RegularFile refusal;
    FILE* file = sys::OpenRegularFile(path, maxBytes, &refusal, &measured);
    // The size is handed back only when the reader got far enough to measure it, so a TooLarge
    // refusal still tells the caller the real size.
    if (size && refusal != sys::RegularFile::Missing && refusal != sys::RegularFile::NotRegular)
        *size = measured;
    SetStatus(status, ReportRefusal(path, refusal, measured, maxBytes));
    return file;
}

DataFileStatus ReadDataFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>* bytes, uint64_t* size)
{
    uint64_t measured = 0;
    sys::RegularFile refusal = sys::ReadRegularFile(path, maxBytes, bytes, &measured);
    if (size && refusal != sys::RegularFile::Missing && refusal != sys::RegularFile::NotRegular)
        *size = measured;
    return ReportRefusal(path, refusal, measured, maxBytes);
}

int MeasureXmlDepth(const char* text, size_t length)
{
    int depth = 0;
    int deepest = 0;
    size_t at = 0;
    // Example: "<a><b/></a>" gives <a> level 1 (depth 1), then <b/> level 2 without deepening,
    // then </a> back to depth 0; the result is 2.
    while (at < length)
    {
        if (text[at] != '<')
        {
            ++at;
            continue;
        }
        const char* rest = text + at;
        size_t left = length - at;
        if (left >= 4 && memcmp(rest, "<!--", 4) == 0)
            at = SkipPast(text, length, at + 4, "-->");
        else if (left >= 9 && memcmp(rest, "<![CDATA[", 9) == 0)
            at = SkipPast(text, length, at + 9, "]]>");
        else if (left >= 2 && (rest[1] == '?' || rest[1] == '!' || rest[1] == '/'))
        {
            // Closing tags lower the depth but never below zero, so stray closers cannot hide
            // nesting that comes later.
            if (rest[1] == '/' && depth > 0)
                --depth;
            at = SkipPast(text, length, at + 2, ">");
        }
        else
        {
            // An empty element is one level deeper for the parser too.
            bool selfClosing = false;
            at = SkipTag(text, length, at, &selfClosing);
            int level = depth + 1;
            if (!selfClosing)
                depth = level;
            if (level > deepest)
                deepest = level;
        }
    }
    return deepest;
}

namespace
{
    const size_t kXmlTerminatorPadding = 4;
}

bool ParseXmlText(TiXmlDocument* document, const char* name, const char* text, size_t length)
{
    // The measurement runs on the raw bytes before any copy is made, so an over-deep file is
    // refused without being parsed.
    int depth = MeasureXmlDepth(text, length);
    if (depth > kMaxXmlDepth)
    {
        g_Console.Printf("DataFile::[Refusing '%s': elements nested %d deep, more than %d]", name, depth,
                         kMaxXmlDepth);
        return false;
    }
    // The parser steps over a multi-byte character by its lead byte, so a
    // text ending in a cut character would read past a single terminator:
    // the padding holds as many terminators as the longest character.
    std::string terminated(text, length);
    terminated.append(kXmlTerminatorPadding, '\0');
    document->Parse(terminated.c_str());
    // A parse error returns false with no log line here, unlike the depth refusal above.
    return !document->Error();
}

DataFileStatus LoadXmlDataFile(const char* path, TiXmlDocument* document)
{
    std::vector<uint8_t> bytes;
    DataFileStatus status = ReadDataFile(path, kMaxXmlFileBytes, &bytes);
    if (status != DATA_FILE_OK)
        return status;
    if (!ParseXmlText(document, path, reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        return DATA_FILE_UNREADABLE;
    return DATA_FILE_OK;
}

DataFileWriteStatus WriteDataFileThrough(const char* path, DataFileWriter write, void* context,
                                         const char* temporarySuffix)
{
    // With the default suffix, "Settings.xml" is written first as "Settings.xml.tmp".
    const std::string temporary = std::string(path) + temporarySuffix;
    FILE* file = sys::OpenFile(temporary.c_str(), "wb");
    if (file == nullptr)
        return DATA_FILE_NOT_CREATED;
    bool written = write(file, context);
    // Each call comes before `&& written`, so the flush and the close still run after a failed
    // write and the stream is never left open.
    written = fflush(file) == 0 && written;
    written = fclose(file) == 0 && written;
    if (!written)
    {
        sys::RemoveFile(temporary.c_str());
        return DATA_FILE_NOT_WRITTEN;
    }
    // The old file is touched only after the temporary has been fully written, flushed and closed.
    if (!sys::RenameFile(temporary.c_str(), path))
    {
        sys::RemoveFile(temporary.c_str());
        return DATA_FILE_NOT_RENAMED;
    }
    return DATA_FILE_WRITTEN;
}

namespace
{
    struct BytesToWrite
    {
        const void* data;
        size_t      size;
    };

    bool WriteBytes(FILE* file, void* context)
    {
        const BytesToWrite* bytes = static_cast<const BytesToWrite*>(context);
        // An empty buffer skips fwrite, so data may be null and the result is an empty file.
        if (bytes->size == 0)
            return true;
        return fwrite(bytes->data, 1, bytes->size, file) == bytes->size;
    }
}

DataFileWriteStatus WriteWholeDataFile(const char* path, const void* data, size_t size, const char* temporarySuffix)
{
    BytesToWrite bytes = { data, size };
    return WriteDataFileThrough(path, WriteBytes, &bytes, temporarySuffix);
}
