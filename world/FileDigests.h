// world/FileDigests.h
//
// The MD5 digests (RFC 1321) by which two installations prove that they use
// the same data files: the entity description loader logs the digest of
// each description file, a saved world records the digest of each file it
// depends on, and the client's join request sends the digests of the three
// description files to the server, which rejects a client whose digests
// differ. The digest of a file is computed here, turned into text and
// compared; the MD5 steps themselves are the engine's (engine/Hash.h).
//
// A digest text is the 16 digest bytes as 32 lower-case hexadecimal digits.
//
// Threads: a context serves one thread at a time; there is no shared state.
#pragma once

#include "engine/Hash.h"

const int kFileMd5TextSize = 128;   // the text buffer of GetFileMd5Text
const int kMinMd5TextSize  = 33;    // 32 digits and the terminator

// Resets the context, hashes the whole file (read in blocks of 16384
// bytes, never held whole) and finalises. False, with the digest left as it
// was, when the file cannot be opened or a read fails part way: a digest of
// the bytes read before an error would pass for the file's own.
bool GenerateFileMd5Hash(Md5Context* context, const char* path);

// Zero-fills the buffer and writes the digest text at its start; false, with
// the buffer untouched, when it holds fewer than 33 bytes.
bool GenerateStringFromMd5(const Md5Context* context, char* text, int size);

// True when the 16 digest bytes of the two contexts are equal.
bool CompareMd5Digests(const Md5Context* a, const Md5Context* b);

// The digest text of a file into a zero-filled buffer of kFileMd5TextSize
// bytes, for saved worlds. A missing file or a failed step is logged and
// leaves the text empty.
void GetFileMd5Text(Md5Context* context, const char* path, char* text);
