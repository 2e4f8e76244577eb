// ui/FileBrowser.h
//
// The file dialogs' browser on the local filesystem: the listing of one
// folder (folders first, ".." for any folder but the filesystem root, then
// the files that match the chosen type's pattern, case-insensitively, at
// most kMaxFileEntries), the walk up and down the tree, the list's scroll
// figures and its rows' hit test, and the path that Open and Save act on.
// Names are kept whole; only their display is cut. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const int    kMaxFileEntries = 510;
const int    kShownFileNameLength = 31;
const size_t kMaxFileBrowserPath = 263;   // a directory list item's text
const int    kFileRowHeight = 16;
const int    kFileRowsShown = 9;
const int    kFileScrollTrack = 124;

struct FileBrowserEntry
{
    std::string name;
    bool        isFile;
    uint64_t    size;   // bytes; 0 for a folder
};

class CFileBrowser
{
public:
    // Lists the folder; false, with "No files found!" in the console and
    // an empty list, when it cannot be read.
    bool Rescan(const std::string& folder, const std::string& typeText);
    const std::vector<FileBrowserEntry>& Entries() const { return m_Entries; }

    // The pattern between the brackets of a type text: "(*.bmp)" -> "*.bmp";
    // "*" when there is none.
    static std::string PatternOf(const std::string& typeText);
    // '*' and '?' wildcards, letters compared without case.
    static bool MatchesPattern(const std::string& name, const std::string& pattern);

    // The folder a second click on a folder row leads to: ".." the parent
    // (the root stays), any other name the subfolder. False, with a console
    // line, when the subfolder's path would not fit the directory list.
    static bool FolderAfterOpening(const std::string& folder, const std::string& name, std::string* next);
    static std::string ParentOf(const std::string& folder);
    static bool IsRoot(const std::string& folder) { return folder == "/"; }

    // The path Open and Save act on, built when pressed: the current folder
    // and the typed name. False, with a console line, for an empty name or
    // one that would not fit.
    static bool BuildChosenPath(const std::string& folder, const std::string& typedName, std::string* path);

    static std::string ShownName(const std::string& name) { return name.substr(0, kShownFileNameLength); }

    // Scroll figures: the thumb's length (12..124) and the list's shift in
    // pixels for a scroll position of 0..124 - thumb.
    int   ThumbLength() const;
    float ListOffset(int scroll) const;
    // The entry under a point of the list (relative to the panel's corner),
    // only among the rows shown; -1 for none.
    int   RowAt(float px, float py, float offset) const;

    // The directory list: the filesystem root, the game's folder, the home folder.
    static std::vector<std::string> DirectoryList();

private:
    std::vector<FileBrowserEntry> m_Entries;
};
