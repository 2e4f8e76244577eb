/*
 * Saves and loads the entity list. The file is a decimal record count and one space, followed by
 * binary records, each a type and three position floats. Saving collects the live entities in slot
 * order, encodes them, and writes through a temporary file. Loading reads a bounded number of
 * bytes and decodes them. It refuses a bad header, an out-of-range count or a short body, and
 * skips records with an unknown type or a non-finite position. Only then does it clear the world
 * and spawn each kept record. Every failure is reported both on the console and in a message box.
 */
#include "entities/EntityListFile.h"

#include "Common/ByteOrder.h"
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    const char kSaveFailed[] = "CGameEngine::SaveEntityList() failed!";
    const char kLoadFailed[] = "CGameEngine::LoadEntityList() failed!";
    // The longest sound file: the longest header and 1024 records, and one
    // byte more, so that a longer file shows.
    const size_t kMaxEntityListBytes =
        kMaxEntityListCountDigits + 2 + kEntityListRecordBytes * static_cast<size_t>(kMaxEntityListRecords) + 1;

    void ShowFailure(const char* text)
    {
        g_Console.Printf("%s", text);
        MessageBox(nullptr, text, "Error!", MB_ICONEXCLAMATION);
    }

    // The header: an optional minus, 1 to 10 digits and exactly one space.
    // The number of bytes it takes, 0 when it is not such a header.
    size_t ReadCount(const uint8_t* data, size_t size, int64_t* count)
    {
        // For example, "12 " reads 12 and returns 3, and "-3 " reads -3 for DecodeEntityList to
        // refuse. An empty input, a missing digit, or a digit run that reaches the cap without a
        // space after it all return 0.
        size_t at = 0;
        const bool negative = size > 0 && data[0] == '-';
        at += negative ? 1 : 0;
        const size_t first = at;
        int64_t value = 0;
        while (at < size && at - first < kMaxEntityListCountDigits && data[at] >= '0' && data[at] <= '9')
            value = value * 10 + (data[at++] - '0');
        if (at == first || at >= size || data[at] != ' ')
            return 0;
        *count = negative ? -value : value;
        return at + 1;
    }

    bool IsKnownType(int32_t type)
    {
        // A type must fit both the type limit and the loaded descriptions, whichever is smaller.
        const int32_t known = std::min(kMaxEntityTypes, static_cast<int32_t>(g_EntityDescriptions.size()));
        return type >= 0 && type < known;
    }

    // One record; false, logged, when it is to be skipped.
    bool ReadRecord(const uint8_t* at, int32_t index, EntityListRecord* record)
    {
        record->m_Index = index;
        // The record holds the type at offset 0 and x, y, z at offsets 4, 8 and 12. The fields are
        // filled before validation, so a skipped record is still fully read.
        record->m_Type = static_cast<int32_t>(GetU32(at));
        record->m_vPosition = D3DXVECTOR3(GetFloat(at + 4), GetFloat(at + 8), GetFloat(at + 12));
        if (!IsKnownType(record->m_Type))
        {
            g_Console.Printf("CGameEngine::[Entity list record %d has the unknown type %d; skipped]", index,
                             record->m_Type);
            return false;
        }
        const D3DXVECTOR3& p = record->m_vPosition;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        {
            g_Console.Printf("CGameEngine::[Entity list record %d has a position that is not finite; skipped]", index);
            return false;
        }
        return true;
    }

    bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes)
    {
        FILE* file = OpenDataFile(path, kMaxDataFileBytes);
        if (file == nullptr)
        {
            g_Console.Printf("CGameEngine::[Unable to open entity list '%s']", path);
            return false;
        }
        // The buffer is one byte longer than any valid file, so an over-long file's excess shows
        // up in DecodeEntityList as bytes past its records.
        bytes->resize(kMaxEntityListBytes);
        const size_t read = std::fread(bytes->data(), 1, bytes->size(), file);
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        // The buffer shrinks to the bytes actually read. On a read error the partial bytes remain,
        // but false is returned.
        bytes->resize(read);
        if (failed)
            g_Console.Printf("CGameEngine::[Unable to read entity list '%s']", path);
        return !failed;
    }

    // The records of the live entities, in slot order, logged as saved.
    std::vector<EntityListRecord> CollectRecords()
    {
        std::vector<EntityListRecord> records;
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            if (e == nullptr)
                continue;
            g_Console.Printf("Saving entity %d - %s 'ID = %d', size=%d/%d", slot, e->m_Name, e->m_ID,
                             static_cast<int>(sizeof(CBaseEntity)), static_cast<int>(sizeof(CBaseEntity)));
            // The index is the record's position in the list, not the table slot, so saved indices
            // run 0, 1, 2 without gaps.
            records.push_back({ static_cast<int32_t>(records.size()), e->m_Type, e->m_vPosition });
        }
        return records;
    }

    // Writes beside the path and renames over it: a failed write keeps the
    // old file.
    bool WriteWholeFile(const char* path, const std::string& bytes)
    {
        const DataFileWriteStatus status = WriteWholeDataFile(path, bytes.data(), bytes.size());
        // DATA_FILE_NOT_CREATED names the temporary file in the log. Any other status that is not
        // written means the old file is still in place.
        if (status == DATA_FILE_NOT_CREATED)
        {
            const std::string temporary = std::string(path) + kDataFileTemporarySuffix;
            g_Console.Printf("CGameEngine::[Unable to write entity list '%s']", temporary.c_str());
            return false;
        }
        if (status != DATA_FILE_WRITTEN)
        {
            g_Console.Printf("CGameEngine::[Unable to write entity list '%s'; the previous file is kept]", path);
            return false;
        }
        return true;
    }
}

