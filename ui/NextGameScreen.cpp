// The round-over panel and the game setup screen, and the game's start.
#include "ui/NextGameScreen.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/GUIResources.h"

#include <cstdio>
#include <cstring>

// -1 means no team has been picked yet. RenderNextGameScreen turns it into 0 on the first setup
// frame.
int32_t g_iChosenTeam = -1;
int32_t g_iSetupWeather = 0;
int32_t g_iSetupModelIndex = 0;
// This starts as the first entry of kCharacterModels, matching g_iSetupModelIndex 0.
int32_t g_iSetupCharacterModel = 159;
// The hover state is remembered between frames so the hover cue plays only when the cursor enters
// the button.
uint8_t g_bPlayHover = 0;
// The time of the last accepted spinner step is shared by all spinners, so a step on one also
// holds off the others until the guard passes.
double  g_dSetupSpinnerMs = 0.0;

namespace
{
    const int kModeGangWar = 2;
    const int kModeOpenCity = 3;
    const int kGangButtons = 3;
    const int kFirstHeadType = 139;
    const int kHeadCell = 32;

    const int kCharacterModels[kSetupCharacterModels] = { 159, 149, 150, 151, 152, 153, 154, 155, 156, 157,
                                                          158, 140, 141, 142, 146, 162, 163, 164, 160, 161 };
    const D3DCOLOR kGangColours[kGangButtons] = { 0xFF60A1DD, 0xFFDEC662, 0xFF4DEA7F };

    const char* const kModeTitles[] = { "Vigilante Mode", "Bank Heist Mode", "Gang War Mode", "Online Open City",
                                        "Unknown" };
    const char* const kModeDescriptions[] = { "Clean up the city streets of scum and thugs.",
                                              "Heist the Dezu Vudo Bank and escape.", "Gang Warfare on a large scale.",
                                              "Unknown Server Name", "Unknown." };
    // Each mode has up to five lines, and null entries are skipped when the text is built. Row 4
    // serves any mode out of range.
    const char* const kInstructions[][5] = {
        { "* Kill all members of the biker gang in the city.", "* Avoid Police officers througout the city.",
          "* Purchase new weapons and vehicles from your vigilante hideout.", "* Search dead bikers for cash.", nullptr },
        { "* Start inside the Dezu Vudo Bank with your crew of gangsters.",
          "* You need to reach the Getaway Van before it leaves.", "* Fight your way through any SWAT/Police.", nullptr,
          nullptr },
        { "* Fight for control over territory in the city.",
          "* Prevent other gangs from expanding while growing your own gang.",
          "* Gain a majority of 'Influence' over the city to win.",
          "* Your gang's money and territory determines its 'Influence'.", "* Rob civilians for cash." },
        { "* NOTE: This is a PRE-ALPHA version of the game.", "* The quality of the servers and netcode will improve.",
          "* Kill other online players & bad-guys for cash.", "* Gang/Team alliances coming soon.",
          "* This is a sandbox gameplay mode, and will improve/change." },
        { "Unknown.", nullptr, nullptr, nullptr, nullptr },
    };

    // Any mode outside 0..3 maps to row 4, the "Unknown" entry.
    int ModeRow(int mode) { return mode >= 0 && mode <= kModeOpenCity ? mode : 4; }

    // The screen's measures: W, H, the scale k and the panel's corner.
    struct Layout
    {
        int   W, H;
        float k, l, m;
    };

    Layout ComputeLayout()
    {
        const DisplayMode& mode = GetCurrentDisplayMode();
        // The scale is the screen width over 1920, so k = 1 at 1920 wide. It doubles when
        // gv_use_oculus_vr_dk2 is at least 1.
        Layout layout = { mode.width, mode.height, static_cast<float>(mode.width) / 1920.0f, 0.0f, 0.0f };
        if (gv_use_oculus_vr_dk2 >= 1.0f)
            layout.k *= 2.0f;
        // The integer divisions happen first. At 1920 x 1080 this gives l = 960 - 640 = 320 and m
        // = 540 - 360 = 180, so a panel W/1.5 by H/1.5 placed at (l, m) is centred.
        layout.l = static_cast<float>(layout.W / 2 - layout.W / 3);
        layout.m = static_cast<float>(layout.H / 2 - layout.H / 3);
        return layout;
    }

