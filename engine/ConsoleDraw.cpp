// The console's drawing: the dimmed screen, the blinking cursor, the
// suggestion box, the stored lines, the input line and the title, and the
// input line once more for each eye of a headset. Text is measured and drawn
// with the device's small font (the title with the GUI's title font);
// rectangles go through the engine's sprite drawer.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/GUIServices.h"
#include "engine/EngineCore.h"
#include "engine/Oculus.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
    const D3DCOLOR kDimColour            = 0xe6000000;
    const D3DCOLOR kWhite                = 0xffffffff;
    const D3DCOLOR kSuggestionBoxColour  = 0xff1e1e1e;
    const D3DCOLOR kSuggestionColour     = 0xff808080;
    const D3DCOLOR kLineColour           = 0xffac0107;
    const D3DCOLOR kOverlayTitleColour   = 0xffc8c8c8;
    const D3DCOLOR kOverlayInputColour   = 0xffff2d2d;
    const D3DCOLOR kOverlayBoxColour     = 0xff191919;
    const double   kCursorBlinkMs        = 400.0;
    const int      kLineSpacing          = 12;
    const int      kMinSuggestionInput   = 2;
    const int      kOverlayInputLength   = 62;
    const char*    kCloseHint            = "Press 'Escape' or '~' key to close developers' console!";
    const char*    kOverlayTitle         = "Oculus Helper - Console Input";

    struct TextSize
    {
        int width = 0;
        int height = 0;
    };

    TextSize MeasureText(CD3DFont* font, const char* text)
    {
        TextSize size;
        // A null font measures as 0 by 0, so layout still proceeds from the anchor points.
        if (font)
            font->GetTextExtent(text, &size.width, &size.height);
        return size;
    }

    void DrawText(CD3DFont* font, float x, float y, D3DCOLOR colour, const char* text)
    {
        if (font)
            font->DrawText(x, y, colour, text);
    }

    // A filled rectangle: the one-texel reference texture stretched to the
    // size and tinted.
    void DrawRectangle(float x, float y, float width, float height, D3DCOLOR colour)
    {
        D3DXVECTOR2 scale(width, height);
        D3DXVECTOR2 position(x, y);
        g_pEngineCore->DrawSprite(&scale, g_pReferenceTexture, nullptr, nullptr, 0.0f, &position, colour);
    }

    void ToLowerCopy(const char* text, char* out, size_t size)
    {
        size_t i = 0;
        // Stops one byte short of size so the terminator always fits; longer text is cut.
        for (; text[i] && i + 1 < size; ++i)
            out[i] = static_cast<char>(tolower(static_cast<unsigned char>(text[i])));
        out[i] = '\0';
    }

    DisplayMode CurrentDisplayMode()
    {
        int index = g_pEngineCore->m_DisplayModeIndex;
        // An index outside the table gives a 0 by 0 mode, so layout is computed against an empty
        // screen instead of reading outside g_DisplayModes.
        if (index < 0 || index >= kMaxDisplayModes)
            return DisplayMode{ 0, 0 };
        return g_DisplayModes[index];
    }
}

void CConsole::BuildSuggestions()
{
    m_Suggestions.clear();
    // Fewer than two typed characters give no suggestions, so no box is drawn for a single letter.
    if (m_InputLength < kMinSuggestionInput)
        return;
    char typed[kLineLength];
    ToLowerCopy(m_Input, typed, sizeof(typed));
    char name[kConsoleVariableNameLength];
    for (int i = 0; i < kNumConsoleVariables; ++i)
    {
        ToLowerCopy(g_ConsoleVariableNames[i], name, sizeof(name));
        // Both sides are lower-cased and matched as a substring, not a prefix: typing "RA" matches
        // "weather_rain" and "generate_traffic".
        if (!strstr(name, typed))
            continue;
        char entry[kLineLength];
        // Variables come first with their value to one decimal place, and each name is limited to
        // 63 characters.
        snprintf(entry, sizeof(entry), "%.63s = %0.1f", g_ConsoleVariableNames[i], g_ConsoleVariableValues[i]);
        m_Suggestions.emplace_back(entry);
    }
    for (int i = 0; i < kNumConsoleCommands; ++i)
    {
        ToLowerCopy(g_ConsoleCommandNames[i], name, sizeof(name));
        if (strstr(name, typed))
            m_Suggestions.emplace_back(g_ConsoleCommandNames[i]);
    }
}

void CConsole::Render()
{
    if (!m_Visible)
        return;
    DisplayMode mode = CurrentDisplayMode();
    int width = mode.width;
    int height = mode.height;
    CD3DFont* font = g_pEngineCore->m_D3D.m_pFont;

    // Rebuilt from the current input before drawing, so this frame's box and a later Right-arrow
    // completion use the same list.
    BuildSuggestions();
    DrawBackground(width, height);
    DrawSuggestionBox(width, height);
    DrawLines(height);

    char inputLine[kLineLength + 2];
    snprintf(inputLine, sizeof(inputLine), "> %s", m_Input);
    // The input sits 15 pixels above the bottom edge. The cursor, the suggestions and the stored
    // lines are all placed from that same bottom.
    DrawText(font, 4.0f, static_cast<float>(height - 15), kWhite, inputLine);

    CD3DFont* titleFont = g_GUIServices.m_pfnTitleFont();
    TextSize hint = MeasureText(titleFont, kCloseHint);
    DrawText(titleFont, width / 2.0f - hint.width / 2.0f, 3.0f, kWhite, kCloseHint);

    // Both eyes' boxes are drawn before any text, so each text lands on top of its box.
    RenderOculusOverlay(false, 0);
    RenderOculusOverlay(false, 1);
    RenderOculusOverlay(true, 0);
    RenderOculusOverlay(true, 1);
}

