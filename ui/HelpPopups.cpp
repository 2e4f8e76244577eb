// The help-card queue: queueing, the due cards, paging and the drawing.
#include "ui/HelpPopups.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/GUI.h"
#include "ui/GameHUDServices.h"
#include "ui/HUDDrawing.h"

#include <algorithm>
#include <cstdio>

int32_t g_iCurrentHelpPopup = -1;
int32_t g_iHelpPopupsPending = 0;
int32_t g_iHelpPopupsShown = 0;
double  g_dHelpPageTurnMs = 0.0;
double  g_dHelpPopupResetMs = 0.0;

namespace
{
    // Due cards are not promoted until more than 100 ms have passed since g_dHelpPopupResetMs.
    // Paging still runs during that time.
    const double kResetSettleMs = 100.0;
    // The help keys turn at most one page per 250 ms.
    const double kPageTurnMs = 250.0;
    const float  kPanelSide = 300.0f;
    const float  kCardSide = 256.0f;
    const float  kGradientWidth = 110.0f;

    // Holds the current card's picture. It is loaded lazily in pass 0 and released whenever the
    // current card changes, so the next pass 0 loads the new one.
    IDirect3DTexture9* g_pHelpCardTexture = nullptr;

    void ReleaseCard()
    {
        if (g_pHelpCardTexture)
            g_pHelpCardTexture->Release();
        g_pHelpCardTexture = nullptr;
    }

    // Marks the due cards shown; the last due in queue order becomes current.
    void ShowDueCards(double now)
    {
        g_iHelpPopupsPending = 0;
        g_iHelpPopupsShown = 0;
        for (size_t i = 0; i < g_HelpPopups.size(); ++i)
        {
            HelpPopupEntry& entry = g_HelpPopups[i];
            // A card is due once queuedMs + delayMs is strictly before now. For example, a card
            // queued at 1000 with a 5000 delay shows at the first update after 6000. When several
            // cards fall due in one update, the highest index wins.
            if (!entry.shown && entry.queuedMs + entry.delayMs < now)
            {
                entry.shown = 1;
                g_iCurrentHelpPopup = static_cast<int32_t>(i);
            }
            if (entry.shown)
                ++g_iHelpPopupsShown;
            else
                ++g_iHelpPopupsPending;
        }
    }

    // The current card's place among the shown cards, -1 when it is none of them.
    int ShownPosition()
    {
        // Counts the shown cards that come before the current one in queue order, so that card's
        // position is its index among shown cards only.
        int position = 0;
        for (size_t i = 0; i < g_HelpPopups.size(); ++i)
        {
            if (!g_HelpPopups[i].shown)
                continue;
            if (static_cast<int32_t>(i) == g_iCurrentHelpPopup)
                return position;
            ++position;
        }
        return -1;
    }

    void TurnTo(int position)
    {
        int shown = 0;
        // A position beyond the shown count matches no card, leaving the current card unchanged.
        for (size_t i = 0; i < g_HelpPopups.size(); ++i)
            if (g_HelpPopups[i].shown && shown++ == position)
                g_iCurrentHelpPopup = static_cast<int32_t>(i);
    }

    void PageCards(double now)
    {
        // The turn time only advances when a key actually pages, so a held key turns one page
        // every 250 ms.
        if (g_iHelpPopupsShown <= 0 || now - g_dHelpPageTurnMs <= kPageTurnMs)
            return;
        // A current card that is not among the shown cards counts as position 0, so paging starts
        // from the first shown card.
        const int position = std::max(ShownPosition(), 0);
        if (g_GameHUDServices.m_pfnIsHelpKeyHeld(true))
        {
            g_dHelpPageTurnMs = now;
            // Paging forward stops at the last shown card without wrapping. With 3 shown cards at
            // position 2, the key keeps position 2 but still restarts the 250 ms wait.
            TurnTo(std::min(position + 1, g_iHelpPopupsShown - 1));
        }
        else if (g_GameHUDServices.m_pfnIsHelpKeyHeld(false))
        {
            g_dHelpPageTurnMs = now;
            TurnTo(std::max(position - 1, 0));
        }
    }

