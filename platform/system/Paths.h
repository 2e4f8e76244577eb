// platform/system/Paths.h
//
// Every file name in the game is written Windows-style: backslashes, and a
// case that need not match the files on disk ("Data\LogFiles" beside
// "data\cache"). Every open goes through ResolvePath, which turns the
// separators into '/' and finds each component case-insensitively, preferring
// an exact match. Components that do not exist keep the spelling given, so a
// file created through a resolved path is created as it was named.
//
// Relative paths are taken from the data root: the current folder unless a
// root has been set (tests give each case a temporary root of its own).
// Folder listings are cached; a name that is not found triggers one fresh
// listing of its folder, so files created since are seen. Creating, removing
// or renaming through these functions forgets only the listings of the
// folders that changed, so the other folders' look-ups stay cheap. Safe to call from
// any thread.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace sys
{
    struct DirEntry
    {
        std::string name;
        bool        isDirectory;
    };

    void        SetDataRoot(const std::string& root);     // "" = the current folder
    std::string DataRoot();

    std::string ResolvePath(const char* path);
    FILE*       OpenFile(const char* path, const char* mode);
    bool        FileExists(const char* path);
    bool        CreateDirectories(const char* path);      // true when the folder exists afterwards
    bool        ListDirectory(const char* path, std::vector<DirEntry>* entries);
    bool        RemoveFile(const char* path);
    bool        RenameFile(const char* from, const char* to);
    void        ForgetCachedListings();
}
