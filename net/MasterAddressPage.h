// net/MasterAddressPage.h
//
// Where the master server is: a small web page ("MasterPort" and
// "MasterPage" in "Online.xml") holds its host name or IPv4 address,
// optionally with ":port". The game client and the game server both look it
// up; each logs the outcome in its own words.
//
// The page is fetched over http or https only (certificates verified, no
// redirects), with a 5 s time-out that blocks the caller. An HTTP error
// status is a failure, whatever the body says. The first line of the body
// (at most kMasterAddressTextLength - 1 bytes, trailing blanks dropped) is
// used only when it is a host name or a dotted IPv4 address with an optional
// port from 1 to 65535; anything else, an HTML page among them, is refused.
#pragma once

#include <cstddef>
#include <cstdint>

const int kMasterAddressTextLength = 30;   // with the terminator
const int kMasterPageBodyLimit     = 4096; // bytes kept of a page
const int kDefaultMasterPort       = 5390;

enum class MasterPageResult
{
    kResolved,       // host (and port, when the page gave one) filled
    kNoPage,         // no page is configured
    kUnreachable,    // transport failure, time-out or an HTTP error status
    kNotAnAddress,   // the body is empty, HTML or no host
};

// Checks the page's body; on success copies the host (terminated) and sets
// the port to the page's one or leaves it unchanged.
bool ParseMasterAddressPage(const char* body, size_t length, char* host, size_t hostSize, uint16_t* port);
// True for a host name or a dotted IPv4 address (no port).
bool IsMasterHostText(const char* text);

// Fetches the page and checks it. On kResolved, host holds the address text
// and port the page's port or the one it held.
MasterPageResult LookUpMasterAddressPage(const char* url, char* host, size_t hostSize, uint16_t* port);