    IDirect3DTexture9* Picture(const char* file)
    {
        const int slot = FindGUIPictureSlot(file);
        // An unknown file gives a null texture rather than an index out of range.
        return slot >= 0 ? g_Engine.m_GUI.textures[slot] : nullptr;
    }

    void DrawPicture(IDirect3DTexture9* texture, const RECT* source, float x, float y, float sx, float sy,
                     D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(sx, sy);
        const D3DXVECTOR2 position(x, y);
        g_Engine.DrawSprite(&scale, texture, source, nullptr, 0.0f, &position, colour);
    }

    void DrawBox(float x, float y, float width, float height, D3DCOLOR colour)
    {
        DrawPicture(g_pReferenceTexture, nullptr, x, y, width, height, colour);
    }

    void DrawEdges(float x, float y, float width, float height, D3DCOLOR colour)
    {
        // The four 1-pixel strips lie inside the rectangle, along its top, bottom, left and right
        // edges.
        DrawBox(x, y, width, 1.0f, colour);
        DrawBox(x, y + height - 1.0f, width, 1.0f, colour);
        DrawBox(x, y, 1.0f, height, colour);
        DrawBox(x + width - 1.0f, y, 1.0f, height, colour);
    }

    void Measure(CD3DFont* font, const char* text, int* width, int* height)
    {
        *width = *height = 0;
        if (font)
            font->GetTextExtent(text, width, height);
    }

    void DrawTextAt(CD3DFont* font, float x, float y, D3DCOLOR colour, const char* text)
    {
        if (font)
            font->DrawText(x, y, colour, text);
    }

    void DrawCentred(CD3DFont* font, float centreX, float y, D3DCOLOR colour, const char* text)
    {
        int tw = 0, th = 0;
        Measure(font, text, &tw, &th);
        // Half the width is taken in integers, so an odd width shifts the text half a pixel right.
        DrawTextAt(font, centreX - static_cast<float>(tw / 2), y, colour, text);
    }
}

// ---------------------------------------------------------------- texts

const char* SetupModeTitle(int mode) { return kModeTitles[ModeRow(mode)]; }

const char* SetupModeDescription(int mode)
{
    // In Open City the server name, when the service gives one, replaces the fixed description.
    if (mode == kModeOpenCity && g_NextGameServices.m_pfnServerName)
        if (const char* name = g_NextGameServices.m_pfnServerName())
            return name;
    return kModeDescriptions[ModeRow(mode)];
}

void SetupModeInstructions(int mode, char* out, size_t size)
{
    // With size 0 nothing is written, not even the terminator.
    if (size == 0)
        return;
    out[0] = '\0';
    for (const char* line : kInstructions[ModeRow(mode)])
        if (line)
        {
            // Each line after the first is preceded by a newline. snprintf cuts the text off at
            // size - 1 characters.
            const size_t used = strlen(out);
            snprintf(out + used, size - used, "%s%s", used ? "\n" : "", line);
        }
}

void FormatCountdown(double remainingMs, char* out, size_t size)
{
    // The seconds are truncated. For example, 4500 ms shows "4 Seconds", while anything below 1000
    // ms or any negative remainder shows "STARTING NEXT GAME".
    const int seconds = remainingMs > 0.0 ? static_cast<int>(remainingMs / 1000.0) : 0;
    if (seconds > 0)
        snprintf(out, size, "%d Seconds Until Next Game!", seconds);
    else
        snprintf(out, size, "STARTING NEXT GAME");
}

void FormatSetupClock(int hour, int minute, char* out, size_t size)
{
    // The hour is wrapped into 0..23, so -1 becomes 23 and shows as "11:MM PM". 0 shows as 12 AM
    // and 12 as 12 PM; negative minutes show as 00.
    const int h = ((hour % 24) + 24) % 24;
    const int shown = h % 12 == 0 ? 12 : h % 12;
    snprintf(out, size, "%d:%02d %s", shown, minute < 0 ? 0 : minute % 60, h < 12 ? "AM" : "PM");
}

int SetupCharacterModel(int index)
{
    // An index out of range is clamped to the first or last model.
    return kCharacterModels[index < 0 ? 0 : (index >= kSetupCharacterModels ? kSetupCharacterModels - 1 : index)];
}