// The dimmed screen and the blinking cursor after the input text.
void CConsole::DrawBackground(int width, int height)
{
    DrawRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), kDimColour);

    double now = Now();
    // Flips at most once per frame, when more than 400 ms have passed, giving a blink period of
    // roughly 800 ms.
    if (now - m_BlinkTime > kCursorBlinkMs)
    {
        m_CursorOn = !m_CursorOn;
        m_BlinkTime = now;
    }
    if (!m_CursorOn)
        return;
    char typed[kLineLength + 2];
    snprintf(typed, sizeof(typed), "> %s", m_Input);
    TextSize size = MeasureText(g_pEngineCore->m_D3D.m_pFont, typed);
    // Placed 5 pixels right of the measured width of "> " plus the input, so it follows the typed
    // text.
    DrawRectangle(static_cast<float>(size.width + 5), static_cast<float>(height - 12), 8.0f, 8.0f, kWhite);
}

// The suggestions, right-aligned upwards from above the input line, on a box
// that reaches the bottom-right corner of the screen.
void CConsole::DrawSuggestionBox(int width, int height)
{
    if (m_Suggestions.empty())
        return;
    CD3DFont* font = g_pEngineCore->m_D3D.m_pFont;
    int lowestX = width;
    int lowestY = height;
    for (size_t j = 0; j < m_Suggestions.size(); ++j)
    {
        // This first pass only measures. Each entry is right-aligned 3 pixels from the right edge,
        // with rows rising 12 pixels from 30 above the bottom; the leftmost x and topmost y fix
        // the box.
        int x = width - 3 - MeasureText(font, m_Suggestions[j].c_str()).width;
        int y = height - 30 - kLineSpacing * static_cast<int>(j);
        lowestX = std::min(lowestX, x);
        lowestY = std::min(lowestY, y);
    }
    // The box reaches 3 pixels beyond the widest and highest entries and extends to the screen's
    // bottom-right corner. For example, width 1280 and widest text 100 give lowestX 1177, so the
    // box starts at 1174 and is 106 wide.
    DrawRectangle(static_cast<float>(lowestX - 3), static_cast<float>(lowestY - 3),
                  static_cast<float>(width - (lowestX - 3)), static_cast<float>(height - (lowestY - 3)),
                  kSuggestionBoxColour);
    for (size_t j = 0; j < m_Suggestions.size(); ++j)
    {
        const char* text = m_Suggestions[j].c_str();
        int x = width - 3 - MeasureText(font, text).width;
        int y = height - 30 - kLineSpacing * static_cast<int>(j);
        DrawText(font, static_cast<float>(x), static_cast<float>(y), kSuggestionColour, text);
    }
}

// The stored lines upwards from above the input line, shifted by the scroll.
void CConsole::DrawLines(int height)
{
    CD3DFont* font = g_pEngineCore->m_D3D.m_pFont;
    for (int k = 0; k < kMaxLines; ++k)
    {
        int y = height - 30 + kLineSpacing * (m_ScrollOffset - k);
        if (y > 0 && y <= height - 30)
            DrawText(font, 1.0f, static_cast<float>(y), kLineColour, m_Lines[k]);
    }
}

void CConsole::RenderOculusOverlay(bool textPass, int eye)
{
    bool secondGeneration = gv_use_oculus_vr_dk2 >= 1.0f;
    bool active = (secondGeneration && IsOculusHmdOpen()) || (gv_use_oculus_vr >= 1.0f && IsVRActive());
    // An eye outside the table returns here, before kAnchors is indexed.
    if (!active || eye < 0 || eye >= kNumOculusEyes)
        return;

    static const float kAnchors[2][kNumOculusEyes][2] = {
        { { 320.0f, 371.0f }, { 860.0f, 371.0f } },
        { { 438.0f, 476.0f }, { 1398.0f, 476.0f } },
    };
    // The second generation selects the second row of anchors, and the eye selects the column.
    float anchorX = kAnchors[secondGeneration ? 1 : 0][eye][0];
    float anchorY = kAnchors[secondGeneration ? 1 : 0][eye][1];

    CD3DFont* titleFont = g_pEngineCore->m_D3D.m_pFont;
    CD3DFont* inputFont = g_GUIServices.m_pfnTitleFont();
    // Only the first 62 typed characters appear. The buffer holds them plus the "> " prefix and
    // the terminator.
    char input[kOverlayInputLength + 3];
    snprintf(input, sizeof(input), "> %.*s", kOverlayInputLength, m_Input);
    TextSize title = MeasureText(titleFont, kOverlayTitle);
    // The low bit is cleared, so halving the width for centring gives a whole number.
    title.width &= ~1;
    TextSize typed = MeasureText(inputFont, input);

    if (textPass)
    {
        DrawText(titleFont, anchorX - title.width / 2.0f, anchorY - 1.0f - title.height, kOverlayTitleColour,
                 kOverlayTitle);
        DrawText(inputFont, anchorX - typed.width / 2.0f, anchorY + 1.0f, kOverlayInputColour, input);
        return;
    }
    // The box spans the title drawn above the anchor and the input drawn below it, with a few
    // pixels of margin on every side.
    float boxWidth = static_cast<float>(std::max(title.width, typed.width) + 6);
    float boxHeight = static_cast<float>(title.height + typed.height + 6);
    DrawRectangle(anchorX - boxWidth / 2.0f, anchorY - (title.height + 3), boxWidth, boxHeight, kOverlayBoxColour);
}
