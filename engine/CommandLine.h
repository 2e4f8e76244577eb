// engine/CommandLine.h
//
// The program's switches. Each is found by a case-sensitive search for its
// word anywhere in the whole command line, the program path included, and
// they are tested in a fixed order: "play" starts the game whatever else is
// there, then "activex" (the game over a host window whose handle follows in
// hexadecimal), then the offline jobs "gen_textures" and "version".
#pragma once

#include <cstdint>

enum class LaunchMode { Game, Play, ActiveX, GenTextures, Version };

struct LaunchSwitches
{
    static const int kBufferLength = 1024;

    LaunchMode mode;
    uint32_t   hostWindow;                     // activex only; 0 = none
    char       commandLine[kBufferLength];     // the switch buffer
    char       textureSource[kBufferLength];   // gen_textures: the word after it, or "" for the default
};

void ParseLaunchSwitches(const char* commandLine, LaunchSwitches* out);
