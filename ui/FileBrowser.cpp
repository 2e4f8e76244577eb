// The file dialogs' browser over std::filesystem. Nothing here follows a
// link out of the listing's own folder or opens a file: it lists names and
// builds paths; the dialog's actions open them.
#include "ui/FileBrowser.h"

#include "engine/Console.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
    // Matches the whole name against the whole pattern: '*' takes any run, '?' takes one
    // character, and letters compare without case. Example: for "Map.BMP" against "*.bmp", the
    // star is recorded and then takes one more character after each mismatch until ".BMP" lines up
    // with ".bmp".
    bool MatchFrom(const char* name, const char* pattern)
    {
        // Iterative matcher with one back-track point for the last '*'.
        const char* star = nullptr;
        // resume is the name position where the star's run currently ends; on a mismatch it moves
        // one character on and matching retries after the star.
        const char* resume = nullptr;
        while (*name)
        {
            if (*pattern == '*')
            {
                star = pattern++;
                resume = name;
            }
            else if (*pattern == '?' ||
                     std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*name)))
            {
                ++pattern;
                ++name;
            }
            else if (star)
            {
                pattern = star + 1;
                name = ++resume;
            }
            else
                return false;
        }
        // Stars left over at the end match the empty rest, so "abc" fits "abc*".
        while (*pattern == '*')
            ++pattern;
        return *pattern == '\0';
    }

    // folder/name when it fits the directory list; else the refusal is logged.
    bool JoinWithinLimit(const std::string& folder, const std::string& name, const char* refusal, std::string* out)
    {
        // At the root the join gives "/name" rather than "//name".
        const std::string joined = folder == "/" ? "/" + name : folder + "/" + name;
        // The limit is the directory list's item text, so every folder built here can be written
        // back into that list.
        if (joined.size() > kMaxFileBrowserPath)
        {
            g_Console.Printf(refusal, name.c_str());
            return false;
        }
        *out = joined;
        return true;
    }

    // Listing stops at kMaxFileEntries entries, and ".." counts toward that limit.
    bool Full(const std::vector<FileBrowserEntry>& entries) { return entries.size() >= size_t(kMaxFileEntries); }
}

std::string CFileBrowser::PatternOf(const std::string& typeText)
{
    // Takes the text between the first '(' and the next ')'. "PNG Images (*.png)" gives "*.png";
    // text with no brackets, or with empty ones, gives "*".
    const size_t open = typeText.find('(');
    const size_t close = typeText.find(')', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos || close <= open + 1)
        return "*";
    return typeText.substr(open + 1, close - open - 1);
}

// MatchFrom alone would need a dot for "*.*", so "README" would be hidden; this shortcut lets it
// show under All Files.
bool CFileBrowser::MatchesPattern(const std::string& name, const std::string& pattern)
{
    // "*.*" is every file, with or without a dot, as the dialogs mean it.
    return pattern == "*.*" || MatchFrom(name.c_str(), pattern.c_str());
}

