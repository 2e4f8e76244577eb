// tests/support/EngineDevice.h
//
// The engine object's device on the recording backend, made the way entering
// the game makes it (windowed, in the first display mode), in a temporary
// root of its own; shut down again, and the windowed flag put back, when the
// object goes. For tests that observe what the engine does to its device
// through the recording backend's journal, or the files it writes.
#pragma once

#include "tests/support/TempRoot.h"

#include <cstdint>

class CGraphicsJournal;
struct IDirect3DDevice9;

class CEngineDevice
{
public:
    CEngineDevice();    // Device() is null when it could not be made
    ~CEngineDevice();
    CEngineDevice(const CEngineDevice&) = delete;
    CEngineDevice& operator=(const CEngineDevice&) = delete;

    IDirect3DDevice9* Device() const;
    CGraphicsJournal* Journal() const;   // the device's journal; null without a device
    const TempRoot&   Root() const { return m_Root; }

private:
    TempRoot m_Root;
    uint8_t  m_SavedWindowed = 0;
};
