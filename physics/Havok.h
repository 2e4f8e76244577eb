// physics/Havok.h
//
// The physics module: one world for the whole run, stepped once per frame.
#pragma once

class CHavok
{
public:
    static void Shutdown();
};
