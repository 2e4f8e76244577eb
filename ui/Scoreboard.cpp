// The time-of-day clock, the scoreboard with its round panel, and the arena
// counters.
#include "ui/Scoreboard.h"

#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/GameHUDServices.h"
#include "ui/HUDDrawing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

uint8_t g_bShowScoreboard = 0;

namespace
{
    // The panel is centred on the screen, so its left edge is W / 2 - 480 and its top is H / 2 -
    // 270. Each row is 36 px tall, which holds a 32 px avatar.
    const float kPanelWidth = 960.0f;
    const float kPanelHeight = 540.0f;
    const float kRowHeight = 36.0f;
    const float kAvatarSide = 32.0f;
    const float kRoundPanelWidth = 860.0f;
    const float kRoundPanelHeight = 440.0f;
    const D3DCOLOR kPanelColour = 0xB9191919;
    const D3DCOLOR kBorderColour = 0xC8808080;
    const D3DCOLOR kWhite = 0xFFFFFFFF;
    const D3DCOLOR kGreen = 0xFF00FF00;
    const D3DCOLOR kYellow = 0xFFFFFF00;
    const D3DCOLOR kRed = 0xFFFF0000;

    CGUI& Gui() { return g_Engine.m_GUI; }

    // An avatar and its size; the default avatar (32 x 32) when the player
    // has none or it has no size.
    IDirect3DTexture9* AvatarOrDefault(IDirect3DTexture9* avatar, D3DXVECTOR2* size)
    {
        // The default's size is written back so that the caller's scale, side / size, draws it at
        // 1.0.
        if (avatar && size->x > 0.0f && size->y > 0.0f)
            return avatar;
        *size = D3DXVECTOR2(kAvatarSide, kAvatarSide);
        return Gui().textures[kGUITextureDefaultAvatar];
    }

    void DrawClock(uint8_t pass, const HUDScreen& screen)
    {
        int32_t hour = 0, minute = 0;
        // Starts far in the past, so if the service leaves it unchanged the clock counts as long
        // expired and is not drawn.
        double changed = -1.0e12;
        g_GameHUDServices.m_pfnGetClock(&hour, &minute, &changed);
        // Example: a change at 10000 ms is shown up to 11499 ms and hidden from 11500 ms on.
        if (GetTimerTime() - changed >= kClockShownMs)
            return;
        char text[64];
        FormatClockText(hour, minute, text, sizeof(text));
        int tw = 0, th = 0;
        HUDMeasure(Gui().impactFont, text, &tw, &th);
        // The text is centred on the screen. Pass 1 writes a black copy 1 px down and right as a
        // shadow; pass 0 stretches the background by the text's size plus margins.
        const float x = static_cast<float>(screen.W / 2) - static_cast<float>(tw) / 2.0f;
        if (pass == 1)
        {
            HUDText(Gui().impactFont, x + 1.0f, 11.0f, 0xFF000000, text);
            HUDText(Gui().impactFont, x, 10.0f, kWhite, text);
            return;
        }
        HUDPicture(HUDGUIPicture("TimeOfDayBackground.tga"), x - 15.0f, -15.0f,
                   (static_cast<float>(tw) + 30.0f) / 128.0f, (static_cast<float>(th) + 22.5f) / 110.0f, 0xAF191919);
    }

    void DrawColumnHead(float centre, float y, const char* text)
    {
        int tw = 0, th = 0;
        HUDMeasure(Gui().titleFont, text, &tw, &th);
        HUDText(Gui().titleFont, centre - static_cast<float>(tw) / 2.0f, y, 0xF0DCDCDC, text);
    }

    void DrawCentredValue(float centre, float y, D3DCOLOR colour, int value)
    {
        char text[16];
        snprintf(text, sizeof(text), "%d", value);
        int tw = 0, th = 0;
        HUDMeasure(Gui().messageFont, text, &tw, &th);
        HUDText(Gui().messageFont, centre - static_cast<float>(tw) / 2.0f, y, colour, text);
    }

