// net/FileTransfer.h
//
// The game's file transfers over libcurl, and the opening of web pages.
//
// - UploadGangSymbol sends "data\cache\gangsymbols\1.jpg" to the folder
//   "gang_symbols" under UploadAddress of "Online.xml", named after the
//   player's account (its SteamID, else its name reduced to letters, digits,
//   '_' and '-'), so that players never overwrite each other's symbols. The
//   account and password are settings (UploadUser, UploadPassword, or the
//   environment), never in the code and never logged. ftp:// goes only over
//   TLS (the transfer fails rather than fall back to clear text); file:// is
//   for local use. Without an UploadAddress the upload says it has nowhere
//   to go; a missing local file is reported and nothing is sent.
// - UploadCustomCity only announces itself.
// - DownloadFile fetches http, https, ftp or ftps (and nothing else,
//   redirects included) into a temporary file beside the local file and
//   renames it into place only when the transfer succeeded; an HTTP error or
//   a broken transfer is a failure and the earlier file stays as it was. An
//   empty 200 answer is a success of 0 bytes.
// - OpenWebPage (net/WebPage.h) hands an http or https address to the
//   system's opener (SDL's, no shell); anything else is refused and logged.
//   Tests put their own opener in g_pfnOpenUrl.
//
// Threads: the calling thread, which each transfer blocks until it ends.
#pragma once

#include <cstdint>

extern const char kGangSymbolFile[];   // "data\cache\gangsymbols\1.jpg"

bool UploadGangSymbol();
// The upload itself, with the account name the remote file takes.
bool UploadGangSymbolAs(const char* localFile, const char* account);
void UploadCustomCity();
bool DownloadFile(const char* address, const char* localFile);

// The remote file's name for an account: "<steamid>.jpg", else
// "<name>.jpg" with only [A-Za-z0-9_-] kept ("player" when nothing is left).
void GangSymbolRemoteName(uint64_t steamId, const char* playerName, char* out, int size);

// The system's opener; returns true when it took the address.
extern bool (*g_pfnOpenUrl)(const char* address);