bool CFileBrowser::Rescan(const std::string& folder, const std::string& typeText)
{
    m_Entries.clear();
    const std::string pattern = PatternOf(typeText);
    g_Console.Printf("%s %s", typeText.c_str(), pattern.c_str());
    g_Console.Printf("Searching directory [%s/*.* | %s/%s]", folder.c_str(), folder.c_str(), pattern.c_str());
    // Errors come back as codes instead of exceptions. An unreadable folder leaves the list empty
    // and returns false.
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
    {
        g_Console.Printf("No files found!");
        return false;
    }
    std::vector<FileBrowserEntry> folders, files;
    // A failure while advancing ends the listing with the entries found so far, and Rescan still
    // returns true.
    for (; it != fs::directory_iterator(); it.increment(error))
    {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        std::error_code kindError;
        // An entry whose kind cannot be read counts as not a folder and is matched against the
        // pattern like a file.
        if (it->is_directory(kindError))
            folders.push_back({ name, false, 0 });
        else if (MatchesPattern(name, pattern))
        {
            std::error_code sizeError;
            // Only regular files get a size. Other matching entries, and files whose size cannot
            // be read, are listed with size 0.
            const uintmax_t size = it->is_regular_file(sizeError) ? it->file_size(sizeError) : 0;
            files.push_back({ name, true, sizeError ? 0 : uint64_t(size) });
        }
    }
    // std::string's < compares bytes, so capitals sort first: "Zeta" comes before "alpha".
    auto byName = [](const FileBrowserEntry& a, const FileBrowserEntry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // The final order is "..", then folders, then files. Files are dropped first once the limit is
    // reached.
    if (!IsRoot(folder))
        m_Entries.push_back({ "..", false, 0 });
    for (const FileBrowserEntry& entry : folders)
        if (!Full(m_Entries))
            m_Entries.push_back(entry);
    for (const FileBrowserEntry& entry : files)
        if (!Full(m_Entries))
            m_Entries.push_back(entry);
    // An empty folder still returns true, and its list still holds ".." unless it is the root.
    if (folders.empty() && files.empty())
        g_Console.Printf("No files found!");
    return true;
}

std::string CFileBrowser::ParentOf(const std::string& folder)
{
    if (IsRoot(folder))
        return folder;
    std::string trimmed = folder;
    // Trailing slashes are trimmed first. "/a/b/" gives "/a", "/a" gives "/", and a name with no
    // slash, such as "a", is returned unchanged.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t cut = trimmed.find_last_of('/');
    if (cut == std::string::npos)
        return folder;
    return cut == 0 ? "/" : trimmed.substr(0, cut);
}

bool CFileBrowser::FolderAfterOpening(const std::string& folder, const std::string& name, std::string* next)
{
    if (name == ".")
    {
        *next = folder;
        return true;
    }
    if (name == "..")
    {
        *next = ParentOf(folder);
        return true;
    }
    // Any other name is joined as a subfolder without checking that it exists; the next Rescan is
    // what finds out.
    return JoinWithinLimit(folder, name, "The folder '%s' is too deep to open here", next);
}

bool CFileBrowser::BuildChosenPath(const std::string& folder, const std::string& typedName, std::string* path)
{
    // An empty name is refused before joining, so no chosen path ends in a bare slash.
    if (typedName.empty())
    {
        g_Console.Printf("No file name given!");
        return false;
    }
    return JoinWithinLimit(folder, typedName, "The file name '%s' is too long for this folder", path);
}

int CFileBrowser::ThumbLength() const
{
    // The thumb shows the share of rows visible. For 30 entries, 9/30*124 = 37.2, cut to 37. Nine
    // or fewer entries give at least 124 and are clamped to 124. The thumb is never shorter than
    // 12.
    if (m_Entries.empty())
        return 12;
    const double length = double(kFileRowsShown) / double(m_Entries.size()) * kFileScrollTrack;
    return std::clamp(static_cast<int>(length), 12, kFileScrollTrack);
}

float CFileBrowser::ListOffset(int scroll) const
{
    const int count = static_cast<int>(m_Entries.size());
    // Maps scroll 0..track onto a shift from 0 down to -(count-9)*16. For 30 entries the thumb is
    // 37 and the track 87; scroll 87 gives (9-30)*16 = -336, which puts row 21 at the top.
    const int track = kFileScrollTrack - ThumbLength();
    if (count <= kFileRowsShown || track <= 0)
        return 0.0f;
    return static_cast<float>(scroll) / track * (kFileRowsShown - count) * kFileRowHeight;
}

// The list is drawn from 66 to 216 below the panel's top: a row takes
// clicks only where it is drawn.
int CFileBrowser::RowAt(float px, float py, float offset) const
{
    const float listTop = 66.0f, listBottom = 216.0f;
    // The x range 12..329 is the rows' drawn width.
    if (py < listTop || py >= listBottom || px < 12.0f || px >= 12.0f + 317.0f)
        return -1;
    for (int i = 0; i < static_cast<int>(m_Entries.size()); ++i)
    {
        // Rows start 70 below the panel's top, one every 16 pixels, shifted by offset. A point in
        // the strip from 66 to 70 hits no row.
        const float top = 70.0f + kFileRowHeight * i + offset;
        if (py >= top && py < top + kFileRowHeight)
            return i;
    }
    return -1;
}

std::vector<std::string> CFileBrowser::DirectoryList()
{
    // The order is root, then the working folder, then HOME when it is set and not empty. A failed
    // lookup is left out, so the list has one to three items.
    std::vector<std::string> list{ "/" };
    std::error_code error;
    const fs::path game = fs::current_path(error);
    if (!error)
        list.push_back(game.string());
    if (const char* home = std::getenv("HOME"); home && *home)
        list.push_back(home);
    return list;
}