    void DrawRowTexts(const ScoreboardRow& row, float L, float cursor, const HUDScreen& screen)
    {
        CD3DFont* font = Gui().messageFont;
        if (row.spectator)
        {
            int tw = 0, th = 0;
            HUDMeasure(font, "SPECTATING", &tw, &th);
            HUDText(font, static_cast<float>(screen.W / 2) - static_cast<float>(tw) / 2.0f, cursor + 4.0f, kWhite,
                    "SPECTATING");
            return;
        }
        int tw = 0, h = 0;
        HUDMeasure(font, row.name, &tw, &h);
        // Centres the text vertically in the 36 px row. The value columns use the same centres as
        // the column heads in DrawScoreboardTexts, and the name starts at L + 38, to the right of
        // the avatar drawn at L + 2.
        const float y = cursor + 18.0f - static_cast<float>(h) / 2.0f;
        HUDText(font, L + 38.0f, y, kWhite, row.name);
        DrawCentredValue(L + 316.0f, y, kWhite, row.kills);
        DrawCentredValue(L + 412.0f, y, kWhite, row.deaths);
        DrawCentredValue(L + 542.0f, y, kWhite, row.xp);
        DrawCentredValue(L + 678.0f, y, PingColour(row.ping), row.ping);
        DrawCentredValue(L + 758.0f, y, FpsColour(row.fps), row.fps);
    }

    void DrawScoreboardPictures(float L, float T, int tw, int th, bool connected, const HUDScreen& screen)
    {
        const int W = screen.W, H = screen.H;
        // The title's backing sits just above the panel, 2 px wider on each side than the title
        // the text pass writes there.
        HUDBox(static_cast<float>(W / 2) - static_cast<float>(tw) / 2.0f - 2.0f, T - static_cast<float>(th) - 4.0f,
               static_cast<float>(tw) + 4.0f, static_cast<float>(th) + 4.0f, kPanelColour);
        HUDBox(L, T, kPanelWidth, kPanelHeight, kPanelColour);
        HUDBox(L, T, kPanelWidth, 1.0f, kBorderColour);
        // The bottom and right borders are placed from the screen centre, which puts them at T +
        // 540 and L + 960.
        HUDBox(L, static_cast<float>(H / 2) + 270.0f, kPanelWidth, 1.0f, kBorderColour);
        HUDBox(L, T, 1.0f, kPanelHeight, kBorderColour);
        HUDBox(static_cast<float>(W / 2) + 480.0f, T, 1.0f, kPanelHeight + 1.0f, kBorderColour);
        // Rows start 18 px below the top, the same offset the text pass reaches with T + 2 plus
        // its 16 px heading.
        float cursor = T + 2.0f + 16.0f;
        HUDBox(L + 4.0f, cursor - 2.0f, 952.0f, 1.0f, 0xFFC8C8C8);
        if (!connected)
        {
            RenderRoundInfoPanel(0, L + 50.0f, T + 50.0f, kRoundPanelWidth, kRoundPanelHeight);
            return;
        }
        int32_t slots[kScoreboardSlots];
        ScoreboardRow rows[kScoreboardSlots];
        // Each pass collects and sorts the table on its own by the same rule, so avatar i here
        // lines up with row i of the text pass when the table has not changed in between.
        const int count = CollectScoreboardRows(slots, rows, kScoreboardSlots);
        for (int i = 0; i < count; ++i)
        {
            D3DXVECTOR2 size(0.0f, 0.0f);
            IDirect3DTexture9* avatar = AvatarOrDefault(g_GameHUDServices.m_pfnPlayerAvatar(slots[i], &size), &size);
            // Scales any avatar to 32 x 32 pixels: a 64 x 64 avatar is drawn at 0.5.
            HUDPicture(avatar, L + 2.0f, cursor + 1.0f, kAvatarSide / size.x, kAvatarSide / size.y, kWhite);
            cursor += kRowHeight;
            HUDBox(L + 4.0f, cursor - 1.0f, 952.0f, 1.0f, kBorderColour);
        }
    }

