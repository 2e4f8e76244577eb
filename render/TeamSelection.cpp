/*
 * Draws the team-choice overlay and turns mouse clicks into a team index. DrawTeamSelection either
 * shows the centred prompt, or it updates g_SecondTeamChosen through ChooseTeamButton and draws
 * both buttons, the chosen one in white. ButtonLeft and ButtonTop give one rectangle per team,
 * which both the hit test and the drawing use, so a click lands where the button is drawn.
 */
#include "render/TeamSelection.h"

#include "engine/D3DFont.h"
#include "engine/GameEngine.h"

uint8_t g_SecondTeamChosen = 0;

namespace
{
    const char     kPrompt[] = "CLICK TO SELECT TEAM";
    const D3DCOLOR kChosen = 0xffffffff;
    const D3DCOLOR kOther = 0xb4646464;
    const float    kHitWidth = 128.0f, kHitHeight = 64.0f;

    float ButtonLeft(const TeamSelectionScreen& s, int team)
    {
        // Team 0 starts 128 pixels left of centre and team 1 at the centre: on a 1920-wide screen
        // they start at 832 and 960.
        return static_cast<float>(s.width) / 2.0f - (team == 0 ? 128.0f : 0.0f);
    }

    // The buttons sit 90 pixels above the bottom: at 1080 high the top is 990, so the hit area
    // covers 990 up to 1054.
    float ButtonTop(const TeamSelectionScreen& s) { return static_cast<float>(s.height) - 90.0f; }

    bool Inside(const TeamSelectionScreen& s, int team)
    {
        const float x = ButtonLeft(s, team), y = ButtonTop(s);
        // The bounds are half-open, so the shared edge at the centre (x = 960 on a 1920 screen)
        // belongs to team 1 only.
        return s.cursorX >= x && s.cursorX < x + kHitWidth && s.cursorY >= y && s.cursorY < y + kHitHeight;
    }

    void DrawPrompt(const TeamSelectionScreen& s)
    {
        CD3DFont* font = g_Engine.m_D3D.m_pFont;
        if (!font)
            return;
        int width = 0, height = 0;
        font->GetTextExtent(kPrompt, &width, &height);
        const float x = (static_cast<float>(s.width) - static_cast<float>(width)) / 2.0f;
        const float y = static_cast<float>(s.height) - 100.0f;
        font->DrawText(x + 1.0f, y + 1.0f, 0xff000000, kPrompt);
        font->DrawText(x, y, 0xffffffff, kPrompt);
    }
}

uint8_t ChooseTeamButton(const TeamSelectionScreen& screen, uint8_t chosen)
{
    // With the button released, the current choice is kept. Holding it over a button picks that
    // team again on every call.
    if (!screen.primaryButtonDown)
        return chosen;
    if (Inside(screen, 0))
        return 0;
    if (Inside(screen, 1))
        return 1;
    return chosen;
}

void DrawTeamSelection(const TeamSelectionScreen& screen, bool prompt)
{
    if (prompt)
    {
        DrawPrompt(screen);
        return;
    }
    // In prompt mode this line is never reached, so clicks are ignored while the prompt shows.
    g_SecondTeamChosen = ChooseTeamButton(screen, g_SecondTeamChosen);
    for (int team = 0; team < 2; ++team)
    {
        const D3DXVECTOR2 position(ButtonLeft(screen, team), ButtonTop(screen));
        g_Engine.DrawSprite(nullptr, screen.buttons[team], nullptr, nullptr, 0.0f, &position,
                            g_SecondTeamChosen == team ? kChosen : kOther);
    }
}
