/*
 * Draws speech bubbles over talking soldiers each frame. It first scans every strategy slot and
 * keeps the living, talking soldiers whose age and distance still call for a bubble. It sorts them
 * farthest first, then fetches each again, projects a point above its head, and draws either a
 * whole bubble with its text or a small icon.
 */
#include "ui/SpeechBubbles.h"

#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/GameHUDServices.h"
#include "ui/HUDDrawing.h"
#include "ui/StrategyServices.h"

#include <algorithm>

namespace
{
    const int32_t  kPhysicsSoldier = 2;
    // Translucent white (alpha 0x9B) used to tint every bubble.
    const D3DCOLOR kBubbleColour = 0x9BFFFFFF;

    void DrawCell(IDirect3DTexture9* texture, const RECT& cell, float x, float y, float scaleX, float scaleY,
                  D3DCOLOR colour)
    {
        if (!texture)
            return;
        const D3DXVECTOR2 scale(scaleX, scaleY), at(x, y);
        g_Engine.DrawSprite(&scale, texture, &cell, nullptr, 0.0f, &at, colour);
    }

    void DrawFullBubble(CGUI& gui, const Talker& talker, float sx, float sy)
    {
        IDirect3DTexture9* bubble = HUDGUIPicture("speechbubble.tga");
        int tw = 0, th = 0;
        HUDMeasure(gui.messageFont, talker.line, &tw, &th);
        // The one-texel middle column is stretched to the text's width less 80, at least 1: a
        // 200-pixel line gives 120, putting the right cap at sx + 151.
        const float middle = static_cast<float>(std::max(tw - 80, 1));
        // Three pieces from one texture: an 82-pixel left cap, the stretched middle column, and a
        // 45-pixel right cap.
        DrawCell(bubble, RECT{ 0, 0, 82, 128 }, sx - 51.0f, sy - 103.0f, 1.0f, 1.0f, kBubbleColour);
        DrawCell(bubble, RECT{ 82, 0, 83, 128 }, sx + 31.0f, sy - 103.0f, middle, 1.0f, kBubbleColour);
        DrawCell(bubble, RECT{ 83, 0, 128, 128 }, sx + 31.0f + middle, sy - 103.0f, 1.0f, 1.0f, kBubbleColour);
        HUDText(gui.messageFont, sx - 22.0f, sy - 63.0f, 0xFF000000, talker.line);
    }

    void DrawIcon(const Talker& talker, float sx, float sy)
    {
        if (!talker.panicking)
            return HUDPicture(HUDGUIPicture("speechbubble.tga"), sx - 12.0f, sy - 25.0f, 0.25f, 0.25f, kBubbleColour);
        // The red channel rises with m_Clock1 and is capped at 255; a clock of 16 gives 205.
        const int red = std::min(255, static_cast<int>(155.0f + g_Engine.m_Clock1 / 32.0f * 100.0f));
        HUDPicture(HUDGUIPicture("panicmarker.tga"), sx - 16.0f, sy - 25.0f, 0.25f, 0.25f,
                   D3DCOLOR_ARGB(0xA4, red, 0x9B, 0x9B));
    }
}

SpeechBubbleKind ChooseSpeechBubble(double ageMs, float distance)
{
    // Both limits are exclusive: exactly 5000 ms or exactly 300 units shows nothing.
    if (ageMs >= kSpeechShownMs || distance >= kSpeechReach)
        return SPEECH_NONE;
    return distance < kSpeechFullBubble ? SPEECH_BUBBLE : SPEECH_ICON;
}

bool CompareEntitiesByDistance(const SpeakerDistance& a, const SpeakerDistance& b)
{
    // A strict greater-than makes equal distances compare false both ways, which std::sort
    // requires.
    return a.distance > b.distance;
}

void RenderSpeechBubbles(CGUI& gui)
{
    const double now = GetTimerTime();
    SpeakerDistance speakers[kStrategySlots];
    int count = 0;
    // At most one entry per slot, so speakers cannot overflow.
    for (int32_t slot = 0; slot < kStrategySlots; ++slot)
    {
        Talker talker;
        if (!g_StrategyServices.m_pfnGetTalker(slot, &talker) || talker.physics != kPhysicsSoldier ||
            !talker.talking || talker.health <= 0 ||
            ChooseSpeechBubble(now - talker.spokeMs, talker.distance) == SPEECH_NONE)
            continue;
        speakers[count++] = SpeakerDistance{ slot, talker.distance };
    }
    // Farthest first, so nearer bubbles are drawn later and lie on top.
    std::sort(speakers, speakers + count, CompareEntitiesByDistance);
    for (int i = 0; i < count; ++i)
    {
        Talker talker;
        // Only the slot and distance were kept, so the talker is fetched again; a failed fetch is
        // skipped.
        if (!g_StrategyServices.m_pfnGetTalker(speakers[i].slot, &talker))
            continue;
        const D3DXVECTOR3 head(talker.head.x, talker.head.y + 2.0f, talker.head.z);
        // Points behind the camera are skipped before projecting.
        if (!g_GameHUDServices.m_pfnInFrontOfCamera(head))
            continue;
        D3DXVECTOR3 screen;
        g_GameHUDServices.m_pfnProject(head, &screen);
        // The kind is picked from the newly fetched distance with the same 125-unit limit.
        if (talker.distance < kSpeechFullBubble)
            DrawFullBubble(gui, talker, screen.x, screen.y);
        else
            DrawIcon(talker, screen.x, screen.y);
    }
}
