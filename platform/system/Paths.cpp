/*
 * Maps game paths written with backslashes and in any letter case onto the files on disk, and
 * wraps the file calls that use them. ResolvePath walks a path one component at a time, asking
 * FindInFolder for each component's on-disk spelling from a cached listing of the folder resolved
 * so far. The data root and the listings share g_Mutex. Each file call resolves its path, acts on
 * it, and then drops the listings its change may have made stale, so later look-ups read those
 * folders afresh.
 */
#include "platform/system/Paths.h"
#include "platform/system/Log.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>

namespace
{
    // Guards g_Root and g_Listings.
    std::mutex                                      g_Mutex;
    std::string                                     g_Root;
    // Keyed by the folder text exactly as ResolvePath builds it, so "", "/" and a root with or
    // without a trailing slash are separate keys.
    std::map<std::string, std::vector<std::string>> g_Listings;

    bool ReadFolder(const std::string& folder, std::vector<std::string>* names)
    {
        // An empty folder stands for the current one; names is cleared only once the folder has
        // opened, so a failure leaves it untouched.
        DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
        if (!dir)
            return false;
        names->clear();
        while (dirent* entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names->push_back(entry->d_name);
        closedir(dir);
        return true;
    }

    const std::string* MatchName(const std::vector<std::string>& names, const std::string& wanted)
    {
        const std::string* folded = nullptr;
        // An exact match returns at once; failing that, the first case-insensitive match in
        // listing order is kept, so with "Data" and "data" on disk, "DATA" gets whichever the
        // folder listed first.
        for (const std::string& name : names)
        {
            if (name == wanted)
                return &name;
            if (!folded && strcasecmp(name.c_str(), wanted.c_str()) == 0)
                folded = &name;
        }
        return folded;
    }

    // The on-disk spelling of one component of a folder, or nullptr. Called
    // with g_Mutex held.
    const std::string* FindInFolder(const std::string& folder, const std::string& wanted)
    {
        // A cached listing that lacks the name is read again once, so a file made outside these
        // functions is still found; the fresh listing is cached even when the name is absent from
        // it too.
        auto it = g_Listings.find(folder);
        if (it != g_Listings.end())
            if (const std::string* found = MatchName(it->second, wanted))
                return found;
        std::vector<std::string> names;
        if (!ReadFolder(folder, &names))
            return nullptr;
        // The returned pointer points into the cached vector and stays valid only until that
        // listing is erased or replaced, so callers copy it while still holding the lock.
        std::vector<std::string>& cached = g_Listings[folder];
        cached.swap(names);
        return MatchName(cached, wanted);
    }

    // The folder part of a resolved path, spelled as the listings' keys are.
    std::string FolderOf(const std::string& resolved)
    {
        // "a/b/c" gives "a/b", "/x" gives "/", and a bare "x" gives "", the key of the current
        // folder.
        size_t slash = resolved.find_last_of('/');
        if (slash == std::string::npos)
            return std::string();
        return slash == 0 ? std::string("/") : resolved.substr(0, slash);
    }

    // Forgets one folder's listing; a root given with a trailing '/' keys its
    // listing with it, so both spellings go.
    void ForgetFolder(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Listings.erase(folder);
        g_Listings.erase(folder + "/");
        if (folder.empty())
            g_Listings.erase(".");
    }

    // A created or removed entry changes its folder's listing only.
    void ForgetFolderOf(const std::string& resolved)
    {
        ForgetFolder(FolderOf(resolved));
    }

    // A removed or renamed entry may be a folder: its own listing and those
    // below it go as well.
    void ForgetEntry(const std::string& resolved)
    {
        ForgetFolderOf(resolved);
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Listings.erase(resolved);
        const std::string below = resolved + "/";
        // Keys that start with below sort together from lower_bound on, so the loop stops at the
        // first key that does not: forgetting "d/x" drops "d/x/y" but keeps "d/xy".
        for (auto it = g_Listings.lower_bound(below); it != g_Listings.end() && it->first.starts_with(below);)
            it = g_Listings.erase(it);
    }

    // An empty folder leaves the name relative, and a folder already ending in '/' gets no second
    // one: Join("/", "etc") is "/etc".
    std::string Join(const std::string& folder, const std::string& name)
    {
        if (folder.empty())
            return name;
        if (folder.back() == '/')
            return folder + name;
        return folder + "/" + name;
    }
}

void sys::SetDataRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Root = root;
    // Every listing is dropped along with the old root.
    g_Listings.clear();
}