    void DrawScoreboardTexts(float L, float T, const char* title, int tw, int th, bool connected,
                             const HUDScreen& screen)
    {
        float cursor = T + 2.0f;
        if (connected)
        {
            HUDText(Gui().titleFont, L + 113.0f, cursor, 0xF0DCDCDC, "Username");
            DrawColumnHead(L + 316.0f, cursor, "Kills");
            DrawColumnHead(L + 412.0f, cursor, "Deaths");
            DrawColumnHead(L + 542.0f, cursor, "XP/Experience");
            DrawColumnHead(L + 678.0f, cursor, "Ping");
            DrawColumnHead(L + 758.0f, cursor, "FPS");
            cursor += 16.0f;
            int32_t slots[kScoreboardSlots];
            ScoreboardRow rows[kScoreboardSlots];
            const int count = CollectScoreboardRows(slots, rows, kScoreboardSlots);
            for (int i = 0; i < count; ++i, cursor += kRowHeight)
                DrawRowTexts(rows[i], L, cursor, screen);
        }
        else
            RenderRoundInfoPanel(1, L + 50.0f, T + 50.0f, kRoundPanelWidth, kRoundPanelHeight);
        // The title is written both online and offline, centred above the panel over the backing
        // from pass 0, with a black shadow 1 px lower and to the right.
        const float x = static_cast<float>(screen.W / 2) - static_cast<float>(tw) / 2.0f;
        HUDText(Gui().hudFont, x + 1.0f, T - static_cast<float>(th) - 1.0f, 0xFF000000, title);
        HUDText(Gui().hudFont, x, T - static_cast<float>(th) - 2.0f, 0xDCFFFFFF, title);
    }

    void DrawScoreboard(uint8_t pass, const HUDScreen& screen)
    {
        const float L = static_cast<float>(screen.W / 2) - 480.0f;
        const float T = static_cast<float>(screen.H / 2) - 270.0f;
        const bool connected = g_GameHUDServices.m_pfnIsConnected();
        char title[96];
        if (connected)
        {
            const char* server = g_GameHUDServices.m_pfnServerName();
            // %.63s keeps the name within the buffer: 10 + 63 + 1 characters plus the terminator
            // use 75 of the 96 bytes. A null name shows as empty quotes.
            snprintf(title, sizeof(title), "Online - '%.63s'", server ? server : "");
        }
        else
            snprintf(title, sizeof(title), "Offline Practice");
        int tw = 0, th = 0;
        HUDMeasure(Gui().hudFont, title, &tw, &th);
        if (pass == 0)
            DrawScoreboardPictures(L, T, tw, th, connected, screen);
        else
            DrawScoreboardTexts(L, T, title, tw, th, connected, screen);
    }

    void DrawTeamPoints(const HUDScreen& screen)
    {
        // Sizes scale with the screen height against 1080: at H = 720, v is about 0.667 and the
        // numbers' bottoms sit at about 537. Team 0's number starts at W - 274 v; team 1's number
        // ends 15 v from the right edge.
        const float v = static_cast<float>(screen.H) / 1080.0f;
        const float bottom = static_cast<float>(screen.H) - 274.0f * v;
        const D3DCOLOR colours[2] = { 0xFF78B3D3, 0xFFE2D699 };
        for (int team = 0; team < 2; ++team)
        {
            char text[16];
            snprintf(text, sizeof(text), "%d", g_GameHUDServices.m_pfnTeamPoints(team));
            int tw = 0, th = 0;
            HUDMeasure(Gui().hudFont, text, &tw, &th);
            const float x = team == 0 ? static_cast<float>(screen.W) - 274.0f * v
                                      : static_cast<float>(screen.W) - 15.0f * v - static_cast<float>(tw);
            HUDShadowedText(Gui().hudFont, x, bottom - static_cast<float>(th), 0xC8000000, colours[team], text);
        }
    }
}

