// net/Steamworks.h
//
// The game's layer over the Steam services.
#pragma once

class CSteamworks
{
public:
    static void Shutdown();
};
