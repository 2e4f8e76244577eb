/*
 * Draws the offline practice panel and turns a click on one of its cards into the start of an
 * offline game. The sprite callback tests the cursor against the cards with PracticeCardAt, draws
 * the card boxes and previews, and acts on a held left button. The text callback writes each
 * mode's title and description and the custom-scenario label. Both callbacks, and PracticeCardAt,
 * place everything from the panel's (x, y), so one layout serves hovering, drawing and clicking.
 * The hovered card, the chosen mode and the window's open stamp live in the shared menu panel
 * state.
 */
#include "ui/OfflinePracticePanel.h"

#include "engine/Console.h"
#include "engine/D3DFont.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/GUIResources.h"
#include "ui/MenuActions.h"

namespace
{
    // Every card is 560 wide; the first three are 132 tall and the last one 56, and cards start
    // 140 apart, which leaves an 8-pixel gap between them.
    const float    kCardWidth = 560.0f;
    const float    kCardHeight = 132.0f;
    const float    kLastCardHeight = 56.0f;
    const D3DCOLOR kCardColour = D3DCOLOR_ARGB(210, 50, 50, 50);
    const D3DCOLOR kHoveredCardColour = D3DCOLOR_ARGB(240, 72, 72, 72);
    const D3DCOLOR kTextColour = D3DCOLOR_ARGB(255, 190, 185, 167);
    const D3DCOLOR kTextShadow = D3DCOLOR_ARGB(255, 0, 0, 0);

    const char* const kPreviews[] = { "preview_Vigilante.tga", "preview_BankHeist.tga", "preview_GangWar.tga" };
    const char* const kTitles[] = { "Vigilante", "Bank Heist", "Gang War" };
    const char* const kDescriptions[] = {
        "Clean up the city streets of scum and thugs.",
        "Start inside the Dezu Vudo Bank with your crew of gangsters.\nYou need to reach the Getaway Van before it "
        "leaves.\nFight your way through any SWAT/Police!",
        "Gang Warfare on a large scale.\nFight for control over territory in the city.\nPrevent other gangs from "
        "expanding while growing your own gang.\nDestroy the enemy Headquarters to win!",
    };
    const int kModeCards = 3;

    // Top edge of a card: 34 below the panel for card 0, then 140 per card, so card 3 starts at y
    // + 454.
    float CardTop(float y, int card) { return y + 30.0f + 140.0f * static_cast<float>(card) + 4.0f; }
    float CardHeight(int card) { return card == kPracticeCards - 1 ? kLastCardHeight : kCardHeight; }

    // The card boxes are drawn by stretching g_pReferenceTexture by the card's width and height;
    // the previews use a half scale.
    void DrawScaled(IDirect3DTexture9* texture, float x, float y, float sx, float sy, D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(sx, sy);
        const D3DXVECTOR2 position(x, y);
        g_Engine.DrawSprite(&scale, texture, nullptr, nullptr, 0.0f, &position, colour);
    }

    // With no font nothing is drawn. The black copy one pixel down and right goes first so that
    // the coloured text lands on top of it.
    void Shadowed(CD3DFont* font, float x, float y, const char* text)
    {
        if (!font)
            return;
        font->DrawText(x + 1.0f, y + 1.0f, kTextShadow, text);
        font->DrawText(x, y, kTextColour, text);
    }

    void PracticeSprites(CGUI& gui, int /*window*/, int /*control*/, float x, float y)
    {
        // Last frame's card, so the click cue plays only on moving onto a different card, not on
        // leaving the cards (-1) or staying on one.
        static int s_PreviousCard = -1;
        POINT cursor = { 0, 0 };
        g_GUIFrameServices.m_pfnGetCursor(&cursor);
        hoveredScenario = PracticeCardAt(x, y, static_cast<float>(cursor.x), static_cast<float>(cursor.y));
        if (hoveredScenario >= 0 && hoveredScenario != s_PreviousCard)
            g_Engine.m_XAudio.PlayCue("Menu_Button_Click");
        s_PreviousCard = hoveredScenario;
        for (int card = 0; card < kPracticeCards; ++card)
        {
            DrawScaled(g_pReferenceTexture, x + 18.0f, CardTop(y, card), kCardWidth, CardHeight(card),
                       card == hoveredScenario ? kHoveredCardColour : kCardColour);
            if (card < kModeCards)
            {
                // A preview missing from the GUI pictures gives slot -1, and the preview is drawn
                // with a null texture.
                const int slot = FindGUIPictureSlot(kPreviews[card]);
                DrawScaled(slot >= 0 ? gui.textures[slot] : nullptr, x + 20.0f, CardTop(y, card) + 2.0f, 0.5f, 0.5f,
                           0xFFFFFFFF);
            }
        }
        const int card = hoveredScenario;
        // Only the three mode cards start a game; the fourth card and the gaps do nothing. The
        // button must be held more than 500 ms after practiceWindowTime, so a click that opened
        // the window does not also pick a card.
        if (card < 0 || card >= kModeCards || !g_GUIFrameServices.m_pfnIsLeftButtonHeld() ||
            GetTimerTime() - practiceWindowTime <= kPracticeClickGuardMs)
            return;
        practiceGameMode = card;
        g_Console.Printf("Starting Offline Practice Scenario %d...", card);
        gui.PerformMenuAction(MENU_ACTION_START_HOVERED_SCENARIO, 0, 0);
    }

    void PracticeTexts(CGUI& gui, int /*window*/, int /*control*/, float x, float y)
    {
        for (int card = 0; card < kModeCards; ++card)
        {
            const float row = 140.0f * static_cast<float>(card);
            Shadowed(gui.impactFont, x + 283.0f, y + 68.0f + row, kTitles[card]);
            Shadowed(gui.labelFont, x + 293.0f, y + 100.0f + row, kDescriptions[card]);
        }
        const char* custom = "Load Custom Scenario";
        int width = 0, height = 0;
        if (gui.impactFont)
            gui.impactFont->GetTextExtent(custom, &width, &height);
        // Centres the label on x + 298, using half its width (integer division). Without the font
        // the width stays 0 and Shadowed draws nothing.
        Shadowed(gui.impactFont, x + 298.0f - static_cast<float>(width / 2), y + 472.0f, custom);
    }
}

// Bounds are inclusive and the gaps belong to no card: for y = 0, card 0 covers 34..166 and card 1
// starts at 174, so pointY 170 gives -1.
int PracticeCardAt(float x, float y, float pointX, float pointY)
{
    for (int card = 0; card < kPracticeCards; ++card)
    {
        const float top = CardTop(y, card);
        if (pointX >= x + 18.0f && pointX <= x + 18.0f + kCardWidth && pointY >= top &&
            pointY <= top + CardHeight(card))
            return card;
    }
    return -1;
}

const MenuPanel kOfflinePracticePanels[] = {
    { 32, nullptr, &PracticeSprites, &PracticeTexts },
};
// The count comes from the array size, so an added entry is counted without any other change.
const int kOfflinePracticePanelCount =
    static_cast<int>(sizeof(kOfflinePracticePanels) / sizeof(kOfflinePracticePanels[0]));