void FormatClockText(int hour, int minute, char* out, size_t size)
{
    // Example: hour 13, minute 7 is PM, 13 % 12 = 1, giving "Time is 1:07 PM". Hour 0 gives 0 % 12
    // = 0, which is shown as 12 AM. Minutes under ten get their leading zero by hand.
    const bool pm = hour >= 12 && hour < 24;
    int shown = hour % 12;
    if (shown == 0)
        shown = 12;
    const char* suffix = pm ? "PM" : "AM";
    if (minute < 10)
        snprintf(out, size, "Time is %d:0%d %s", shown, minute, suffix);
    else
        snprintf(out, size, "Time is %d:%d %s", shown, minute, suffix);
}

void FormatRoundLength(int seconds, char* out, size_t size)
{
    // Examples: 45 gives "45 Seconds", 60 gives "1 Minute", 90 gives "1 Minute & 30 Seconds", 120
    // gives "2 Minutes", and 125 gives "2 Minutes & 5 Seconds".
    if (seconds < 60)
        snprintf(out, size, "Round Length: %d Seconds", seconds);
    else if (seconds == 60)
        snprintf(out, size, "Round Length: %d Minute", 1);
    else if (seconds < 120)
        snprintf(out, size, "Round Length: %d Minute & %d Seconds", seconds / 60, seconds % 60);
    else if (seconds % 60 == 0)
        snprintf(out, size, "Round Length: %d Minutes", seconds / 60);
    else
        snprintf(out, size, "Round Length: %d Minutes & %d Seconds", seconds / 60, seconds % 60);
}

D3DCOLOR PingColour(int pingMs)
{
    return pingMs < 100 ? kGreen : (pingMs < 250 ? kYellow : kRed);
}

D3DCOLOR FpsColour(int fps)
{
    return fps > 45 ? kGreen : (fps >= 30 ? kYellow : kRed);
}

int CompareScoreboardRows(const ScoreboardRow& a, const ScoreboardRow& b)
{
    // The spectator flags are compared as booleans, so any non-zero value counts as spectating.
    if ((a.spectator != 0) != (b.spectator != 0))
        return a.spectator ? 1 : -1;
    if (a.xp != b.xp)
        return a.xp > b.xp ? -1 : 1;
    return 0;
}

int CollectScoreboardRows(int32_t* slots, ScoreboardRow* rows, int capacity)
{
    int count = 0;
    // Slots are scanned in ascending order until capacity is reached; a row the service fails to
    // give, or marks absent, is skipped. slots and rows must each hold capacity entries, and count
    // never exceeds kScoreboardSlots, the size of the local arrays.
    for (int32_t slot = 0; slot < kScoreboardSlots && count < capacity; ++slot)
    {
        ScoreboardRow row = {};
        if (!g_GameHUDServices.m_pfnGetPlayerRow(slot, &row) || !row.present)
            continue;
        // Terminates the name even if the service filled every byte.
        row.name[kHUDNameLength - 1] = '\0';
        slots[count] = slot;
        rows[count] = row;
        ++count;
    }
    int order[kScoreboardSlots];
    for (int i = 0; i < count; ++i)
        order[i] = i;
    // Sorting indices keeps each slot paired with its row. The stable sort leaves rows of equal
    // rank in slot order.
    std::stable_sort(order, order + count,
                     [&](int a, int b) { return CompareScoreboardRows(rows[a], rows[b]) < 0; });
    int32_t sortedSlots[kScoreboardSlots];
    ScoreboardRow sortedRows[kScoreboardSlots];
    for (int i = 0; i < count; ++i)
    {
        sortedSlots[i] = slots[order[i]];
        sortedRows[i] = rows[order[i]];
    }
    // The sorted copies are written back over the first count entries; any entries after them are
    // left as they were.
    std::copy(sortedSlots, sortedSlots + count, slots);
    std::copy(sortedRows, sortedRows + count, rows);
    return count;
}

