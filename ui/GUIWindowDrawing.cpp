// Drawing the windows: each open window's frame from the window-frame atlas,
// its controls (open drop-down lists last, so that they cover what lies
// below them) and its title; minimized windows as tabs stacked upwards from
// the screen's lower right corner.
#include "ui/GUI.h"

#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXSprite.h"
#include "ui/GUIFrameServices.h"

#include <cstdio>

namespace
{
    // These are the values of a window's frameStyle: a title-bar end with a close button, a plain
    // 8-pixel end, or no frame and no title at all. Any other value gets the 37-pixel end.
    const int kTitleBarEndClose = 1;
    const int kTitleBarEndPlain = 2;
    const int kNoFrame = 3;
    // Tab labels are padded or cut to exactly this many characters.
    const int kTabTitleCharacters = 13;

    struct FramePiece
    {
        RECT  source;
        float x, y;          // offsets from the window's corner
        float scaleX, scaleY;
    };

    // The scale multiplies the source rectangle's size, so a slice one pixel wide with scaleX 200
    // covers 200 pixels; this is how each edge stretches to fit the window.
    void DrawPiece(IDirect3DTexture9* atlas, const RECT& source, float x, float y, float scaleX, float scaleY,
                   D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(scaleX, scaleY);
        const D3DXVECTOR2 position(x, y);
        g_Engine.DrawSprite(&scale, atlas, &source, nullptr, 0.0f, &position, colour);
    }

    // Position and size are cut to whole pixels first. The inside is one texel of the reference
    // texture, stretched to the window less 2 pixels on each side and drawn in black at the given
    // alpha. For a window 300 wide, the title slice starts at x+15 and runs 279 pixels to x+294,
    // under a close end drawn from x+277. The 6-pixel sides run from y+24 down to y+h-6, where the
    // bottom corners start.
    void DrawFrame(const CGUI& gui, const CGUIWindow& window, int alpha)
    {
        const float x = static_cast<float>(static_cast<int>(window.x));
        const float y = static_cast<float>(static_cast<int>(window.y));
        const float w = static_cast<float>(static_cast<int>(window.width));
        const float h = static_cast<float>(static_cast<int>(window.height));
        const D3DCOLOR c = D3DCOLOR_ARGB(alpha, 240, 240, 240);
        IDirect3DTexture9* atlas = gui.textures[kGUITextureWindowFrame];
        DrawPiece(g_pReferenceTexture, RECT{ 0, 0, 1, 1 }, x + 2, y + 2, w - 4, h - 4, D3DCOLOR_ARGB(alpha, 0, 0, 0));
        DrawPiece(atlas, RECT{ 0, 0, 15, 24 }, x, y, 1, 1, c);
        DrawPiece(atlas, RECT{ 300, 0, 301, 24 }, x + 15, y, w - 21, 1, c);
        if (window.frameStyle == kTitleBarEndClose)
            DrawPiece(atlas, RECT{ 489, 0, 512, 24 }, x + w - 23, y, 1, 1, c);
        else if (window.frameStyle == kTitleBarEndPlain)
            DrawPiece(atlas, RECT{ 504, 0, 512, 24 }, x + w - 8, y, 1, 1, c);
        else
            DrawPiece(atlas, RECT{ 475, 0, 512, 24 }, x + w - 37, y, 1, 1, c);
        DrawPiece(atlas, RECT{ 0, 24, 6, 25 }, x, y + 24, 1, h - 30, c);
        DrawPiece(atlas, RECT{ 506, 24, 512, 25 }, x + w - 6, y + 24, 1, h - 30, c);
        DrawPiece(atlas, RECT{ 0, 250, 6, 256 }, x, y + h - 6, 1, 1, c);
        DrawPiece(atlas, RECT{ 506, 250, 512, 256 }, x + w - 6, y + h - 6, 1, 1, c);
        DrawPiece(atlas, RECT{ 6, 250, 7, 256 }, x + 6, y + h - 6, w - 12, 1, c);
    }

