// entities/EntityListFile.h
//
// The entity list file keeps the type and position of every entity in the
// world, so that a hand-made arrangement can be saved and restored from the
// GUI's file browser (CGameEngine::SaveEntityList and LoadEntityList, with
// the path the browser composed). Nothing else of an entity is kept: no
// slot, orientation, team, health or inventory; a loaded entity takes the
// first free networked slot and is placed on the ground as a fresh spawn.
//
// The file: the record count N in decimal ASCII and one space ("%d "), then
// N records of 16 bytes, little-endian: entity type (int32, the 16-bit type
// sign-extended), position x, y, z (float32). Records follow the slot order
// of the table.
//
// The file is outside input (anybody's file from the browser). The whole
// file is read and checked before the world is touched: a file that cannot
// be opened, whose count is not a number followed by exactly one space, is
// negative or above 1024, or that ends before its N records, is refused with
// a log line and a message box, and the world stays as it was. A record
// whose type is not in the description list or whose position is not finite
// is skipped with a log line; the others load.
//
// Saving writes a temporary file beside the chosen one, checks every write
// and the close, and renames it over the old file only when all went well;
// a failure keeps the old file, logs, and shows the message box.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

const size_t  kEntityListRecordBytes = 16;
const int32_t kMaxEntityListRecords  = 1024;   // the entity table's size
const int     kMaxEntityListCountDigits = 10;

struct EntityListRecord
{
    int32_t     m_Index;       // its place in the file
    int32_t     m_Type;
    D3DXVECTOR3 m_vPosition;
};

// The bytes of an entity list of the records (header and records).
std::string EncodeEntityList(const std::vector<EntityListRecord>& records);

// Reads a file's bytes: the header's count into *count and the sound
// records into *records. False, logged, when the file is refused as a whole;
// unsound records are skipped with a line each.
bool DecodeEntityList(const uint8_t* data, size_t size, int32_t* count, std::vector<EntityListRecord>* records);
