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
#include <fstream>
#include <sstream>
#include <string>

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

    // Writes bytes to a file under the folder (a relative path with '/'),
    // making its folders; false when it could not be written.
    bool Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path file = std::filesystem::path(path) / relative;
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        return static_cast<bool>(out);
    }

#ifdef SKARNHOLD_SOURCE_ROOT
    // Copies a file of the source tree to the same relative place under the folder.
    bool CopyFromSource(const std::string& relative) const
    {
        std::ifstream in(std::string(SKARNHOLD_SOURCE_ROOT) + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return in && Write(relative, text.str());
    }
#endif

    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    char path[64] = {};
    bool made = false;
};