    void DrawCard(int pass)
    {
        const HUDScreen screen = GetHUDScreen();
        // The panel side scales with the screen: at 1280 wide, s ≈ 0.667 gives side = 200 and left
        // = 1280 - 200 - 16 = 1064.
        const float side = kPanelSide * screen.s;
        const float left = static_cast<float>(screen.W) - side - 16.0f;
        if (pass == 1)
        {
            char text[64];
            // A current card that is not among the shown cards reads as "#0 of N".
            snprintf(text, sizeof(text), "Viewing Help #%d of %d", ShownPosition() + 1, g_iHelpPopupsShown);
            CD3DFont* font = g_Engine.m_GUI.hudFont;
            int tw = 0, th = 0;
            HUDMeasure(font, text, &tw, &th);
            const float x = left + side / 2.0f - static_cast<float>(tw) / 2.0f;
            HUDText(font, x + 1.0f, 19.0f, 0xFF000000, text);
            HUDText(font, x, 18.0f, 0xDCFFFFFF, text);
            return;
        }
        // The negative x scale mirrors the gradient so it runs leftward from the panel's right
        // edge. The x factor is side / kGradientWidth and the y factor is side.
        HUDPicture(HUDGUIPicture("TextBackgroundGradient.tga"), left + side, 16.0f, -side / kGradientWidth, side,
                   0xB9191919);
        if (!g_pHelpCardTexture)
            g_pHelpCardTexture =
                g_GameHUDServices.m_pfnLoadHelpCard(HelpPopupPicture(g_HelpPopups[g_iCurrentHelpPopup].id));
        // The card is centred in the panel. At s = 1 the offset is (300 - 256) / 2 = 22 pixels on
        // each side.
        const float offset = (side - kCardSide * screen.s) / 2.0f;
        HUDPicture(g_pHelpCardTexture, left + offset, 16.0f + offset + 2.0f, screen.s, screen.s, 0xFFFFFFFF);
    }
}

const char* HelpPopupPicture(int id)
{
    switch (id)
    {
    // Ids 2, 3 and any other id not listed here fall to the default picture.
    case 0: return "data\\textures\\gui\\HelpPopUp1_WelcomeToGame.tga";
    case 1: return "data\\textures\\gui\\HelpPopUp2_VehicleControls.tga";
    case 4: return "data\\textures\\gui\\HelpPopUp5_HumanControls.tga";
    case 5: return "data\\textures\\gui\\HelpPopUp6_WeaponControls.tga";
    default: return "data\\textures\\gui\\HelpPopUp0_Default.tga";
    }
}

void ResetHelpPopups()
{
    g_Console.Printf("Resetting Help Popup System!");
    g_HelpPopups.clear();
    // With the reset time at 0, the settle wait in UpdateHelpPopups is over once the engine timer
    // passes 100 ms.
    g_dHelpPopupResetMs = 0.0;
    g_iHelpPopupsPending = 0;
    g_iCurrentHelpPopup = -1;
}

bool QueueHelpPopup(CGameEngine* /*engine*/, int id, double delayMs)
{
    if (g_GameHUDServices.m_pfnIsConnected())
        return false;
    // A duplicate id is found by a linear scan and refused, so each id is queued at most once
    // until the next reset.
    for (const HelpPopupEntry& entry : g_HelpPopups)
        if (entry.id == id)
            return false;
    // The card is queued as not shown, with its due time counted from the moment of queueing.
    g_HelpPopups.push_back(HelpPopupEntry{ id, 0, delayMs, GetTimerTime() });
    return true;
}

void UpdateHelpPopups(CGameEngine* /*engine*/, int pass)
{
    if (g_GameHUDServices.m_pfnIsConnected())
        return;
    const double now = GetTimerTime();
    // A snapshot of the current card catches a change from either promotion or paging.
    const int32_t before = g_iCurrentHelpPopup;
    if (now - g_dHelpPopupResetMs > kResetSettleMs)
        ShowDueCards(now);
    PageCards(now);
    if (g_iCurrentHelpPopup != before)
    {
        // Any change beeps and drops the texture, even in pass 1; the following pass 0 then loads
        // the new card's picture.
        g_GameHUDServices.m_pfnPlayCue("Help_Popup_Beep");
        ReleaseCard();
    }
    // While the headset is in use, promotion, paging and the beep still happen, but nothing is
    // drawn and the loaded texture is kept.
    if (g_GameHUDServices.m_pfnIsHeadsetInUse())
        return;
    // A current index outside the queue, such as -1 after a reset, releases the texture and draws
    // nothing.
    if (g_iCurrentHelpPopup < 0 || g_iCurrentHelpPopup >= static_cast<int32_t>(g_HelpPopups.size()))
    {
        ReleaseCard();
        return;
    }
    DrawCard(pass);
}

void ReleaseHelpPopupCard()
{
    ReleaseCard();
}
