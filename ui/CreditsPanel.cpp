/*
 * Draws the credits panel. CreditsTexts clips drawing to the window's text area, places the first
 * line by the time since creditsStartTime, and stacks every loaded line below it. Each line
 * advances the next by its drawn height plus 5 pixels; lines outside the area are still drawn and
 * left to the clip.
 */
#include "ui/CreditsPanel.h"

#include "engine/D3DFont.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/Credits.h"
#include "ui/GUI.h"

#include <algorithm>

namespace
{
    const D3DCOLOR kShadow = 0xC8000000;
    const D3DCOLOR kHeading = 0xFFFFFFFF;
    const D3DCOLOR kBody = 0xDCFFFFFF;

    // One line centred on x at top y; answers its height.
    int DrawCreditLine(CGUI& gui, const char* line, float x, float y)
    {
        const bool heading = line[0] == '*';
        CD3DFont* font = heading ? gui.hudFont : gui.textFont;
        const char* text = heading ? line + 1 : line;
        if (!font)
            return 0;
        int width = 0, height = 0;
        // An empty line is measured as a space, so it still moves the next line down by one line
        // height.
        font->GetTextExtent(text[0] ? text : " ", &width, &height);
        if (text[0])
        {
            const float left = x - static_cast<float>(width / 2);
            font->DrawText(left, y, kShadow, text);
            font->DrawText(left + 1.0f, y, heading ? kHeading : kBody, text);
        }
        return height;
    }

    void CreditsTexts(CGUI& gui, int, int, float x, float y)
    {
        const CPanelClip clip(x + 5.0f, y + 24.0f, 348, 409);
        // 4000 ms after the credits open, the text has moved 4000 * 0.025 = 100 pixels, and the
        // first line sits at y + 364.
        float top = y + 24.0f + 440.0f - static_cast<float>((GetTimerTime() - creditsStartTime) * kCreditsPixelsPerMs);
        for (int index = 0; index < g_CreditLineCount && index < kMaxCreditLines; ++index)
            if (g_CreditLines[index])
                top += static_cast<float>(DrawCreditLine(gui, g_CreditLines[index], x + 180.0f, top) + 5);
    }
}

const MenuPanel kCreditsPanels[] = {
    { 71, nullptr, nullptr, &CreditsTexts },
};
const int kCreditsPanelCount = static_cast<int>(sizeof(kCreditsPanels) / sizeof(kCreditsPanels[0]));
