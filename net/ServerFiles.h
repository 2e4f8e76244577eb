// net/ServerFiles.h
//
// The two text files a server's operator writes: the server configuration
// file (one server console line a line) and the map rotation (one round a
// line: "server value unitLimit", three integers, missing ones 0).
//
// Both are read the same way: lines of at most kServerFileLineLength
// characters (a longer line goes on as the next one), a line's newline (and a
// carriage return, for files written on Windows) ends its text, and a line is
// skipped when it is shorter than two characters, newline counted, or when its
// first or second character is '/', so "//" starts a comment. A configuration
// line's first word is read up to kServerFileWordLength - 1 characters.
//
// The readers here take bytes already read (through the checked reader), so
// they do not touch files and can be fed anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

const int      kServerFileLineLength = 511;
const int      kServerFileWordLength = 32;
const uint64_t kMaxServerFileBytes   = 1u << 20;

struct MapRotationEntry;

// Calls `run` with each line that is not skipped (terminated, newline
// removed); returns the number of lines read, skipped ones included.
int ForEachServerFileLine(const uint8_t* data, size_t size, const std::function<void(const char* line)>& run);

// The line's first word, cut to fit `word` (kServerFileWordLength bytes).
void ReadServerLineWord(const char* line, char* word);

// "%d %d %d" of a rotation line, missing or unreadable numbers 0.
MapRotationEntry ParseMapRotationLine(const char* line);
