// engine/Hash.h
//
// MD5 (RFC 1321), with which the game fingerprints the data files that client
// and server must agree on: the entity and vehicle description files whose
// digests travel in the join request, and the files a saved world names by
// their digests. The callers read a file in blocks, feed each block to
// MD5Update and take the 16-byte digest after MD5Final.
//
// Calling order: MD5Init, any number of MD5Update, one MD5Final, then read
// digest. MD5Final does not reset the context.
//
// A context is a plain value owned by its caller; there is no shared state,
// so each context serves one thread at a time.
#pragma once

#include <cstdint>

struct Md5Context
{
    uint32_t count[2];    // message bits modulo 2^64, low word first
    uint32_t state[4];    // A, B, C, D
    uint8_t  input[64];   // the bytes of the current, incomplete block
    uint8_t  digest[16];  // written by MD5Final
};

void MD5Init(Md5Context* context);
void MD5Update(Md5Context* context, const uint8_t* data, uint32_t length);
void MD5Final(Md5Context* context);
void MD5Transform(uint32_t state[4], const uint32_t block[16]);   // one 64-byte block as 16 words
