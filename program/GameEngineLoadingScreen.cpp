// CGameEngine: the loading screen that keeps the window alive inside long
// operations, the progress call of the long builds, and the fade overlay.
#include "engine/GameEngine.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/D3DXInterfaces.h"
#include "engine/Oculus.h"
#include "program/WinMain.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/system/Window.h"
#include "engine/EngineLog.h"
#include "render/MemoryGraph.h"

#include <cstdio>
#include <cstring>

char               g_LoadingStatus[kLoadingStatusLength] = {};
IDirect3DTexture9* g_pLoadingTextures[2] = {};
int32_t            g_LoadingProgress = 0;
float              g_FadeAlpha = 1.0f;

namespace
{
    const char*    kLoadingImage = "data\\textures\\gui\\loading_screen.bmp";
    const char*    kHeadsetLoadingImage = "data\\textures\\gui\\loading_screen_oculus.bmp";
    const D3DCOLOR kColourKey = 0xFFFF00FF;
    const D3DCOLOR kWhite = 0xFFFFFFFF;
    const D3DCOLOR kBarBackground = 0xFF323232;
    const D3DCOLOR kBarColour = 0xFF00FF00;
    const D3DCOLOR kDetailColour = 0xFFB9B9B9;
    const D3DCOLOR kCornerColour = 0xFF808080;
    const int      kBarMaximum = 200;
    const double   kBytesToGiB = 9.313225746154785e-10;
    const double   kFadePerSecond = 0.5;
    const double   kLongFrameSeconds = 0.25;
    const int      kLongFramesBeforeCatchUp = 6;
    const float    kFadeVisible = 0.05f;

    const double   kProgressRedrawMs = 250.0;
    const int      kProgressMessagesPerDraw = 256;   // a queue that never empties still lets the build go on

    double s_FadeLastTime = 0.0;
    double s_ProgressDrawnTime = 0.0;   // when the progress call last drew, 0 before the first

    // The progress line: the caller's text with each "%d" replaced by the
    // value and "%%" by "%"; nothing else in it is read as a format.
    void FormatProgressLine(const char* text, int value, char* out, size_t size)
    {
        size_t used = 0;
        char   number[16];
        snprintf(number, sizeof(number), "%d", value);
        for (const char* p = text ? text : ""; *p && used + 1 < size; ++p)
        {
            if (p[0] == '%' && p[1] == 'd')
            {
                for (const char* n = number; *n && used + 1 < size; ++n)
                    out[used++] = *n;
                ++p;
                continue;
            }
            out[used++] = *p;
            if (p[0] == '%' && p[1] == '%')
                ++p;
        }
        out[used] = '\0';
    }
    int    s_LongFrames = 0;

    // The picture in the background slot: loading it costs far more than a
    // loading screen's drawing, so it stays from one loading screen to the
    // next and is loaded again only when another picture is chosen or the
    // device has released it. The first frame drawn after the loading lets
    // it go (ReleaseLoadingPictures).
    const char* s_LoadedImage = nullptr;

    void LoadLoadingPicture(CGameEngine& engine, const char* image)
    {
        if (g_pLoadingTextures[0] && s_LoadedImage == image)
            return;
        ReleaseDeviceObject(g_pLoadingTextures[0]);
        ReleaseDeviceObject(g_pLoadingTextures[1]);
        s_LoadedImage = nullptr;
        if (engine.m_Package.LoadTexture(image, &g_pLoadingTextures[0], D3DX_DEFAULT, D3DPOOL_MANAGED, kColourKey))
            s_LoadedImage = image;
    }

    void ReleaseLoadingPictures()
    {
        if (!g_pLoadingTextures[0] && !g_pLoadingTextures[1])
            return;
        ReleaseDeviceObject(g_pLoadingTextures[0]);
        ReleaseDeviceObject(g_pLoadingTextures[1]);
        s_LoadedImage = nullptr;
    }

    void DrawRectangle(CGameEngine& engine, float x, float y, float width, float height, D3DCOLOR colour)
    {
        D3DXVECTOR2 scale(width, height);
        D3DXVECTOR2 position(x, y);
        engine.DrawSprite(&scale, g_pReferenceTexture, nullptr, nullptr, 0.0f, &position, colour);
    }

    void DrawImagePart(CGameEngine& engine, const RECT& part, float x, float y, float scale)
    {
        D3DXVECTOR2 scaling(scale, scale);
        D3DXVECTOR2 position(x, y);
        engine.DrawSprite(&scaling, g_pLoadingTextures[0], &part, nullptr, 0.0f, &position, kWhite);
    }

    void DrawCentredText(CD3DFont* font, int width, int bottomGap, D3DCOLOR colour, const char* text, int height)
    {
        int textWidth = 0, textHeight = 0;
        font->GetTextExtent(text, &textWidth, &textHeight);
        font->DrawText(static_cast<float>(width / 2 - textWidth / 2), static_cast<float>(height - textHeight - bottomGap),
                       colour, text);
    }

    void DrawLoadingPictures(CGameEngine& engine, int width)
    {
        int modeHeight = GetCurrentDisplayMode().height;
        float s = static_cast<float>(width) / 1024.0f;
        float left = width / 2.0f - 512.0f * s;
        DrawImagePart(engine, RECT{ 0, 0, 1024, 489 }, left, 0.0f, s);
        DrawImagePart(engine, RECT{ 0, 490, 1024, 590 }, left, modeHeight - 20.0f - 100.0f * s, s);
        DrawRectangle(engine, width / 2.0f - 102.0f, modeHeight - 36.0f, 204.0f, 6.0f, kBarBackground);
        int bar = g_LoadingProgress * 2 < kBarMaximum ? g_LoadingProgress * 2 : kBarMaximum;
        if (bar > 0)
            DrawRectangle(engine, width / 2.0f - 100.0f, modeHeight - 34.0f, static_cast<float>(bar), 2.0f, kBarColour);
        if (gv_draw_memory_graph > 0.0f)
            DrawMemoryGraph(3.0f, modeHeight - 225.0f);
    }

