/*
 * Implements the main menu's panel sprites. Each refresh, MainMenuSprites reads the paced keys,
 * hit-tests the cursor against the entry rows, plays a cue when the highlight moves and draws the
 * atlas rows with shadows. It then draws the logo and, when other windows are open, a screen-wide
 * darkening. Last of all it runs the fired entry's action through CGUI::PerformMenuAction. The
 * highlight, key, cue and click times persist between refreshes. MainMenuShownSlots,
 * MainMenuSlotAction and StepMainMenuHighlight hold the slot rules separately from the drawing.
 */
#include "ui/MainMenuPanel.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/GUIResources.h"
#include "ui/MenuActions.h"

#include <cstring>

namespace
{
    const double   kKeyStepMs = 250.0;
    const double   kClickGuardMs = 150.0;
    const double   kCueGapMs = 80.0;
    // The high bit of a DirectInput key-state byte marks the key as down.
    const uint8_t  kKeyHeld = 0x80;
    const int      kEditorSlot = 4;
    const D3DCOLOR kShadow = 0xFF000000;
    const D3DCOLOR kWhite = 0xFFFFFFFF;
    const D3DCOLOR kLogoShadow = 0xC8000000;
    const D3DCOLOR kDarkening = 0xC8141414;
    const D3DCOLOR kNoticeBar = D3DCOLOR_ARGB(255, 59, 59, 59);

    // Indexed by atlas slot. Slot 2 holds 0 and so runs nothing.
    const int kSlotActions[kMainMenuSlots] = {
        MENU_ACTION_OPEN_OFFLINE_PRACTICE, MENU_ACTION_GO_TO_SERVER_BROWSER, 0, MENU_ACTION_OPEN_OPTIONS,
        MENU_ACTION_ENTER_WORLD_EDITOR, MENU_ACTION_START_CREDITS, MENU_ACTION_EXIT_GAME,
    };

    bool EditorEntryShown() { return gv_enable_map_editor >= 1.0f; }
    bool KeyDown(int code) { return (g_Engine.m_DirectInput.m_KeyState[code] & kKeyHeld) != 0; }
    bool PadDown(uint16_t mask) { return g_Engine.m_DirectInput.IsPadButtonDown(mask); }

    struct MenuLayout
    {
        float W, H, s, e;
    };

    MenuLayout Layout()
    {
        const DisplayMode& mode = GetCurrentDisplayMode();
        MenuLayout l = { static_cast<float>(mode.width), static_cast<float>(mode.height), 0.0f, 0.0f };
        l.s = l.W / 1920.0f;
        // e scales the entries larger than s. At 1920 wide, s = 1 and e = 1.333, so a row is 64 ×
        // 1.333 ≈ 85 pixels high and 512 × 1.333 ≈ 683 wide. VR mode multiplies e by 1.5 more.
        l.e = l.s * 1.333f;
        if (gv_use_oculus_vr >= 1.0f)
            l.e *= 1.5f;
        return l;
    }

    IDirect3DTexture9* Picture(const CGUI& gui, const char* file)
    {
        const int slot = FindGUIPictureSlot(file);
        return slot >= 0 ? gui.textures[slot] : nullptr;
    }

    void Draw(IDirect3DTexture9* texture, const RECT* source, float x, float y, float scale, D3DCOLOR colour)
    {
        const D3DXVECTOR2 factor(scale, scale);
        const D3DXVECTOR2 position(x, y);
        g_Engine.DrawSprite(&factor, texture, source, nullptr, 0.0f, &position, colour);
    }

    // Backspace closes the other windows; a younger one may stay.
    void CloseOtherWindows(CGUI& gui)
    {
        for (int position = gui.openCount - 1; position >= 0; --position)
        {
            const int slot = gui.zOrder[position];
            // Windows are matched by title, so every window titled "Main Menu" stays open while
            // all the others close.
            if (slot >= 0 && strcmp(gui.windows[slot].title, "Main Menu") != 0)
                gui.CloseWindow(slot, false);
        }
    }

