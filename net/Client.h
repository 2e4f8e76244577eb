// net/Client.h
//
// The game client: the connection to a game server.
#pragma once

class CClient
{
public:
    void Disconnect();
};

extern CClient g_Client;