std::string EncodeEntityList(const std::vector<EntityListRecord>& records)
{
    char header[16];
    // The header uses the same decimal-then-space form that ReadCount accepts.
    std::snprintf(header, sizeof header, "%d ", static_cast<int>(records.size()));
    std::string out = header;
    for (const EntityListRecord& r : records)
    {
        AppendU32(&out, static_cast<uint32_t>(r.m_Type));
        AppendFloat(&out, r.m_vPosition.x);
        AppendFloat(&out, r.m_vPosition.y);
        AppendFloat(&out, r.m_vPosition.z);
    }
    return out;
}

bool DecodeEntityList(const uint8_t* data, size_t size, int32_t* count, std::vector<EntityListRecord>* records)
{
    records->clear();
    int64_t n = 0;
    const size_t header = ReadCount(data, size, &n);
    if (header == 0)
    {
        g_Console.Printf("CGameEngine::[Entity list has no count; refused]");
        return false;
    }
    // The count is checked before the size multiplication below, so needed stays small.
    if (n < 0 || n > kMaxEntityListRecords)
    {
        g_Console.Printf("CGameEngine::[Entity list counts %lld entities, not 0 to %d; refused]",
                         static_cast<long long>(n), kMaxEntityListRecords);
        return false;
    }
    const size_t needed = header + kEntityListRecordBytes * static_cast<size_t>(n);
    if (size < needed)
    {
        g_Console.Printf("CGameEngine::[Entity list ends after %u of its %d records; refused]",
                         static_cast<unsigned>((size - header) / kEntityListRecordBytes), static_cast<int>(n));
        return false;
    }
    if (size > needed)
        g_Console.Printf("CGameEngine::[Entity list has %u bytes past its records; ignored]",
                         static_cast<unsigned>(size - needed));
    *count = static_cast<int32_t>(n);
    for (int32_t i = 0; i < *count; ++i)
    {
        EntityListRecord record;
        if (ReadRecord(data + header + kEntityListRecordBytes * static_cast<size_t>(i), i, &record))
            records->push_back(record);
    }
    return true;
}

bool CGameEngine::SaveEntityList(const char* path)
{
    const std::vector<EntityListRecord> records = CollectRecords();
    if (!WriteWholeFile(path, EncodeEntityList(records)))
    {
        ShowFailure(kSaveFailed);
        return false;
    }
    g_Console.Printf("...SUCCESS (%d entities) saved!", static_cast<int>(records.size()));
    return true;
}

bool CGameEngine::LoadEntityList(const char* path)
{
    g_Console.Printf("Loading Entity List %s", path);
    std::vector<uint8_t> bytes;
    int32_t count = 0;
    std::vector<EntityListRecord> records;
    if (!ReadWholeFile(path, &bytes) || !DecodeEntityList(bytes.data(), bytes.size(), &count, &records))
    {
        ShowFailure(kLoadFailed);
        return false;
    }
    // The world is cleared only after the whole file decodes, so a refused file leaves the current
    // entities in place.
    RemoveAllEntities();
    for (const EntityListRecord& r : records)
    {
        g_Console.Printf("Read entity 'index %d', 'ID = %d'", r.m_Index, r.m_Type);
        SpawnEntity(-1, r.m_Type, r.m_vPosition.x, r.m_vPosition.y, r.m_vPosition.z, false);
    }
    // The logged count includes skipped records.
    g_Console.Printf("...SUCCESS! (%d entities loaded!)", count);
    return true;
}