    // The keys and the pad, paced; true when the activate key is down.
    bool ReadKeys(CGUI& gui, int count, double now)
    {
        // Within 250 ms of the last accepted key, nothing is read and activate reads false.
        if (now - mainMenuKeyTime < kKeyStepMs)
            return false;
        const bool down = KeyDown(DIK_DOWN) || PadDown(kPadDpadDown);
        const bool up = KeyDown(DIK_UP) || PadDown(kPadDpadUp);
        const bool back = KeyDown(DIK_BACK) || PadDown(kPadBack);
        const bool activate = KeyDown(DIK_RETURN) || KeyDown(DIK_NUMPADENTER) || PadDown(kPadA) || PadDown(kPadStart);
        if (down || up)
            mainMenuHighlight = StepMainMenuHighlight(mainMenuHighlight, down, count);
        if (back)
            CloseOtherWindows(gui);
        // The pace time is refreshed only when some key is down, so the first press after an idle
        // spell acts at once.
        if (down || up || back || activate)
            mainMenuKeyTime = now;
        return activate;
    }

    void RunSlot(CGUI& gui, int slot, double now)
    {
        lastPanelClickTime = now;
        const int action = MainMenuSlotAction(slot);
        // MainMenuSlotAction returns -1 only for a slot outside 0..6, and 0 means the slot runs
        // nothing.
        if (action < 0)
            g_Console.Printf("Error! No action for main menu mouse click.");
        else if (action > 0)
            gui.PerformMenuAction(action, 0, 0);
    }

    void MainMenuSprites(CGUI& gui, int /*window*/, int /*control*/, float /*x*/, float /*y*/)
    {
        static int s_PreviousHighlight = -1;
        const MenuLayout l = Layout();
        const double now = GetTimerTime();
        int slots[kMainMenuSlots] = {};
        const int count = MainMenuShownSlots(slots);
        const bool alone = gui.openCount == 1;
        // Clamps the highlight when the entry count shrinks: for example, after the editor is
        // switched off, highlight 5 of count 5 becomes 4.
        if (mainMenuHighlight >= count)
            mainMenuHighlight = count - 1;
        POINT cursor = { 0, 0 };
        g_GUIFrameServices.m_pfnGetCursor(&cursor);
        const bool held = g_GUIFrameServices.m_pfnIsLeftButtonHeld();
        const bool activate = ReadKeys(gui, count, now);
        // The rows are centred horizontally. At 1920 wide, left = 960 - 256 × 1.333 ≈ 619.
        const float left = l.W * 0.5f - l.e * 256.0f;
        int fire = -1;
        for (int k = 0; k < count; ++k)
        {
            // Row k's top is H/2 + 64e·k. The hit box is 63e high, one unit short of the 64e row
            // step.
            const float top = l.H * 0.5f + static_cast<float>(k) * l.e * 64.0f;
            const bool inside = cursor.x >= left && cursor.x <= left + 512.0f * l.e && cursor.y >= top &&
                                cursor.y <= top + 63.0f * l.e;
            if (inside)
                mainMenuHighlight = k;
            // Because an inside row sets the highlight earlier in the same iteration, a held
            // button fires the hovered row. Keyboard activation fires whichever row is
            // highlighted.
            if (k == mainMenuHighlight && ((held && inside) || activate))
                fire = k;
        }
        // The cue plays only when the main menu is alone and more than 80 ms have passed since the
        // last cue. The previous highlight updates anyway, so a change made while another window
        // is open stays silent and is not replayed later.
        if (mainMenuHighlight != s_PreviousHighlight && alone && now - mainMenuCueTime > kCueGapMs)
        {
            g_Engine.m_XAudio.PlayCue("MainMenuButtonChange");
            mainMenuCueTime = now;
        }
        s_PreviousHighlight = mainMenuHighlight;

        IDirect3DTexture9* atlas = Picture(gui, "mainMenu_buttons_atlas.tga");
        for (int k = 0; k < count; ++k)
        {
            const float top = l.H * 0.5f + static_cast<float>(k) * l.e * 64.0f;
            // The right half of the atlas, the highlighted look, is used only while the main menu
            // is the one open window.
            const int32_t column = k == mainMenuHighlight && alone ? 512 : 0;
            // Each atlas slot is a 64-pixel row, so slot 3 reads source rows 192..256.
            const RECT source = { column, slots[k] * 64, column + 512, slots[k] * 64 + 64 };
            Draw(atlas, &source, left + 3.0f * l.e, top + 3.0f * l.e, l.e, kShadow);
            Draw(atlas, &source, left, top, l.e, kWhite);
        }

        // The logo is scaled 1.5s, or 1.875s in VR mode, and placed 512 scaled pixels left of
        // centre and 350 scaled pixels above it.
        float logo = 1.5f * l.s;
        if (gv_use_oculus_vr >= 1.0f)
            logo *= 1.25f;
        IDirect3DTexture9* logoTexture = Picture(gui, "SkarnholdLogo.tga");
        const float logoLeft = l.W * 0.5f - 512.0f * logo;
        const float logoTop = l.H * 0.5f - 350.0f * logo;
        Draw(logoTexture, nullptr, logoLeft - 2.0f, logoTop - 2.0f, logo, kLogoShadow);
        Draw(logoTexture, nullptr, logoLeft, logoTop, logo, kWhite);
        Draw(Picture(gui, "SkarnholdLogo_Bullet.tga"), nullptr, l.W - 256.0f * logo,
             logoTop - 2.0f + 228.0f * logo, 0.6f * logo, kWhite);

        // The darkening is drawn after the entries and the logo so it covers them whenever another
        // window is open.
        if (gui.openCount > 1)
        {
            const D3DXVECTOR2 size(l.W, l.H);
            const D3DXVECTOR2 origin(0.0f, 0.0f);
            g_Engine.DrawSprite(&size, g_pReferenceTexture, nullptr, nullptr, 0.0f, &origin, kDarkening);
        }
        // The action runs last, after everything is drawn. It needs the menu to be alone and more
        // than 150 ms since lastClickTime; RunSlot then records lastPanelClickTime.
        if (fire >= 0 && alone && now - lastClickTime > kClickGuardMs)
            RunSlot(gui, slots[fire], now);
    }
}

