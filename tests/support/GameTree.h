// tests/support/GameTree.h
//
// For the tests that run the whole program on the demo data tree under a
// virtual display: laying the tree out as scripts/play does, reading the
// run's logs, and pressing a key on the display.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

// Holds the key down until `done` answers true or a minute passes: a
// populated world under the sanitizers may draw a frame only every second
// or two, and the game reads the key's state once a frame. False when the
// display or the X test extension cannot be used.
bool PressKey(const std::string& display, unsigned long keysym, const std::function<bool()>& done);

// Polls every tenth of a second, up to `seconds`, until `ready` holds; its
// last answer when the time is up.
bool WaitFor(int seconds, const std::function<bool()>& ready);

// The demo data tree as scripts/play lays it out: the text sources of data/,
// the scripts beside the game, then what the generators make, the archive
// last; and the demo world's navigation, when another test's game has built
// it for the same program and data (without it, this test's game builds it
// and the other tests wait for it: see ReadLogs).
bool LayOutGameTree(const std::string& game, std::string* error);

// While a game runs: once it has built the navigation that LayOutGameTree did
// not find, keeps it for the other tests (nothing when this test found it).
void KeepBuiltNavigation();

std::string ReadWhole(const std::filesystem::path& path);
// Every log file of the run under the game folder, one after another. Once
// they say the game built the navigation that LayOutGameTree did not find,
// it is kept for the other tests.
std::string ReadLogs(const std::string& game);
