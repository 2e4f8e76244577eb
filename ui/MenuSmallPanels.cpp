/*
 * Holds the small panels' entries as a plain array with its length, plus the debug overlay flag
 * the debug panel raises; each callback ignores its window, control and position except the
 * theatre's, which places the video at the panel's x and y plus the picture offsets, and the
 * physics editor's banner is set on every input pass, not only the first.
 */
#include "ui/MenuSmallPanels.h"

#include "platform/video/VideoTexture.h"
#include "ui/HUDDrawing.h"
#include "ui/MenuFlowServices.h"

uint8_t g_bDebugOverlayRequested = 0;

namespace
{
    void ShowPhysicsEditor(bool shown)
    {
        // The banner service may be unset, and then showing and hiding it both do nothing.
        if (g_MenuFlowServices.m_pfnSetPhysicsEditor)
            g_MenuFlowServices.m_pfnSetPhysicsEditor(shown);
    }

    void PhysicsEditorInput(CGUI&, int, int, float, float) { ShowPhysicsEditor(true); }
    void PhysicsEditorClosed(CGUI&, int, int) { ShowPhysicsEditor(false); }

    void DebugInput(CGUI&, int, int, float, float) { g_bDebugOverlayRequested = 1; }

    // Without a video (missing file, or one that could not be decoded, each
    // logged when the window opened) the window shows only its frame.
    void TheatreSprites(CGUI&, int, int, float x, float y)
    {
        UpdateVideoTexture();
        if (IDirect3DTexture9* video = GetVideoTexture())
            HUDPicture(video, x + kTheatrePictureX, y + kTheatrePictureY, 1.0f, 1.0f, 0xFFFFFFFF);
    }
}

const MenuPanel kMenuSmallPanels[] = {
    { 9, nullptr, nullptr, nullptr },
    { 12, &DebugInput, nullptr, nullptr },
    { 49, &PhysicsEditorInput, nullptr, nullptr, &PhysicsEditorClosed },
    { 50, nullptr, &TheatreSprites, nullptr },
    { 51, nullptr, nullptr, nullptr },
};
const int kMenuSmallPanelCount = static_cast<int>(sizeof(kMenuSmallPanels) / sizeof(kMenuSmallPanels[0]));