namespace
{
    // The early-access notice: its picture and a bar under it.
    void EarlyAccessSprites(CGUI& gui, int /*window*/, int /*control*/, float x, float y)
    {
        Draw(Picture(gui, "Early_Access_Intro_Texture.tga"), nullptr, x + 6.0f, y + 25.0f, 0.66f, kWhite);
        const D3DXVECTOR2 size(338.0f, 12.0f);
        const D3DXVECTOR2 corner(x + 6.0f, y + 363.0f);
        g_Engine.DrawSprite(&size, g_pReferenceTexture, nullptr, nullptr, 0.0f, &corner, kNoticeBar);
    }
}

int MainMenuShownSlots(int* slots)
{
    int count = 0;
    for (int slot = 0; slot < kMainMenuSlots; ++slot)
    {
        // Slot 2 is always skipped and slot 4 is skipped without the editor. With the editor off,
        // the shown slots are 0, 1, 3, 5, 6, a count of 5.
        if (slot == 2 || (slot == kEditorSlot && !EditorEntryShown()))
            continue;
        slots[count++] = slot;
    }
    return count;
}

int MainMenuSlotAction(int slot)
{
    if (slot < 0 || slot >= kMainMenuSlots)
        return -1;
    if (slot == kEditorSlot && !EditorEntryShown())
        return 0;
    return kSlotActions[slot];
}

int StepMainMenuHighlight(int highlight, bool down, int count)
{
    // With no entries the highlight is 0. Otherwise it wraps: with count 5, Down from 4 gives 0
    // and Up from 0 gives 4.
    if (count <= 0)
        return 0;
    if (down)
        return highlight >= count - 1 ? 0 : highlight + 1;
    return highlight <= 0 ? count - 1 : highlight - 1;
}

// Each entry binds a panel kind, 56 for the main menu and 81 for the notice, to its sprite
// callback; the other callbacks are null.
const MenuPanel kMainMenuPanels[] = {
    { 56, nullptr, &MainMenuSprites, nullptr },
    { 81, nullptr, &EarlyAccessSprites, nullptr },
};
const int kMainMenuPanelCount = static_cast<int>(sizeof(kMainMenuPanels) / sizeof(kMainMenuPanels[0]));
