/*
 * Turns the video memory into a rating from 0.1 to 1.0 and draws it, through the kind-58 panel
 * entry, as a coloured bar and a centred text; the entry has no input callback. Both drawers
 * recompute the rating on every call, and gv_force_low_quality makes the memory count as zero.
 */
#include "ui/SystemRatingPanel.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "ui/GUI.h"
#include "ui/HUDDrawing.h"

#include <algorithm>
#include <cstdio>

namespace
{
    const double kFullMarksMegabytes = 4000.0;

    float CurrentRating()
    {
        return SystemRating(gv_force_low_quality >= 1.0f ? 0.0 : g_TextureMemoryMB);
    }

    void RatingSprites(CGUI&, int, int, float x, float y)
    {
        const float r = CurrentRating();
        // At 2000 MB the rating is 0.5, giving a bar 175 px wide with red and green both 127; a
        // rating of 1.0 gives 350 px of pure green.
        HUDBox(x + 80.0f, y + 249.0f, 350.0f * r, 13.0f,
               D3DCOLOR_ARGB(255, static_cast<int>((1.0f - r) * 255.0f), static_cast<int>(r * 255.0f), 0));
    }

    void RatingTexts(CGUI& gui, int, int, float x, float y)
    {
        if (!gui.titleFont)
            return;
        char text[32];
        std::snprintf(text, sizeof text, "%0.1f out of 10", CurrentRating() * 10.0f);
        int width = 0, height = 0;
        gui.titleFont->GetTextExtent(text, &width, &height);
        // The text is centred on x+256 and y+255, with a black copy one pixel down and right as
        // its shadow.
        const float left = x + 256.0f - static_cast<float>(width / 2);
        const float top = y + 255.0f - static_cast<float>(height / 2);
        gui.titleFont->DrawText(left + 1.0f, top + 1.0f, 0xFF000000, text);
        gui.titleFont->DrawText(left, top, 0xFFFFFFFF, text);
    }
}

float SystemRating(double videoMegabytes)
{
    return std::clamp(static_cast<float>(videoMegabytes / kFullMarksMegabytes), 0.1f, 1.0f);
}

const MenuPanel kSystemRatingPanels[] = {
    { 58, nullptr, &RatingSprites, &RatingTexts },
};
const int kSystemRatingPanelCount = static_cast<int>(sizeof(kSystemRatingPanels) / sizeof(kSystemRatingPanels[0]));
