/*
 * Draws the match chat window in two steps. DrawChatWindow returns early when the view is hidden
 * or has no font or lines. Otherwise it narrows the device viewport to the chat area, lets
 * DrawChatLines stack the visible lines upward from the area's bottom, and restores the viewport.
 * Only then does DrawInputOrHints write the input line or the hints, so those are never clipped.
 * WrapChatLine measures growing pieces of a line with the GUI text font, and the input text and
 * its flags come from the chat input's globals.
 */
#include "ui/ChatWindow.h"

#include "engine/Console.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    const D3DCOLOR kChatWhite    = 0xFFFFFFFF;
    const D3DCOLOR kInputShadow  = 0xFF000000;
    const D3DCOLOR kHintColour   = 0xA0FFFFFF;   // white at alpha 160
    const int      kLineDraws    = 5;            // each line is drawn this many times over itself
    const float    kFirstLineBottom = 86.0f;     // the newest line ends here, less 2, inside the area
    const float    kLineGap      = 2.0f;
    const float    kInputLineTop = 95.0f;        // below the area's top
    const float    kScrollHintDrop = 12.0f;      // the scroll hint under the first hint

    int TextWidth(CD3DFont& font, const std::string& text)
    {
        int width = 0;
        font.GetTextExtent(text.c_str(), &width, nullptr);
        return width;
    }

    // The chat lines from the scroll position, newest at the bottom, inside
    // the clipped area whose top is top.
    void DrawChatLines(CD3DFont& font, const ChatWindowView& view, float x, float top)
    {
        // Each line's top is the running bottom less its wrapped height and the 2-pixel gap, and
        // that top becomes the next bottom, so older lines climb upward; a 14-pixel newest line
        // starts at top + 70, and the next line ends there.
        float bottom = top + kFirstLineBottom;
        for (int line = view.scroll; line < view.scroll + kChatWindowLines && line < view.lineCount; ++line)
        {
            char wrapped[kChatWrappedLength];
            WrapChatLine(font, view.lines + size_t(line) * size_t(view.lineLength), wrapped, sizeof(wrapped));
            int height = 0;
            font.GetTextExtent(wrapped, nullptr, &height);
            const float y = bottom - float(height) - kLineGap;
            for (int draw = 0; draw < kLineDraws; ++draw)
                font.DrawText(x, y, kChatWhite, wrapped);
            bottom = y;
        }
    }

    void DrawInputOrHints(CD3DFont& font, const ChatWindowView& view, float x, float y)
    {
        char text[kChatInputLength + 16];
        const float inputY = y + kInputLineTop;
        if (chatInputOpen)
        {
            snprintf(text, sizeof(text), chatSpeakMode ? "<Speak>: %s" : "<Chat>: %s", chatInput);
            font.DrawText(x, inputY, kInputShadow, text);
            font.DrawText(x - 1.0f, inputY - 1.0f, kChatWhite, text);
            return;
        }
        // An open input line is drawn even while the console shows; only the hints give way to it.
        if (g_Console.m_Visible)
            return;
        font.DrawText(x, inputY, kHintColour,
                      view.controlling ? "Press 'Y' for Global Chat | Press 'U' for World Speak"
                                       : "Press 'Y' for Global Chat");
        font.DrawText(x, inputY + kScrollHintDrop, kHintColour, "Press 'Page UP' & 'Page DOWN' to scroll text");
    }
}

void WrapChatLine(CD3DFont& font, const char* line, char* out, size_t size)
{
    if (size == 0)
        return;
    // At most size - 1 characters are read, so the text starts no longer than out can hold.
    std::string text(line, strnlen(line, size - 1));
    size_t lineStart = 0;   // the first character after the last break
    size_t at = 1;          // position in text of the character looked at
    for (int walked = 1; walked <= kChatWrapLastCharacter && at < text.size(); ++walked, ++at)
    {
        if (TextWidth(font, text.substr(lineStart, at - lineStart + 1)) <= kChatWrapWidth)
            continue;
        const size_t blank = text.rfind(' ', at);
        // A blank before lineStart belongs to an earlier wrapped line and cannot break this one;
        // turning a blank into '\n' keeps the length, so it needs no room check. For "aaa bbbb"
        // overflowing at the second 'b', the blank at 3 becomes the break and lineStart becomes 4.
        if (blank != std::string::npos && blank >= lineStart)
        {
            text[blank] = '\n';
            lineStart = blank + 1;
            continue;
        }
        // An inserted break adds one character, and out must still hold it and the terminator;
        // when it would not, the rest of the line stays unbroken.
        if (text.size() + 1 >= size)
            break;   // no room for another break
        text.insert(at, 1, '\n');
        ++at;
        lineStart = at;
    }
    snprintf(out, size, "%s", text.c_str());
}

void DrawChatWindow(const ChatWindowView& view, float x, float y)
{
    CD3DFont* font = g_Engine.m_GUI.textFont;
    if (view.hidden || font == nullptr || view.lines == nullptr || view.lineLength <= 0)
        return;
    const float top = y + (view.inMatch ? kChatMatchDrop : 0.0f);
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    D3DVIEWPORT9 saved = {};
    if (device)
    {
        device->GetViewport(&saved);
        D3DVIEWPORT9 area = saved;
        area.X = static_cast<DWORD>(x < 0.0f ? 0.0f : x);
        area.Y = static_cast<DWORD>(top < 0.0f ? 0.0f : top);
        area.Width = kChatWindowWidth;
        area.Height = kChatWindowHeight;
        device->SetViewport(&area);
    }
    DrawChatLines(*font, view, x, top);
    // Restoring before the input line matters: it sits 95 pixels below y, past the 88-pixel area,
    // and would otherwise be clipped away.
    if (device)
        device->SetViewport(&saved);
    DrawInputOrHints(*font, view, x, y);
}