int StepSpinner(int value, bool up, int count)
{
    if (count < 1)
        return 0;
    const int next = value + (up ? 1 : -1);
    // The value wraps at both ends: with count 24, stepping up from 23 gives 0 and stepping down
    // from 0 gives 23.
    return next >= count ? 0 : (next < 0 ? count - 1 : next);
}

// ---------------------------------------------------------------- round over

namespace
{
    void RenderRoundOver(int pass, const Layout& s)
    {
        CGUI& gui = g_Engine.m_GUI;
        // The 900k square is centred on the screen. At 1920 x 1080 with k = 1 it spans 510..1410
        // by 90..990.
        const float L = static_cast<float>(s.W / 2) - 450.0f * s.k;
        const float T = static_cast<float>(s.H / 2) - 450.0f * s.k;
        // Pass 0 draws the backdrop and the panel's pictures; pass 1 then draws the texts over
        // them.
        if (pass == 0)
        {
            DrawBox(L, T, 900.0f * s.k, 900.0f * s.k, 0xC8191919);
            g_NextGameServices.m_pfnRenderRoundInfoPanel(0, L + 25.0f * s.k, T + 50.0f * s.k, 850.0f * s.k, 800.0f * s.k);
            return;
        }
        const char* outcome = g_NextGameServices.m_pfnOutcomeText();
        int tw = 0, th = 0;
        Measure(gui.impactFont, outcome, &tw, &th);
        const float outcomeY = static_cast<float>(s.H / 2 + 1) - 420.0f * s.k - static_cast<float>(th / 2);
        DrawCentred(gui.impactFont, static_cast<float>(s.W / 2), outcomeY, 0xFF000000, outcome);
        // The black copy drawn first, one pixel lower, shadows the grey text.
        DrawCentred(gui.impactFont, static_cast<float>(s.W / 2), outcomeY - 1.0f, 0xFFC8C8C8, outcome);
        g_NextGameServices.m_pfnRenderRoundInfoPanel(1, L + 50.0f * s.k, T + 50.0f * s.k, 800.0f * s.k, 800.0f * s.k);
        char countdown[64];
        // The remaining time is the countdown length minus the time elapsed since the round ended.
        FormatCountdown(kNextGameCountdownMs - (GetTimerTime() - g_NextGameServices.m_pfnRoundEndTime()), countdown,
                        sizeof(countdown));
        Measure(gui.impactFont, countdown, &tw, &th);
        const float x = static_cast<float>(s.W / 2 - tw / 2);
        const float y = static_cast<float>(s.H / 2) + 420.0f * s.k - static_cast<float>(th / 2);
        DrawTextAt(gui.impactFont, x + 1.0f, y + 1.0f, 0xFF000000, countdown);
        DrawTextAt(gui.impactFont, x, y, 0xFFC8C8C8, countdown);
    }
}

// ---------------------------------------------------------------- setup screen

namespace
{
    struct SetupInput
    {
        POINT cursor;
        bool  click;   // the left button or the pad's A, held in this frame
    };

    // The spinner's top-left corner from its centre.
    void SpinnerCorner(const Layout& s, float centreY, float* left, float* top)
    {
        *left = s.l + 1015.0f * s.k - 128.0f * s.k;
        *top = s.m + centreY * s.k - 32.0f * s.k;
    }

    // Draws a spinner and answers +1 for its upper arrow, -1 for its lower
    // one when a click on it is taken (the shared stamp older than `guardMs`),
    // else 0.
    int Spinner(const Layout& s, float centreY, const SetupInput& in, double guardMs)
    {
        float left = 0.0f, top = 0.0f;
        SpinnerCorner(s, centreY, &left, &top);
        // The picture is drawn every frame, whether or not a click came in.
        DrawPicture(Picture("selectionSpinner.tga"), nullptr, left, top, s.k, s.k, 0xFFFFFFFF);
        if (!in.click)
            return 0;
        const float cx = static_cast<float>(in.cursor.x), cy = static_cast<float>(in.cursor.y);
        // Both arrows lie in a 26k-wide column at left + 224k: the upper one spans top + 5k..23k
        // and the lower one top + 23k..41k.
        const float arrowLeft = left + 224.0f * s.k;
        int step = 0;
        if (IsPointInRect(cx, cy, arrowLeft, top + 5.0f * s.k, 26.0f * s.k, 18.0f * s.k))
            step = 1;
        else if (IsPointInRect(cx, cy, arrowLeft, top + 23.0f * s.k, 26.0f * s.k, 18.0f * s.k))
            step = -1;
        const double now = GetTimerTime();
        // A click is held over several frames, so repeats are taken only after guardMs since the
        // last accepted step; holding the button therefore steps at the guard's rate. Misses never
        // update the stamp.
        if (step == 0 || now - g_dSetupSpinnerMs <= guardMs)
            return 0;
        g_dSetupSpinnerMs = now;
        g_Engine.m_XAudio.PlayCue("Menu_Slider");
        return step;
    }

