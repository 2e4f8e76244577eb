// tests/render/HDRTestFrame.h
//
// The HDR frame's world for a test: a temporary data root holding the game's
// own "HDR.shader" and "skybox.shader" (copied from the source tree with the
// shared include) and a small generated sky cube, a 64 x 64 device on the
// chosen backend published as the engine's device, and a 64 x 64 display mode.
// Everything the frame reads from outside (inputs, pass table, caps queries)
// is put back when the object goes, and the targets and effect released.
#pragma once

#include "render/HDRFrameHooks.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/TempRoot.h"

#include <string>

class CHDRTestFrame
{
public:
    explicit CHDRTestFrame(EGraphicsBackend backend, bool withSkyCube = true);
    ~CHDRTestFrame();

    bool               Ready() const { return m_Ready; }
    const std::string& Error() const { return m_Error; }
    IDirect3DDevice9*  Device() const { return m_Test.Device(); }
    CGraphicsJournal*  Journal() const { return m_Test.Journal(); }
    CGraphicsTestDevice& Test() { return m_Test; }
    const TempRoot&    Root() const { return m_Root; }

    // Device create and reset as entering the game runs them.
    HRESULT CreateAndReset();
    // One frame as the engine's render step runs it, inside a scene.
    void    RunFrame();

    static const int kSize = 64;

private:
    TempRoot            m_Root;
    CGraphicsTestDevice m_Test;
    bool                m_Ready = false;
    std::string         m_Error;
    int                 m_SavedModeIndex = 0;
    int                 m_SavedWidth = 0, m_SavedHeight = 0;
    IDirect3DDevice9*   m_pSavedEngineDevice = nullptr;
};
