// engine/TextHelpers.h
//
// Small free functions for paths and files, money and name texts, and the
// memory sink of web transfers.
//
// The functions that return text return it in a static buffer of their own,
// which the next call of the same function overwrites: a caller copies what
// it wants to keep. The buffers are for the main thread only.
//
// AppendToMemoryBuffer is the write callback that the client and the server
// register for their web transfers; it runs on whatever thread drives the
// transfer, and each transfer owns its MemoryBuffer.
#pragma once

#include <cstddef>
#include <cstdint>

const int kFileNameBufferLength = 260;
const int kCurrencyBufferLength = 128;
const int kBodyPartNameLength = 32;
const size_t kMaxMemoryBufferLength = 4u << 20;   // a web page larger than this fails the transfer

// The bytes a web transfer has received so far. After every append
// data[length] is 0, so the page can be read as text.
struct MemoryBuffer
{
    char*    data = nullptr;   // null until the first bytes arrive
    uint32_t length = 0;
};

// Paths and files.
const char* GetFileNameFromPath(const char* path);   // after the last '\' or '/'
bool        FileExists(const char* path);            // opens for reading in binary mode
int32_t     GetFileLength(const char* path);         // 0 when the file cannot be opened

// Names and texts.
const char* FormatCurrency(int32_t amount);          // the money text, without the cents
const char* GetBodyPartName(int index);              // the body part of a skeleton joint
int         GetBodyPartZone(int index);
const char* GetVertexProcessingName(int mode);
const char* YesNoText(uint8_t flag);                 // "YES" only when the flag is exactly 1
const char* OnOffText(uint8_t flag);                 // "ON" only when the flag is exactly 1
char*       NegateStringBytes(char* text);           // every byte b becomes (256 - b) mod 256, in place

// Memory and threads.
void*  GrowBuffer(void* pointer, size_t newSize);    // realloc, or malloc for null
// Appends size x count bytes and returns that number; 0 (which fails the
// transfer) when memory runs out or the page would pass
// kMaxMemoryBufferLength, the bytes held so far being kept.
size_t AppendToMemoryBuffer(void* bytes, size_t size, size_t count,
                            void* buffer);           // buffer: the transfer's MemoryBuffer
void   PinThreadToFirstProcessor();

// Reading the words of a typed or scripted line.
bool        IsBlankChar(char c);
// Copies the word at text into out (cut to the buffer) and returns the text
// after it; blanks before the word are skipped.
const char* ReadWord(const char* text, char* out, size_t size);
// A whole decimal number clamped to the int32 range; 0 when the word does not
// begin with one.
int32_t     ParseClampedInt(const char* word);

// Small list and table helpers.
// The list must have room for one more pair.
void TogglePairInList(int* count, uint16_t (*pairs)[2], uint16_t a, uint16_t b);
int  PickRandomVariant(int kind);