    void DrawPanel(const Layout& s, int mode)
    {
        const float width = static_cast<float>(s.W) / 1.5f, height = static_cast<float>(s.H) / 1.5f;
        DrawBox(s.l, s.m, width, height, 0xC8000000);
        DrawEdges(s.l, s.m, width, height, 0xFF808080);
        static const char* const kPreviews[] = { "preview_Vigilante.tga", "preview_BankHeist.tga", "preview_GangWar.tga",
                                                 "preview_OnlineOpenCity.tga" };
        // A mode outside 0..3 gets no preview picture, but the frame is still drawn.
        if (mode >= 0 && mode <= kModeOpenCity)
            DrawPicture(Picture(kPreviews[mode]), nullptr, s.l + 10.0f * s.k, s.m + 10.0f * s.k, 1.3671875f * s.k,
                        1.3671875f * s.k, 0xFFFFFFFF);
        DrawEdges(s.l + 10.0f * s.k, s.m + 10.0f * s.k, 700.0f * s.k, 350.0f * s.k, 0xFF808080);
        DrawBox(s.l + 739.0f * s.k, s.m + 4.0f, 1.0f, height - 12.0f, 0xC8B4B4B4);
        CGUI& gui = g_Engine.m_GUI;
        int tw = 0, th = 0;
        Measure(gui.hudFont, SetupModeTitle(mode), &tw, &th);
        // In this first pass the dark boxes are placed where RenderSetupTexts later centres the
        // title and description, padded by 6 and 5 pixels. The two places must move together.
        DrawBox(s.l + 357.0f * s.k - static_cast<float>(tw / 2) - 6.0f, s.m + 380.0f * s.k - 6.0f,
                static_cast<float>(tw + 12), static_cast<float>(th + 12), 0xE1000000);
        Measure(gui.labelFont, SetupModeDescription(mode), &tw, &th);
        DrawBox(s.l + 357.0f * s.k - static_cast<float>(tw / 2) - 5.0f, s.m + 500.0f * s.k - 5.0f,
                static_cast<float>(tw + 10), static_cast<float>(th + 10), 0xE1000000);
    }

    // The Play button; true when it is pressed (a click on it, START or Enter).
    bool PlayButton(const Layout& s, const SetupInput& in)
    {
        const float left = s.l + 1015.0f * s.k - 128.0f * s.k;
        const float top = s.m + 391.0f * s.k - 64.0f * s.k;
        const uint8_t wasHovered = g_bPlayHover;
        g_bPlayHover = IsPointInRect(static_cast<float>(in.cursor.x), static_cast<float>(in.cursor.y), left, top,
                                     256.0f * s.k, 128.0f * s.k) ? 1 : 0;
        // The cue plays only on the frame the cursor enters the button, not while it stays there.
        if (g_bPlayHover && !wasHovered)
            g_Engine.m_XAudio.PlayCue("Menu_Slider");
        // The hovered look is the lower 128 rows of the 256 x 256 picture.
        const RECT half = g_bPlayHover ? RECT{ 0, 128, 256, 256 } : RECT{ 0, 0, 256, 128 };
        DrawPicture(Picture("WelcomeMenu_Play.tga"), &half, left, top, s.k, s.k, 0xFFFFFFFF);
        // START and Enter press Play wherever the cursor is.
        return (in.click && g_bPlayHover) || g_NextGameServices.m_pfnIsPadButtonDown(kPadStart) ||
               g_NextGameServices.m_pfnIsEnterDown();
    }