void RenderScoreboard(uint8_t pass, uint8_t scoreboardOnly)
{
    const HUDScreen screen = GetHUDScreen();
    // The clock is drawn before any check, so it shows indoors, on arenas and with scoreboardOnly
    // set.
    DrawClock(pass, screen);
    if (g_GameHUDServices.m_pfnIsIndoorLevel())
        return;
    if (g_bShowScoreboard)
        DrawScoreboard(pass, screen);
    if (scoreboardOnly)
        return;
    // The team counters are text only, so pass 0 stops here. They are also hidden while the
    // controlled unit is dead.
    if (pass == 0 || g_GameHUDServices.m_pfnIsControlledUnitDead())
        return;
    if (g_GameHUDServices.m_pfnIsArenaLevel())
        DrawTeamPoints(screen);
}

void RenderRoundInfoPanel(int pass, float x, float y, float width, float height)
{
    CD3DFont* font = Gui().impactFont;
    const char* name = g_GameHUDServices.m_pfnLocalName();
    char title[kHUDNameLength];
    snprintf(title, sizeof(title), "%s", name ? name : "");
    int tw = 0, th = 0;
    HUDMeasure(font, title, &tw, &th);
    // The name is written in both passes, centred 24 px right of the box centre to leave room for
    // the avatar on its left. Both coordinates are cut to whole pixels.
    HUDText(font, static_cast<float>(static_cast<int>(x + width / 2.0f + 24.0f - static_cast<float>(tw) / 2.0f)),
            static_cast<float>(static_cast<int>(y + 15.0f)), kWhite, title);
    if (pass == 0)
    {
        HUDBox(x, y, width, height, 0xD2000000);
        D3DXVECTOR2 size(0.0f, 0.0f);
        IDirect3DTexture9* avatar = AvatarOrDefault(g_GameHUDServices.m_pfnPlayerAvatar(-1, &size), &size);
        // The width alone sets a uniform scale, so the avatar is 48 px wide and the 32 px default
        // is drawn at 1.5. The avatar's left edge is 58 px before the name's, leaving 10 px
        // between them.
        const float scale = 48.0f / size.x;
        HUDPicture(avatar, x + width / 2.0f - 34.0f - static_cast<float>(tw) / 2.0f,
                   static_cast<float>(static_cast<int>(y + 7.0f)), scale, scale, kWhite);
        HUDBox(x, y + 64.0f, width, 2.0f, kWhite);
        return;
    }
    // The length runs to the round's end once the round has ended, or else to now. It is never
    // negative and is capped at 2e9 seconds so it fits an int. Example: a start at 5000 ms with
    // now at 95000 ms gives 90 s.
    const double end = g_GameHUDServices.m_pfnIsRoundEnded() ? g_GameHUDServices.m_pfnRoundEndMs() : GetTimerTime();
    const double length = std::max(0.0, (end - g_GameHUDServices.m_pfnRoundStartMs()) / 1000.0);
    char lengthText[96], xpText[64];
    FormatRoundLength(static_cast<int>(std::min(length, 2.0e9)), lengthText, sizeof(lengthText));
    if (g_GameHUDServices.m_pfnIsConnected())
        snprintf(xpText, sizeof(xpText), "Online XP: %d", g_GameHUDServices.m_pfnLocalXP());
    else
        snprintf(xpText, sizeof(xpText), "Offline XP: %d", g_GameHUDServices.m_pfnOfflineXP());
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    HUDMeasure(font, lengthText, &w1, &h1);
    HUDMeasure(font, xpText, &w2, &h2);
    HUDText(font, x + 5.0f, y + 85.0f - static_cast<float>(h1) / 2.0f, kWhite, lengthText);
    // The XP line sits one length-text line height below the length line.
    HUDText(font, x + 5.0f, y + 85.0f + static_cast<float>(h1) - static_cast<float>(h2) / 2.0f, kWhite, xpText);
    const char* soon = "Improved Screen Coming Soon...";
    HUDMeasure(font, soon, &w3, &h3);
    HUDText(font, x + width / 2.0f - static_cast<float>(w3) / 2.0f, y + height / 2.0f - static_cast<float>(h3) / 2.0f,
            kWhite, soon);
}
