// Drawing one control: a sprite stage from the window-frame atlas (and the
// fill texture), then a text stage. Texts that a control shows are clipped to
// its box by narrowing the viewport, which the sprite and font layer treats
// as a scissor rectangle.
#include "ui/GUI.h"

#include "engine/D3DFont.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXSprite.h"
#include "ui/OnlinePanels.h"
#include "ui/ViewportClip.h"
#include "ui/MenuPanelState.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
    // RenderControl sets this as the alpha-test reference before the sprite stage of every control
    // of kinds 0 to 4.
    const int  kControlAlphaRef = 69;
    // A one-texel source, scaled to plain fills: the open drop-down's backing and the slider's
    // track.
    const RECT kOneTexel = { 0, 0, 1, 1 };   // of the fill texture

    // The scales multiply the source rectangle's size, so a one-pixel middle slice scaled by 80
    // covers 80 pixels.
    void Piece(IDirect3DTexture9* texture, const RECT* source, float x, float y, float scaleX, float scaleY,
               D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(scaleX, scaleY);
        const D3DXVECTOR2 position(x, y);
        g_Engine.DrawSprite(&scale, texture, source, nullptr, 0.0f, &position, colour);
    }

    // Answers 0 without a font, so centred texts fall back to the middle of their box.
    int TextWidth(CD3DFont* font, const char* text)
    {
        int width = 0, height = 0;
        if (font)
            font->GetTextExtent(text, &width, &height);
        return width;
    }

    void Text(CD3DFont* font, float x, float y, D3DCOLOR colour, const char* text)
    {
        if (font)
            font->DrawText(x, y, colour, text);
    }

    // Three slices, with 10-pixel caps and a stretched one-pixel middle; state 1 takes the pressed
    // rows. For width 100, the right cap sits at x+90 and the middle runs from x+10, 80 wide.
    void ButtonSprites(IDirect3DTexture9* atlas, const CGUIControl&, int width, int state, float x, float y,
                       D3DCOLOR f)
    {
        const int top = state == 1 ? 72 : 33;
        const int bottom = state == 1 ? 99 : 60;
        const RECT left = { 15, top, 25, bottom }, right = { 152, top, 162, bottom }, middle = { 25, top, 26, bottom };
        Piece(atlas, &left, x, y, 1, 1, f);
        Piece(atlas, &right, x + static_cast<float>(width) - 10, y, 1, 1, f);
        Piece(atlas, &middle, x + 10, y, static_cast<float>(width - 20), 1, f);
    }

    void CheckBoxSprite(IDirect3DTexture9* atlas, int state, float x, float y, D3DCOLOR f)
    {
        const RECT unchecked = { 177, 75, 192, 90 }, pressed = { 202, 50, 217, 65 }, checked = { 176, 36, 191, 51 };
        // State 0 shows unchecked, state 1 checked, and any other state the pressed picture.
        Piece(atlas, state == 0 ? &unchecked : (state == 1 ? &checked : &pressed), x, y, 1, 1, f);
    }

    void TextEntrySprites(IDirect3DTexture9* atlas, int width, float x, float y, D3DCOLOR f)
    {
        const RECT left = { 15, 109, 25, 136 }, right = { 189, 109, 199, 136 }, middle = { 25, 109, 26, 136 };
        Piece(atlas, &left, x, y, 1, 1, f);
        Piece(atlas, &right, x + static_cast<float>(width) - 10, y, 1, 1, f);
        Piece(atlas, &middle, x + 10, y, static_cast<float>(width - 20), 1, f);
    }

    // The caller passes value + 1, since value holds the last item's index: 4 gives 5 items. The
    // result is clamped, so negative values give no items and the count never passes the 20 item
    // buffers.
    int ItemCount(float value)
    {
        return std::clamp(static_cast<int>(value), 0, kMaxControlItems);
    }

    // Uses a 6-pixel left cap, a 20-pixel arrow at the right end and a middle stretched to width -
    // 26. While the list is open (state 1), a dark backing is drawn 25 pixels below, 8 pixels
    // wider than the widest item or the box, and 15 pixels per item plus 3: three items give 48.
    void DropDownSprites(const CGUI& gui, const CGUIControl& control, int width, int state, float items, float x,
                         float y, D3DCOLOR f)
    {
        IDirect3DTexture9* atlas = gui.textures[kGUITextureWindowFrame];
        const RECT left = { 19, 156, 25, 182 }, arrow = { 178, 156, 198, 182 }, middle = { 25, 156, 26, 182 };
        Piece(atlas, &left, x, y, 1, 1, f);
        Piece(atlas, &arrow, x + static_cast<float>(width) - 20, y, 1, 1, f);
        Piece(atlas, &middle, x + 6, y, static_cast<float>(width - 26), 1, f);
        if (state != 1)
            return;
        const int n = ItemCount(items);
        int widest = width;
        for (int item = 0; item < n; ++item)
            widest = std::max(widest, TextWidth(gui.textFont, control.items[item]));
        Piece(g_pReferenceTexture, &kOneTexel, x, y + 25, static_cast<float>(widest + 8), static_cast<float>(n * 15 + 3),
              0xF0000000);
    }

    void SliderSprites(IDirect3DTexture9* atlas, const CGUIControl& control, int width, int alpha, float x, float y,
                       D3DCOLOR f)
    {
        Piece(g_pReferenceTexture, &kOneTexel, x, y, static_cast<float>(width), 2, D3DCOLOR_ARGB(alpha, 200, 200, 200));
        const RECT knob = { 218, 208, 229, 228 };
        // The knob is centred on sliderPos times the width and drawn at 0.8 scale; sliderPos 0.5
        // on a 200-pixel track puts it near x+95.
        Piece(atlas, &knob, x + control.sliderPos * static_cast<float>(width) - 5, y - 5, 0.8f, 0.8f, f);
    }

    // x is truncated and both halves use integer division: x 10.5, width 100 and text 31 give 10 +
    // 50 - 15 = 45.
    float CentredLeft(CD3DFont* font, const char* text, int width, float x)
    {
        return static_cast<float>(static_cast<int>(x) + width / 2 - TextWidth(font, text) / 2);
    }

    void ButtonTexts(const CGUI& gui, const CGUIControl& control, int width, int state, int alpha, float x, float y)
    {
        const float left = CentredLeft(gui.textFont, control.text, width, x);
        // Pressed draws a shadow and a grey copy one pixel lower and further right than idle.
        // State 2 is drawn greyed.
        if (state == 1)
        {
            Text(gui.textFont, left + 1, y + 7, D3DCOLOR_ARGB(alpha, 0, 0, 0), control.text);
            Text(gui.textFont, left + 2, y + 8, D3DCOLOR_ARGB(alpha, 128, 128, 128), control.text);
        }
        else if (state == 2)
            Text(gui.textFont, left, y + 6, D3DCOLOR_ARGB(alpha, 100, 100, 100), control.text);
        else
            Text(gui.textFont, left, y + 6, D3DCOLOR_ARGB(alpha, 235, 235, 235), control.text);
    }

    void CheckBoxTexts(const CGUI& gui, const CGUIControl& control, int state, int alpha, float x, float y)
    {
        Text(gui.textFont, x + 17, y + 1, D3DCOLOR_ARGB(alpha, 0, 0, 0), control.text);
        const int grey = state == 0 ? 120 : 80;
        Text(gui.textFont, x + 16, y + 2, D3DCOLOR_ARGB(alpha, grey, grey, grey), control.text);
    }

    void TextEntryTexts(const CGUI& gui, CGUIControl& control, int width, int state, int alpha, float x, float y)
    {
        const size_t length = strnlen(control.text, sizeof(control.text));
        // A value of 1 masks the entry with one '*' per character; the caret is measured in the
        // shown string.
        const std::string shown = control.value == 1.0f ? std::string(length, '*') : std::string(control.text, length);
        // The clip lasts for the rest of the function, keeping text and caret 4 pixels inside each
        // end.
        ClipBox clip(x + 4, y, static_cast<float>(width - 8), 28);
        const float scroll = static_cast<float>(control.scroll);
        if (state == 0)
        {
            Text(gui.textFont, x + 7 + scroll, y + 8, D3DCOLOR_ARGB(alpha, 80, 80, 80), shown.c_str());
            // An unfocused entry drops its sideways shift, so it scrolls afresh when focused
            // again.
            control.scroll = 0;
            return;
        }
        Text(gui.textFont, x + 8 + scroll, y + 9, D3DCOLOR_ARGB(alpha, 20, 20, 20), shown.c_str());
        Text(gui.textFont, x + 7 + scroll, y + 8, 0xFFFFFFFF, shown.c_str());
        // Every focused entry drawn while the clock is a multiple of 8 flips the shared caret
        // flag.
        if (static_cast<int>(g_Engine.m_Clock1) % 8 == 0)
            g_bCaretVisible = !g_bCaretVisible;
        if (!g_bCaretVisible)
            return;
        // The caret may stand one past the text; it is measured within the text.
        const size_t caret = std::min(static_cast<size_t>(std::max(control.caret, 0)), length);
        const int prefix = TextWidth(gui.textFont, shown.substr(0, caret).c_str());
        // The text is shifted left just enough to keep the caret 16 pixels from the right end.
        // With width 120 and prefix 130, the shift is -26 and the caret lands at x+111.
        const int shift = width - prefix - 16;
        control.scroll = shift < 0 ? shift : 0;
        Text(gui.textFont, x + 7 + static_cast<float>(control.scroll + prefix), y + 6, 0xFFFFFFFF, "|");
    }

    void DropDownTexts(const CGUI& gui, const CGUIControl& control, int width, int state, int alpha, float items,
                       float x, float y)
    {
        Text(gui.titleFont, CentredLeft(gui.titleFont, control.text, width, x), y - 9, 0xDCE1E1E1, control.text);
        const int n = ItemCount(items);
        // The selection is clamped to the item count, so an out-of-range value shows the first or
        // last item, and no items shows item 0.
        const int chosen = std::clamp(static_cast<int>(control.selection), 0, std::max(n - 1, 0));
        {
            // Clipped 22 pixels short of the right end, so the chosen item stays off the arrow.
            ClipBox clip(x, y, static_cast<float>(width - 22), 20);
            Text(gui.textFont, x + 8, y + 7, D3DCOLOR_ARGB(alpha, 0, 0, 0), control.items[chosen]);
            Text(gui.textFont, x + 7, y + 6, D3DCOLOR_ARGB(alpha, 255, 255, 255), control.items[chosen]);
        }
        if (state != 1)
            return;
        // Rows sit 15 pixels apart from y+25, matching the backing that DropDownSprites draws; the
        // chosen row is light and the others dark.
        for (int item = 0; item < n; ++item)
            Text(gui.textFont, x + 9, y + 25 + 15.0f * static_cast<float>(item),
                 item == chosen ? D3DCOLOR_ARGB(alpha, 225, 225, 225) : D3DCOLOR_ARGB(alpha, 50, 50, 50),
                 control.items[item]);
    }

    void SliderTexts(const CGUI& gui, const CGUIControl& control, int width, int alpha, float x, float y)
    {
        const float left = CentredLeft(gui.textFont, control.text, width, x);
        Text(gui.textFont, left + 1, y - 20, D3DCOLOR_ARGB(alpha, 0, 0, 0), control.text);
        Text(gui.textFont, left, y - 21, D3DCOLOR_ARGB(alpha, 255, 255, 255), control.text);
    }
}

