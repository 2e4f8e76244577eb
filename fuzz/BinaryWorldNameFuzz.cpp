// A saved world names its own binary file, and saved worlds are shared: any
// name the check takes must stay inside data/maps once its separators are
// made one and the path is made normal.
#include "ui/EditorActions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (name.find('\0') != std::string::npos)
        return 0;
    if (!IsBinaryWorldNameInMapsFolder(name.c_str()))
        return 0;
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::filesystem::path normal = std::filesystem::path("/root-of-game/" + slashed).lexically_normal();
    const std::string text = normal.generic_string();
    const std::string maps = "/root-of-game/data/maps/";
    if (text.compare(0, maps.size(), maps) != 0 || text.size() <= maps.size())
        std::abort();
    return 0;
}
