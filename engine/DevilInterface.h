// engine/DevilInterface.h
//
// CDevilInterface is the engine's small wrapper over the image library: it
// turns the gang symbol picture "data\gangsymbols\dollar.tga" into the
// 128 x 128 JPEG kept in the cache, "data\cache\gangsymbols\1.jpg",
// replacing a file already there. A menu action of the GUI starts the
// conversion; each failing step prints its line and ends it, and the working
// image is deleted in every case. Nothing is returned to the caller.
//
// The image library is initialised once at start-up by the engine itself;
// Init makes the same two calls for code that needs them alone.
//
// Threads: main thread only. The image library keeps global state, so every
// call into it goes through its one lock.
//
// Lifetime: a member of the engine object; the destructor does nothing.
#pragma once

#include <cstdint>

class CDevilInterface
{
public:
    CDevilInterface();
    ~CDevilInterface();

    void Init();
    void ConvertGangSymbol();

    uint32_t m_ImageName;   // the library's image name, 0xFFFFFFFF when none
    bool     m_Result;      // outcome of the last library step of the last conversion
};
