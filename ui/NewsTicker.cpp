// The news ticker of the server browser and the server finder's tooltip.
#include "ui/NewsTicker.h"

#include "engine/D3DFont.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"

#include <cstdio>

// This value grows with elapsed time and returns to 0 once the text has scrolled off the left
// edge.
double g_fNewsTickerOffset = 0.0;
double g_dNewsTickerLastMs = 0.0;

namespace
{
    void DrawBox(CGameEngine& engine, float x, float y, float width, float height, D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(width, height);
        const D3DXVECTOR2 position(x, y);
        engine.DrawSprite(&scale, g_pReferenceTexture, nullptr, nullptr, 0.0f, &position, colour);
    }
}

void DrawNewsTicker(CGameEngine& engine, const char* news, double now, int W, int H)
{
    // The step is capped at 400 ms, so a long pause moves the text by at most 400 x 0.075 = 30
    // pixels. A 16 ms frame moves it by 1.2 pixels. The first call sees a last time of 0, so it
    // also gets the capped step.
    double step = now - g_dNewsTickerLastMs;
    if (step > kNewsTickerLongestStepMs)
        step = kNewsTickerLongestStepMs;
    // The scroll advances even when there is no font or no text, so the text does not resume
    // mid-jump later.
    g_fNewsTickerOffset += step * kNewsTickerPixelsPerMs;
    g_dNewsTickerLastMs = now;
    CD3DFont* font = engine.m_GUI.hudFont;
    if (!font || !news)
        return;
    int tw = 0, th = 0;
    font->GetTextExtent(news, &tw, &th);
    // The strip runs from H - th - 40 with height th + 20. The text sits at H - th - 30, leaving
    // 10 pixels above and below it.
    DrawBox(engine, 0.0f, static_cast<float>(H - th - 40), static_cast<float>(W), static_cast<float>(th + 20),
            0x87000000);
    font->DrawText(static_cast<float>(W - g_fNewsTickerOffset), static_cast<float>(H - th - 30), 0xFAE6E6E6, news);
    // The reset happens once the text's right end has passed x = 0. With W = 1920 and tw = 600,
    // that is after 2520 pixels, about 33.6 seconds.
    if (static_cast<double>(W + tw) < g_fNewsTickerOffset)
        g_fNewsTickerOffset = 0.0;
}

void DrawServerTooltip(CGameEngine& engine, const ServerTooltipRow& row, int cursorX, int cursorY)
{
    CD3DFont* font = engine.m_GUI.verdana11Font;
    if (!font)
        return;
    char text[640];
    // Null strings print as empty, and snprintf truncates anything longer than the buffer.
    snprintf(text, sizeof(text), "%s : %d\n%s\nNetcode version %d", row.addressText ? row.addressText : "",
             row.gamePort, row.gameName ? row.gameName : "", row.netcodeVersion);
    int tw = 0, th = 0;
    font->GetTextExtent(text, &tw, &th);
    // The box sits 15 pixels right of and 27 below the cursor, padded by 7 pixels on every side of
    // the text.
    const float x = static_cast<float>(cursorX + 15);
    const float y = static_cast<float>(cursorY + 27);
    DrawBox(engine, x - 7.0f, y - 7.0f, static_cast<float>(tw + 14), static_cast<float>(th + 14), 0xC81E1E1E);
    // The dark copy is offset one pixel down and right and drawn first, so it shows as a shadow
    // behind the light text.
    font->DrawText(x + 1.0f, y + 1.0f, 0xDC232323, text);
    font->DrawText(x, y, 0xDCFAFAFA, text);
}
