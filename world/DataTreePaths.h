// world/DataTreePaths.h
//
// Names that a map file or a world name put into paths. A map may come from
// anybody (a server, a download), so the names it carries are checked before
// a path is built from them:
//
// - a data-file name (the campaign, the binary world, the entity
//   descriptions) must stay inside the data tree: it is relative (no leading
//   separator, no drive letter), has no ".." component, no control
//   characters, and is shorter than kMaxDataFileName;
// - a world name becomes part of "data\maps\%s.xml": it keeps letters,
//   digits, '_' and '-', every other character turns into '_', and it is cut
//   at kMaxWorldName characters. An empty name stays empty (the caller
//   refuses it).
//
// Threads: pure functions, any thread.
#pragma once

#include <string>

const size_t kMaxDataFileName = 260;
const size_t kMaxWorldName = 64;

// True when the name may be opened from the data tree; logs the refusal
// with the caller's label ("CCampaign", "CSavedWorldState"...).
bool IsDataTreeFileName(const char* name, const char* label);

// The world name with every unsafe character replaced.
std::string SanitiseWorldName(const char* name);
