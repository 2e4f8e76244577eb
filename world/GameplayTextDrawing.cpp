// The gameplay texts on the HUD: the debug labels of the trigger boxes and
// the tool-tip at the top of the screen (world/GameplayTexts.h).
#include "world/GameplayTexts.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "world/GameplayEventTriggers.h"
#include "world/SavedWorldState.h"

#include <cstdio>


namespace
{
    // D3DCOLOR values are alpha, red, green, blue from the top byte down, so the shadows and box
    // are partly transparent black or grey.
    const D3DCOLOR kLabelShadow = 0xC8000000;
    const D3DCOLOR kLabelColour = 0xFFFFFFFF;
    const D3DCOLOR kTextShadow = 0x80000000;
    const D3DCOLOR kTextColour = 0xFFC8C8C8;
    const D3DCOLOR kBoxColour = 0x96282828;
    const D3DCOLOR kFrameColour = 0xB4FFFFFF;
    const float    kTextShadowOffset = 2.0f;
    const float    kBoxMargin = 8.0f;
    const float    kFrameWidth = 2.0f;
    const float    kTopIndoor = 14.0f;
    // Scaled by screen width. At 1280 pixels wide it drops 55 * 1280 / 1920 = 36.67, so outdoor
    // text sits at about 50.67.
    const float    kOutdoorDrop = 55.0f;          // at 1920 pixels wide
    const float    kReferenceWidth = 1920.0f;

    const GameplayTextDrawServices& Draw()
    {
        return g_GameplayTextDrawServices;
    }

    void DrawTriggerLabels()
    {
        for (int32_t i = 0; i < GetGameplayEventTriggerCount(); ++i)
        {
            const GameplayEventTrigger* trigger = GetGameplayEventTrigger(i);
            // Row 3 of the box transform holds its translation, which is taken as the box centre.
            const D3DXVECTOR3 centre(trigger->m_Box.transform(3, 0), trigger->m_Box.transform(3, 1),
                                     trigger->m_Box.transform(3, 2));
            D3DXVECTOR2 at;
            // A trigger whose centre does not project to the screen gets no label.
            if (!Draw().m_pfnProjectToScreen(centre, &at))
                continue;
            char text[kGameplayTextLength];
            std::snprintf(text, sizeof(text), "%.*s", kGameplayTextLength - 1, trigger->m_Text);
            int32_t width = 0, height = 0;
            Draw().m_pfnMeasureText(text, &width, &height);
            // Subtracting half the measured size centres the label on the projected point; the
            // shadow is drawn one pixel down and right first.
            const float x = at.x - width * 0.5f;
            const float y = at.y - height * 0.5f;
            Draw().m_pfnDrawText(x + 1.0f, y + 1.0f, kLabelShadow, text);
            Draw().m_pfnDrawText(x, y, kLabelColour, text);
        }
    }

    void DrawBox(float x, float y, float width, float height)
    {
        // The box extends kBoxMargin beyond the text on every side, and the four frame strips lie
        // inside its edges.
        const float left = x - kBoxMargin;
        const float top = y - kBoxMargin;
        const float boxWidth = width + 2.0f * kBoxMargin;
        const float boxHeight = height + 2.0f * kBoxMargin;
        Draw().m_pfnFillRectangle(left, top, boxWidth, boxHeight, kBoxColour);
        Draw().m_pfnFillRectangle(left, top, boxWidth, kFrameWidth, kFrameColour);
        Draw().m_pfnFillRectangle(left, top + boxHeight - kFrameWidth, boxWidth, kFrameWidth, kFrameColour);
        Draw().m_pfnFillRectangle(left, top, kFrameWidth, boxHeight, kFrameColour);
        Draw().m_pfnFillRectangle(left + boxWidth - kFrameWidth, top, kFrameWidth, boxHeight, kFrameColour);
    }

    void DrawOnScreenText(int32_t pass)
    {
        int32_t width = 0, height = 0;
        // When measuring fails, neither the box nor the text is drawn.
        if (!Draw().m_pfnMeasureText(g_GameplayTextOnScreen, &width, &height))
            return;
        const float screenWidth = static_cast<float>(Draw().m_pfnGetScreenWidth());
        const float x = screenWidth * 0.5f - width * 0.5f;
        const float y = g_SavedWorldState.IsIndoorLevel ? kTopIndoor
                                                         : kTopIndoor + kOutdoorDrop * (screenWidth / kReferenceWidth);
        // Any pass other than the text pass draws the backing box and stops, so the text shows
        // framed only when both passes run.
        if (pass != kGameplayTextPass)
        {
            DrawBox(x, y, static_cast<float>(width), static_cast<float>(height));
            return;
        }
        Draw().m_pfnDrawText(x + kTextShadowOffset, y + kTextShadowOffset, kTextShadow, g_GameplayTextOnScreen);
        Draw().m_pfnDrawText(x, y, kTextColour, g_GameplayTextOnScreen);
    }
}

void RenderGameplayTexts(CGameEngine* /*engine*/, int32_t pass)
{
    if (Draw().m_pfnIsHidden())
        return;
    // Trigger labels draw only in the text pass and only while the debug console variable is
    // positive.
    if (pass == kGameplayTextPass && gv_debug_triggers > 0.0f)
        DrawTriggerLabels();
    // The tool-tip stays on screen until the timer reaches g_GameplayTextEndTime.
    if (GetTimerTime() < g_GameplayTextEndTime)
        DrawOnScreenText(pass);
}