    void WeatherAndTime(const Layout& s, const SetupInput& in)
    {
        if (const int step = Spinner(s, 100.0f, in, kWeatherSpinnerGuardMs))
        {
            g_iSetupWeather = StepSpinner(g_iSetupWeather, step > 0, kSetupWeatherTypes);
            g_NextGameServices.m_pfnSetWeather(g_iSetupWeather);
        }
        if (const int step = Spinner(s, 250.0f, in, kSpinnerGuardMs))
        {
            int hour = 0, minute = 0;
            g_NextGameServices.m_pfnGetClock(&hour, &minute);
            // Only the hour is stepped, wrapping through 0..23, and it is handed back to the clock
            // service.
            g_NextGameServices.m_pfnSetClockByHand(StepSpinner(hour, step > 0, 24));
        }
    }

    void CharacterChoice(const Layout& s, const SetupInput& in)
    {
        if (const int step = Spinner(s, 250.0f, in, kSpinnerGuardMs))
            g_iSetupModelIndex = StepSpinner(g_iSetupModelIndex, step > 0, kSetupCharacterModels);
        g_iSetupCharacterModel = SetupCharacterModel(g_iSetupModelIndex);
        float left = 0.0f, top = 0.0f;
        SpinnerCorner(s, 250.0f, &left, &top);
        // The heads are stacked in 32-pixel rows from type 139. Model 159, for example, picks rows
        // 640..672.
        const int row = g_iSetupCharacterModel - kFirstHeadType;
        const RECT head = { 0, row * kHeadCell, kHeadCell, (row + 1) * kHeadCell };
        DrawPicture(Picture("CharacterHeads.tga"), &head, left + 96.0f * s.k, top - 92.0f * s.k, 2.0f * s.k, 2.0f * s.k,
                    0xFFFFFFFF);
    }

    void GangButtons(const Layout& s, const SetupInput& in)
    {
        static const char* const kGangPictures[kGangButtons] = { "gangSelect_Black.tga", "gangSelect_Italian.tga",
                                                                 "gangSelect_Latino.tga" };
        for (int gang = 0; gang < kGangButtons; ++gang)
        {
            // The buttons sit 150k apart from l + 800k, so gang 2 starts at l + 1100k.
            const float left = s.l + (800.0f + 150.0f * static_cast<float>(gang)) * s.k;
            const float top = s.m + 550.0f * s.k;
            const bool over = IsPointInRect(static_cast<float>(in.cursor.x), static_cast<float>(in.cursor.y), left, top,
                                            128.0f * s.k, 128.0f * s.k);
            DrawPicture(Picture(kGangPictures[gang]), nullptr, left, top, s.k, s.k, over ? 0xFFFFFFFF : 0xFF808080);
            // A click on a hovered button selects that gang, and the choice persists across
            // frames.
            if (over && in.click)
                g_iChosenTeam = gang;
        }
        // The coloured bar under the chosen button sits at 682k, just below the 128k buttons that
        // start at 550k.
        if (g_iChosenTeam >= 0 && g_iChosenTeam < kGangButtons)
            DrawBox(s.l + (800.0f + 150.0f * static_cast<float>(g_iChosenTeam)) * s.k, s.m + 682.0f * s.k, 128.0f * s.k,
                    5.0f * s.k, kGangColours[g_iChosenTeam]);
    }

