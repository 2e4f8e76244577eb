// engine/SoundBankFiles.h
//
// How the sound engine reads its bank files from the data tree. The banks are
// XML manifests (platform/audio/SoundManifest.h) read under the data-file rule
// (engine/DataFile.h): regular files only, bounded in size and in nesting.
// A wave bank names one file per wave; an entry whose file is a folder, a
// pipe, a device or larger than kMaxWaveFileBytes is left out of the bank
// with a log line, so that the sound layer never opens it (it would read a
// device for ever or wait on a pipe), and the bank's other waves still load.
// A missing wave file stays in: the sound layer logs it and its cues fail
// when played.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

const uint64_t kMaxWaveFileBytes = 256u << 20;

// Reads a bank or settings manifest whole; false, logged, when refused.
bool ReadSoundManifestFile(const char* path, std::vector<uint8_t>* bytes);

// Reads a wave bank manifest and leaves out the entries described above.
bool ReadWaveBankFile(const char* path, std::vector<uint8_t>* bytes);

// The checked wave bank as an open file for a streaming bank, which reads
// its manifest from a file handle; null, logged, when refused. The caller
// closes it.
FILE* OpenStreamingWaveBankFile(const char* path);
