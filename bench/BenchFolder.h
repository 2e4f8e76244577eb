// bench/BenchFolder.h
//
// A temporary data root for a benchmark program, made from a mkdtemp
// pattern and removed with everything in it when the object goes (the
// data root is reset first, so nothing still points into it).
#pragma once

#include "platform/system/Paths.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

struct BenchFolder
{
    explicit BenchFolder(const char* pattern)
    {
        strncpy(path, pattern, sizeof(path) - 1);
        made = mkdtemp(path) != nullptr;
    }

    ~BenchFolder()
    {
        if (!made)
            return;
        sys::SetDataRoot("");
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }

    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    char path[64] = {};
    bool made = false;
};