std::string sys::DataRoot()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Root;
}

std::string sys::ResolvePath(const char* path)
{
    std::string text = path ? path : "";
    for (char& c : text)
        if (c == '\\')
            c = '/';

    std::lock_guard<std::mutex> lock(g_Mutex);
    // An absolute path starts at "/" and ignores the data root.
    std::string resolved = text.starts_with('/') ? "/" : g_Root;
    bool matching = true;
    size_t start = 0;
    // The bound is inclusive so the text after the last slash is read as a component; empty and
    // "." components from doubled or trailing slashes are skipped.
    while (start <= text.size())
    {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string component = text.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        // Once a component is not found, matching stops and the rest keep the spelling given. ".."
        // is kept as written, and the next component is looked up in the folder it names. With
        // root "/g" and only /g/data/logfiles on disk, "Data\LogFiles\new.txt" becomes
        // "/g/data/logfiles/new.txt".
        if (matching && component != "..")
        {
            const std::string* found = FindInFolder(resolved, component);
            if (found)
                component = *found;
            else
                matching = false;
        }
        resolved = Join(resolved, component);
    }
    // A null or empty path with an empty root gives ".".
    return resolved.empty() ? std::string(".") : resolved;
}

FILE* sys::OpenFile(const char* path, const char* mode)
{
    std::string resolved = ResolvePath(path);
    FILE* file = fopen(resolved.c_str(), mode);
    // Only a successful open in a mode starting with 'w' or 'a' can create a file, so only then is
    // the folder's listing dropped; "r+" does not count.
    if (file && mode && (mode[0] == 'w' || mode[0] == 'a'))
        ForgetFolderOf(resolved);
    return file;
}

bool sys::FileExists(const char* path)
{
    struct stat info;
    return stat(ResolvePath(path).c_str(), &info) == 0;
}

bool sys::CreateDirectories(const char* path)
{
    std::string resolved = ResolvePath(path);
    std::error_code error;
    std::filesystem::create_directories(resolved, error);
    // Every folder on the way may have gained an entry.
    for (std::string folder = resolved; !folder.empty() && folder != "/"; folder = FolderOf(folder))
        ForgetFolderOf(folder);
    // The error from create_directories is not checked; success is judged by a folder existing
    // afterwards, so a folder that was already there gives true.
    if (std::filesystem::is_directory(resolved, error))
        return true;
    LogError("Paths::[Unable to create the folder '%s']", resolved.c_str());
    return false;
}

bool sys::ListDirectory(const char* path, std::vector<DirEntry>* entries)
{
    std::string resolved = ResolvePath(path);
    std::vector<std::string> names;
    // Reads the folder afresh, neither using nor updating the cache; entries stays as it was when
    // the folder cannot be opened.
    if (!ReadFolder(resolved, &names))
        return false;
    entries->clear();
    for (const std::string& name : names)
    {
        struct stat info;
        // stat follows links, so a link to a folder counts as a folder; an entry that cannot be
        // stat'ed counts as a file.
        bool isDirectory = stat(Join(resolved, name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        entries->push_back(DirEntry{ name, isDirectory });
    }
    return true;
}

bool sys::RemoveFile(const char* path)
{
    std::string resolved = ResolvePath(path);
    bool removed = remove(resolved.c_str()) == 0;
    // The listings are dropped whether or not the remove worked; only the result reports it.
    ForgetEntry(resolved);
    return removed;
}

bool sys::RenameFile(const char* from, const char* to)
{
    std::string source = ResolvePath(from);
    std::string target = ResolvePath(to);
    bool renamed = rename(source.c_str(), target.c_str()) == 0;
    // Both names lose their own listings and those below them, since a renamed folder moves its
    // whole tree.
    ForgetEntry(source);
    ForgetEntry(target);
    return renamed;
}

void sys::ForgetCachedListings()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Listings.clear();
}