    // Centres the title using integer halves: x 100, width 300 and text 80 wide give left 210, and
    // the title sits 8 pixels below the top. The topmost window gets a near-opaque black copy 1
    // pixel down and to the right, under white text; other windows get a single translucent grey
    // copy.
    void DrawTitle(const CGUI& gui, const CGUIWindow& window, bool topmost)
    {
        CD3DFont* font = gui.titleFont;
        if (!font)
            return;
        int width = 0, height = 0;
        font->GetTextExtent(window.title, &width, &height);
        const float left = static_cast<float>(static_cast<int>(window.x) + static_cast<int>(window.width) / 2 -
                                              width / 2);
        const float top = static_cast<float>(static_cast<int>(window.y)) + 8.0f;
        if (topmost)
        {
            font->DrawText(left + 1, top + 1, 0xF0000000, window.title);
            font->DrawText(left, top, 0xF0FFFFFF, window.title);
        }
        else
            font->DrawText(left, top, 0xA0808080, window.title);
    }

    // k is how far up this tab sits (0, 30, 60 and so on), so the first tab's 123 by 25 bar starts
    // 74 pixels above the bottom and each later tab sits 30 pixels higher. A 14-character title
    // shows only its first 13 characters.
    void DrawTab(const CGUI& gui, const CGUIWindow& window, int k)
    {
        const DisplayMode& mode = GetCurrentDisplayMode();
        const float W = static_cast<float>(mode.width);
        const float H = static_cast<float>(mode.height);
        DrawPiece(g_pReferenceTexture, RECT{ 0, 0, 1, 1 }, W - 128, H - static_cast<float>(k) - 74, 123, 25,
                  0xEBF0F0F0);
        if (!gui.textFont)
            return;
        char label[kTabTitleCharacters + 1];
        snprintf(label, sizeof(label), "%-13.13s", window.title);
        gui.textFont->DrawText(W - 119, H - static_cast<float>(k) - 69, 0xC8000000, label);
    }

    // Draws only the controls whose open-list test (kind 3 in state 1) equals openLists. Calling
    // this with false and then with true therefore draws open lists over everything else.
    void DrawControls(CGUI& gui, int slot, int alpha, bool openLists)
    {
        const CGUIWindow& window = gui.windows[slot];
        for (int index = 0; index < window.controlCount && index < kMaxWindowControls; ++index)
        {
            const CGUIControl& control = window.controls[index];
            const bool openList = control.kind == 3 && control.state == 1;
            if (openList != openLists)
                continue;
            gui.RenderControl(control.width, control.kind, control.state, alpha, control.value, slot, index,
                              static_cast<float>(static_cast<int>(window.x)) + control.x,
                              static_cast<float>(static_cast<int>(window.y)) + control.y);
        }
    }
}

// Walks zOrder from position 0 up to openCount-1, so the last window drawn is the topmost and
// covers the rest. Minimized windows (openState 2) become tabs, and only they advance k. Open
// windows (openState 1) are drawn in full, and any other state is skipped.
void CGUI::RenderWindows()
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    // Resets the alpha reference to 0 so that a higher value left by an earlier pass does not cut
    // the frames' translucent pixels.
    if (device)
        device->SetRenderState(D3DRS_ALPHAREF, 0);
    const bool editor = g_GUIFrameServices.m_pfnIsWorldEditorActive && g_GUIFrameServices.m_pfnIsWorldEditorActive();
    int k = 0;
    for (int position = 0; position < openCount && position < kMaxGUIWindows; ++position)
    {
        const int slot = zOrder[position];
        if (slot < 0)
            continue;
        const CGUIWindow& window = windows[slot];
        if (window.openState == 2)
        {
            DrawTab(*this, window, k);
            k += 30;
            continue;
        }
        if (window.openState != 1)
            continue;
        const bool topmost = position == openCount - 1;
        // Windows behind the topmost are drawn fainter, and all windows are fainter while the
        // world editor is active: 245 and 220 normally, 220 and 155 in the editor.
        const int alpha = editor ? (topmost ? 220 : 155) : (topmost ? 245 : 220);
        if (window.frameStyle != kNoFrame)
        {
            // The sprite batch is opened only around the frame's pieces; the controls and the
            // title are drawn outside it.
            if (g_Engine.m_pSprite)
                g_Engine.m_pSprite->Begin(0);
            DrawFrame(*this, window, alpha);
            if (g_Engine.m_pSprite)
                g_Engine.m_pSprite->End();
        }
        DrawControls(*this, slot, alpha, false);
        DrawControls(*this, slot, alpha, true);
        if (window.frameStyle != kNoFrame)
            DrawTitle(*this, window, topmost);
    }
}
