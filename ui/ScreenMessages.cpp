// The screen message and the pop-up state, and the GUI's small text buffers:
// the log ring behind the ticker, the floating texts, the notice and the
// debug line list.
#include "ui/ScreenMessages.h"

#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXSprite.h"
#include "ui/GUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

char    g_szScreenMessage[kScreenMessageLength] = {};
double  g_dScreenMessageStartMs = 0.0;
double  g_dScreenMessageDurationMs = 0.0;

double  g_dPopupStartMs = 0.0;
double  g_dPopupDurationMs = 0.0;
char    g_szPopupText[kScreenMessageLength] = {};
float   g_fPopupAlpha = 0.0f;
int32_t g_iPopupKind = 0;
int32_t g_iPopupValue = 0;
int32_t g_iPopupTextWidth = 0;
int32_t g_iPopupSpare = 0;

namespace
{
    // The order gives each piece's offset from kGUITextureMessageBox in the GUI's texture list.
    enum MessageBoxPiece
    {
        BOX_BOTTOM_BORDER, BOX_BOTTOM_LEFT, BOX_BOTTOM_RIGHT, BOX_CENTRE, BOX_LEFT_BORDER, BOX_RIGHT_BORDER,
        BOX_TOP_BORDER, BOX_TOP_LEFT, BOX_TOP_RIGHT,
    };

    uint8_t ColourByte(float value)
    {
        // Clamps to 0..1 and rounds, so 0.5 becomes 128.
        if (value >= 1.0f)
            return 255;
        if (value <= 0.0f)
            return 0;
        return static_cast<uint8_t>(value * 255.0f + 0.5f);
    }

    // Pieces are 32-texel cells drawn at a size in pixels.
    void BoxPiece(const CGUI& gui, int piece, float x, float y, float width, float height, D3DCOLOR colour)
    {
        // A 30 px wide piece is drawn at 30 / 32 = 0.9375 of its cell.
        const D3DXVECTOR2 scale(width / 32.0f, height / 32.0f);
        const D3DXVECTOR2 position(x, y);
        g_Engine.DrawSprite(&scale, gui.textures[kGUITextureMessageBox + piece], nullptr, nullptr, 0.0f, &position,
                            colour);
    }
}

void ShowScreenMessage(const char* text, double durationMs)
{
    // Restarts the fade timer, so a new message begins fading in at once.
    g_dScreenMessageStartMs = GetTimerTime();
    g_dScreenMessageDurationMs = durationMs;
    CopyGUIText(g_szScreenMessage, sizeof(g_szScreenMessage), text);
}

void ShowPopupMessage(int kind, const char* text, int value, double durationMs)
{
    g_dPopupStartMs = GetTimerTime();
    g_dPopupDurationMs = durationMs;
    CopyGUIText(g_szPopupText, sizeof(g_szPopupText), text);
    // Each call resets the pop-up's alpha to full and its measured width to 0 before storing the
    // new kind and value.
    g_fPopupAlpha = 1.0f;
    g_iPopupKind = kind;
    g_iPopupTextWidth = 0;
    g_iPopupSpare = 0;
    g_iPopupValue = value;
    if (kind == 0)
        g_Engine.m_XAudio.PlayCue("Message_Popup");
    else if (kind == 2 || kind == 3)
        g_Engine.m_XAudio.PlayCue("RTS_CommandPoint_Notification");
}

int ScreenMessageAlpha(double elapsedMs, double durationMs)
{
    if (elapsedMs > durationMs)
        return -1;
    // Example for 3000 ms: at 100 ms the alpha is 102, at 1500 ms it is 1530 clamped to 255, at
    // 2900 ms it is 102, and after 3000 ms it is -1. When the duration is under 500 ms, the
    // fade-out rule takes over once elapsed passes duration - 250: at 200 ms of 400 ms it gives
    // 204.
    const double alpha = elapsedMs > durationMs - kScreenMessageFadeMs
                             ? (durationMs - elapsedMs) / kScreenMessageFadeMs * 255.0
                             : elapsedMs / kScreenMessageFadeMs * 255.0;
    return static_cast<int>(std::clamp(alpha, 0.0, 255.0));
}

