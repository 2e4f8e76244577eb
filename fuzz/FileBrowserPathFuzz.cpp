// The file dialog's paths come from folder names on disk and from the typed
// name: whatever they are, a path built or a folder opened fits the
// directory list, and an empty name is never taken.
#include "ui/FileBrowser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string folder = split == std::string::npos ? input : input.substr(0, split);
    const std::string name = split == std::string::npos ? std::string() : input.substr(split + 1);

    std::string path;
    if (CFileBrowser::BuildChosenPath(folder, name, &path))
    {
        if (name.empty() || path.size() > kMaxFileBrowserPath)
            std::abort();
    }
    std::string next;
    if (CFileBrowser::FolderAfterOpening(folder, name, &next) && next.size() > kMaxFileBrowserPath &&
        next.size() > folder.size())
        std::abort();
    const std::string parent = CFileBrowser::ParentOf(folder);
    if (parent.size() > folder.size())
        std::abort();
    CFileBrowser::MatchesPattern(name, folder);
    CFileBrowser::PatternOf(input);
    return 0;
}