    void RenderSetupPictures(const Layout& s, int mode)
    {
        g_NextGameServices.m_pfnResetDefaultView();
        if (IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice)
        {
            // Source-alpha blending is set so the pictures' transparent parts show what lies
            // behind them.
            device->SetRenderState(D3DRS_ALPHAREF, 0);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
        g_Engine.m_bCursorVisible = true;
        SetupInput in = {};
        g_GUIFrameServices.m_pfnGetCursor(&in.cursor);
        // The input is read once, so every widget in this frame sees the same cursor and click.
        in.click = g_GUIFrameServices.m_pfnIsLeftButtonHeld() || g_NextGameServices.m_pfnIsPadButtonDown(kPadA);
        DrawPanel(s, mode);
        // Play is checked before the other widgets, but the game starts only after all of them
        // have drawn and applied their changes this frame.
        const bool play = PlayButton(s, in);
        // Open City replaces weather and time with the character choice; Gang War adds the gang
        // buttons.
        if (mode != kModeOpenCity)
            WeatherAndTime(s, in);
        else
            CharacterChoice(s, in);
        if (mode == kModeGangWar)
            GangButtons(s, in);
        if (play)
            StartGame();
    }

    // A spinner's caption over it and its value inside it.
    void SpinnerTexts(const Layout& s, float centreY, const char* caption, const char* value)
    {
        CGUI& gui = g_Engine.m_GUI;
        float left = 0.0f, top = 0.0f;
        SpinnerCorner(s, centreY, &left, &top);
        int tw = 0, th = 0;
        Measure(gui.labelFont, caption, &tw, &th);
        // The caption sits one text height above the spinner, and the value sits 10k inside its
        // top.
        DrawCentred(gui.labelFont, s.l + 1015.0f * s.k, top - static_cast<float>(th), 0xFFDCDCDC, caption);
        DrawCentred(gui.labelFont, s.l + 1015.0f * s.k, top + 10.0f * s.k, 0xFFFFFFFF, value);
    }

    void RenderSetupTexts(const Layout& s, int mode)
    {
        CGUI& gui = g_Engine.m_GUI;
        // These positions match the boxes DrawPanel drew in pass 0.
        DrawCentred(gui.hudFont, s.l + 357.0f * s.k, s.m + 380.0f * s.k, 0xFFFFFFFF, SetupModeTitle(mode));
        DrawCentred(gui.labelFont, s.l + 357.0f * s.k, s.m + 500.0f * s.k, 0xFFC8C8C8, SetupModeDescription(mode));
        char instructions[512];
        SetupModeInstructions(mode, instructions, sizeof(instructions));
        DrawTextAt(gui.labelFont, s.l + 50.0f * s.k, s.m + 550.0f * s.k, 0xFFC8C820, instructions);
        if (mode == kModeOpenCity)
        {
            const char* name = g_NextGameServices.m_pfnEntityName(g_iSetupCharacterModel);
            SpinnerTexts(s, 250.0f, "Select Character Model", name ? name : "");
            return;
        }
        const char* weather = g_NextGameServices.m_pfnWeatherName(g_iSetupWeather);
        SpinnerTexts(s, 100.0f, "Weather Condition", weather ? weather : "");
        int hour = 0, minute = 0;
        g_NextGameServices.m_pfnGetClock(&hour, &minute);
        char clock[32];
        FormatSetupClock(hour, minute, clock, sizeof(clock));
        SpinnerTexts(s, 250.0f, "Starting Time Of Day", clock);
    }
}

void RenderNextGameScreen(int pass)
{
    const Layout s = ComputeLayout();
    // Once the round has ended, the round-over panel is drawn instead of the setup screen, and the
    // chosen team is left as it is.
    if (g_NextGameServices.m_pfnIsRoundEnded())
    {
        RenderRoundOver(pass, s);
        return;
    }
    if (g_iChosenTeam == -1)
        g_iChosenTeam = 0;
    const int mode = g_NextGameServices.m_pfnGameMode();
    if (pass == 0)
        RenderSetupPictures(s, mode);
    else
        RenderSetupTexts(s, mode);
}

// ---------------------------------------------------------------- the start

void StartGame()
{
    // The round is entered with the chosen team, and the join request is sent last, after the Gang
    // War camera has been placed.
    g_NextGameServices.m_pfnEnterRound(g_iChosenTeam);
    const char* const kDashes = "----------------------------------------";
    g_Console.Printf("%s", kDashes);
    g_Console.Printf("STARTING GAME");
    g_Console.Printf("%s", kDashes);
    g_Console.Printf("Current Map: Map Name Here");
    g_Console.Printf("Current Scenario: Scenario Here");
    g_Console.Printf("Team selected ( %d ) ( Spectating %d )...starting game...", g_iChosenTeam, 0);
    g_Engine.m_XAudio.PlayCue("Menu_Button_Click");
    g_Engine.m_XAudio.PlayCue("Enter_RTS");
    if (g_NextGameServices.m_pfnGameMode() == kModeGangWar)
        g_NextGameServices.m_pfnPlaceCameraAtGangBase(g_iChosenTeam);
    g_NextGameServices.m_pfnRequestJoin(g_iSetupCharacterModel);
}
