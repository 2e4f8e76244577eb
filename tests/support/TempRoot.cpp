/*
 * Makes a unique folder under the system temporary directory with mkdtemp and points the data root
 * at it for the object's life. The destructor resets the root to empty and removes the tree,
 * ignoring errors. WriteFile creates parent folders and then clears cached listings, so later
 * lookups see files written during a test.
 */
#include "tests/support/TempRoot.h"
#include "platform/system/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempRoot::TempRoot()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "skarnhold-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable string.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
    sys::SetDataRoot(m_Path);
}

TempRoot::~TempRoot()
{
    sys::SetDataRoot("");
    std::error_code error;
    std::filesystem::remove_all(m_Path, error);
}

std::string TempRoot::Native(const std::string& relative) const
{
    return m_Path + "/" + relative;
}

void TempRoot::WriteFile(const std::string& relative, const std::string& bytes) const
{
    std::filesystem::path path = Native(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    sys::ForgetCachedListings();
}

std::string TempRoot::ReadFile(const std::string& relative) const
{
    std::ifstream in(Native(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