    void DrawLoadingTexts(CGameEngine& engine, int width, int height, const char* detail)
    {
        CD3DFont* font = engine.m_D3D.m_pFont;
        if (!font)
            return;
        DrawCentredText(font, width, 3, kWhite, g_LoadingStatus, height);
        if (detail && detail[0])
            DrawCentredText(font, width, 16, kDetailColour, detail, height);
        char text[64];
        int seconds = static_cast<int>((engine.GetTimerTime() - g_StartupTime) / 1000.0);
        snprintf(text, sizeof(text), "[LOAD TIME: %d secs]", seconds > 0 ? seconds : 0);
        font->DrawText(2.0f, 2.0f, kCornerColour, text);
        snprintf(text, sizeof(text), "[%0.2fGB RAM Used]", static_cast<uint32_t>(engine.m_ProcessMemory) * kBytesToGiB);
        font->DrawText(2.0f, 15.0f, kCornerColour, text);
    }
}

void CGameEngine::ShowLoadingScreen(const char* text, CGameEngine* engine, const char* detail)
{
    if (!engine || !engine->m_LoggingOn || !engine->m_D3D.m_pDevice || g_bInScene)
        return;
    CDirect3D& d3d = engine->m_D3D;
    IDirect3DDevice9* device = d3d.m_pDevice;
    RefreshProcessMemory();
    if (text && text[0])
        snprintf(g_LoadingStatus, sizeof(g_LoadingStatus), "%s", text);
    bool headsetImage = !strstr(g_LoadingStatus, "multiplayer") && IsVRActive();
    LoadLoadingPicture(*engine, headsetImage ? kHeadsetLoadingImage : kLoadingImage);
    if (!d3d.ReadBackBufferDesc())
        return;
    int width = static_cast<int>(d3d.m_BackBufferDesc.Width);
    int height = static_cast<int>(d3d.m_BackBufferDesc.Height);

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_FOGENABLE, 0);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    if (!engine->m_pSprite && FAILED(CreateSpriteInterface(device, &engine->m_pSprite)))
    {
        device->EndScene();   // a later frame can still open its scene
        engine->ReportError("Unable to setup sprite interface!");
        return;
    }
    if (!d3d.m_pFont)
        d3d.CreateFont(&d3d.m_pFont, "Arial", 8, 0);
    engine->m_pSprite->Begin(0);
    DrawLoadingPictures(*engine, width);
    engine->m_pSprite->End();
    DrawLoadingTexts(*engine, width, height, detail);
    device->EndScene();
    device->Present(nullptr, nullptr, reinterpret_cast<HWND>(static_cast<uintptr_t>(g_HostWindow)), nullptr);
    if (engine->PeekMessage())
        engine->DispatchPendingMessage();
    ValidateRect(engine->m_hWnd, nullptr);
}

// The long builds (the city, the navigation mesh, the map file) run inside
// one call on the main thread and report their progress here many times a
// second. At most every quarter second the loading screen is drawn again,
// with the progress line under the status text and the value on the bar, and
// every waiting window message is handled, so the load timer runs on and the
// desktop never takes the window for hung. The progress value the loading
// code keeps is put back afterwards.
void CGameEngine::DrawLoadingProgress(CGameEngine* engine, const char* text, int value)
{
    if (!engine)
        return;
    const double now = engine->GetTimerTime();
    if (s_ProgressDrawnTime > 0.0 && now >= s_ProgressDrawnTime && now - s_ProgressDrawnTime < kProgressRedrawMs)
        return;
    s_ProgressDrawnTime = now;
    char line[kLoadingStatusLength];
    FormatProgressLine(text, value, line, sizeof(line));
    const int32_t kept = g_LoadingProgress;
    g_LoadingProgress = value < 0 ? 0 : (value > 100 ? 100 : value);
    ShowLoadingScreen("", engine, line);
    g_LoadingProgress = kept;
    for (int i = 0; i < kProgressMessagesPerDraw && engine->PeekMessage(); ++i)
        engine->DispatchPendingMessage();
}

// Called by every rendered frame: a frame drawn means the loading is over,
// so the loading picture goes.
void CGameEngine::DrawFadeOverlay()
{
    ReleaseLoadingPictures();
    double now = GetTimerTime();
    double dt = (now - s_FadeLastTime) / 1000.0;
    if (dt < 0.0)
        dt = 0.0;
    // A long frame (a load, a stall) does not fade by itself; after a run of
    // them the fade goes on at the longest normal step, so it always ends.
    if (dt <= kLongFrameSeconds || s_LongFrames >= kLongFramesBeforeCatchUp)
    {
        double step = dt <= kLongFrameSeconds ? dt : kLongFrameSeconds;
        g_FadeAlpha -= static_cast<float>(kFadePerSecond * step);
        s_LongFrames = 0;
    }
    else
    {
        ++s_LongFrames;
    }
    g_FadeAlpha = g_FadeAlpha < 0.0f ? 0.0f : (g_FadeAlpha > 1.0f ? 1.0f : g_FadeAlpha);
    s_FadeLastTime = now;
    if (g_FadeAlpha < kFadeVisible)
        return;
    const DisplayMode& mode = GetCurrentDisplayMode();
    D3DCOLOR colour = static_cast<D3DCOLOR>(static_cast<int>(g_FadeAlpha * 255.0f)) << 24;
    DrawRectangle(*this, 0.0f, 0.0f, static_cast<float>(mode.width), static_cast<float>(mode.height), colour);
}