void CGUI::RenderControl(int width, int kind, int state, int alpha, float value, int window, int control, float x,
                         float y)
{
    // Online panel kinds are routed before the control index is checked, so they need only a valid
    // window.
    if (window >= 0 && window < kMaxGUIWindows && IsOnlinePanelKind(kind))
    {
        RenderOnlinePanel(*this, kind, alpha, x, y);
        return;
    }
    if (window < 0 || window >= kMaxGUIWindows || control < 0 || control >= kMaxWindowControls || kind < 0)
        return;
    if (kind > 4)
    {
        if (const MenuPanel* panel = FindMenuPanel(kind))
        {
            if (panel->sprites)
                panel->sprites(*this, window, control, x, y);
            // Panel texts are drawn only while the window is open (state 1), not while it is
            // minimized.
            if (panel->texts && windows[window].openState == 1)
                panel->texts(*this, window, control, x, y);
        }
        return;
    }
    CGUIControl& record = windows[window].controls[control];
    IDirect3DTexture9* atlas = textures[kGUITextureWindowFrame];
    const D3DCOLOR f = D3DCOLOR_ARGB(alpha, 240, 240, 240);
    const float items = value + 1.0f;
    // The sprite stage is closed with End before any text is drawn, so the font texts land on top
    // of the sprites.
    if (g_Engine.m_pSprite)
        g_Engine.m_pSprite->Begin(0);
    if (g_Engine.m_D3D.m_pDevice)
        g_Engine.m_D3D.m_pDevice->SetRenderState(D3DRS_ALPHAREF, kControlAlphaRef);
    switch (kind)
    {
    case 0: ButtonSprites(atlas, record, width, state, x, y, f); break;
    case 1: CheckBoxSprite(atlas, state, x, y, f); break;
    case 2: TextEntrySprites(atlas, width, x, y, f); break;
    case 3: DropDownSprites(*this, record, width, state, items, x, y, f); break;
    case 4: SliderSprites(atlas, record, width, alpha, x, y, f); break;
    }
    if (g_Engine.m_pSprite)
        g_Engine.m_pSprite->End();
    switch (kind)
    {
    case 0: ButtonTexts(*this, record, width, state, alpha, x, y); break;
    case 1: CheckBoxTexts(*this, record, state, alpha, x, y); break;
    case 2: TextEntryTexts(*this, record, width, state, alpha, x, y); break;
    case 3: DropDownTexts(*this, record, width, state, alpha, items, x, y); break;
    case 4: SliderTexts(*this, record, width, alpha, x, y); break;
    }
}