void CGUI::RenderScreenMessage(int pass)
{
    const int alpha = ScreenMessageAlpha(GetTimerTime() - g_dScreenMessageStartMs, g_dScreenMessageDurationMs);
    if (alpha < 0 || !messageFont)
        return;
    int tw = 0, th = 0;
    messageFont->GetTextExtent(g_szScreenMessage, &tw, &th);
    const DisplayMode& mode = GetCurrentDisplayMode();
    // The box is the text plus 10 px, centred on the display. The text sits 5 px inside the box,
    // with a black shadow 1 px lower and to the right.
    const float w = static_cast<float>(tw + 10);
    const float h = static_cast<float>(th + 10);
    const float x = static_cast<float>(mode.width / 2) - w * 0.5f;
    const float y = static_cast<float>(mode.height / 2) - h * 0.5f;
    if (pass == 1)
    {
        messageFont->DrawText(x + 6, y + 6, D3DCOLOR_ARGB(alpha, 0, 0, 0), g_szScreenMessage);
        messageFont->DrawText(x + 5, y + 5, D3DCOLOR_ARGB(alpha, 255, 255, 255), g_szScreenMessage);
        return;
    }
    const D3DCOLOR colour = D3DCOLOR_ARGB(alpha, 255, 255, 255);
    if (g_Engine.m_pSprite)
        g_Engine.m_pSprite->Begin(0);
    if (g_Engine.m_D3D.m_pDevice)
        g_Engine.m_D3D.m_pDevice->SetRenderState(D3DRS_ALPHAREF, 0);
    // Pass 0 draws a nine-piece frame: the tinted centre, 30 x 24 corners, 30 px side borders and
    // 29 px top and bottom borders, all faded with the text's alpha.
    BoxPiece(*this, BOX_CENTRE, x, y, w, h, colour);
    BoxPiece(*this, BOX_BOTTOM_LEFT, x - 30, y + h, 30, 24, colour);
    BoxPiece(*this, BOX_TOP_LEFT, x - 30, y - 24, 30, 24, colour);
    BoxPiece(*this, BOX_BOTTOM_RIGHT, x + w, y + h, 30, 24, colour);
    BoxPiece(*this, BOX_TOP_RIGHT, x + w, y - 24, 30, 24, colour);
    BoxPiece(*this, BOX_RIGHT_BORDER, x + w, y, 30, h, colour);
    BoxPiece(*this, BOX_LEFT_BORDER, x - 30, y, 30, h, colour);
    BoxPiece(*this, BOX_TOP_BORDER, x, y - 29, w, 29, colour);
    BoxPiece(*this, BOX_BOTTOM_BORDER, x, y + h, w, 29, colour);
    if (g_Engine.m_pSprite)
        g_Engine.m_pSprite->End();
}

void CGUI::AddLogLine(const char* text)
{
    g_Engine.WriteLogLine("CGUI::[%s]", text ? text : "");
    CopyGUIText(logLines[logLineIndex], sizeof(logLines[logLineIndex]), text);
    // The log is a ring of kGUILogLines entries: after the last entry the index returns to 0, so
    // the oldest line is overwritten.
    logLineIndex = logLineIndex >= kGUILogLines - 1 ? 0 : logLineIndex + 1;
}

void CGUI::ClearFloatingTexts()
{
    for (FloatingText& record : floatingTexts)
    {
        record.active = 0;
        record.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        record.rise = 0.0f;
        record.spare = 0.0;
        // Every record becomes inactive, unmoved and white, with the text "None".
        snprintf(record.text, sizeof(record.text), "None");
        record.colour = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void CGUI::AddFloatingText(const char* text, float x, float y, float z, float red, float green, float blue,
                           float alpha)
{
    // Takes the first inactive record; when all records are active, the text is dropped.
    for (FloatingText& record : floatingTexts)
    {
        if (record.active)
            continue;
        record.rise = 0.0f;
        record.position = D3DXVECTOR3(x, y, z);
        record.colour = D3DXCOLOR(red, green, blue, alpha);
        CopyGUIText(record.text, sizeof(record.text), text);
        record.active = 1;
        return;
    }
}

void CGUI::UpdateFloatingTexts()
{
    // The notice fades by 0.025 per call, so it takes 40 calls to go from full to 0.
    noticeFade = std::max(noticeFade - 0.025f, 0.0f);
    for (FloatingText& record : floatingTexts)
    {
        if (!record.active)
            continue;
        record.rise -= 2.0f * static_cast<float>(g_FrameStep);
        // Alpha falls by 0.01 per call regardless of the frame step, so a text added at alpha 1
        // lives for 100 updates. Its rise, by contrast, follows the frame step.
        record.colour.a -= 0.01f;
        if (record.colour.a <= 0.0f)
            record.active = 0;
    }
}

void CGUI::SetNotice(const char* text, int a, int b, int c, int d)
{
    CopyGUIText(noticeText, sizeof(noticeText), text);
    noticeValues[0] = a;
    noticeValues[1] = b;
    noticeValues[2] = c;
    noticeValues[3] = d;
    // Each new notice restarts at full opacity, for UpdateFloatingTexts to fade.
    noticeFade = 1.0f;
}

void CGUI::AddDebugLine(float x1, float y1, float z1, float x2, float y2, float z2, float red, float green,
                        float blue, float alpha)
{
    // Each line takes two vertices. A line that would not fit, or a negative count, is ignored.
    if (lineVertexCount < 0 || lineVertexCount + 2 > kGUILineVertices)
        return;
    // The colour is packed as ARGB bytes: (1, 0.5, 0, 1) gives 0xFFFF8000.
    const D3DCOLOR colour = (static_cast<D3DCOLOR>(ColourByte(alpha)) << 24) |
                            (static_cast<D3DCOLOR>(ColourByte(red)) << 16) |
                            (static_cast<D3DCOLOR>(ColourByte(green)) << 8) | ColourByte(blue);
    const D3DXVECTOR3 ends[2] = { D3DXVECTOR3(x1, y1, z1), D3DXVECTOR3(x2, y2, z2) };
    for (const D3DXVECTOR3& end : ends)
    {
        BasicVertex& vertex = lineVertices[lineVertexCount++];
        vertex = BasicVertex{};
        vertex.position = end;
        vertex.diffuse = colour;
    }
}

void CGUI::RenderDebugLines()
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    if (lineVertexCount < 1 || !device)
        return;
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // Vertices form pairs, so half the count is the number of lines. Lighting and depth testing
    // are turned off so the lines show over geometry, and both are set on again afterwards.
    device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(lineVertexCount / 2), lineVertices,
                            sizeof(BasicVertex));
    device->SetRenderState(D3DRS_LIGHTING, 1);
    device->SetRenderState(D3DRS_ZENABLE, 1);
}
