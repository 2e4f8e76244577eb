// Texts from outside (player, server and file names, chat, news, messages)
// reach the GUI's controls, list items, screen messages, pop-ups, log ring
// and typed characters. Any bytes, at and past every length limit, must be
// stored and drawn without reading or writing past a buffer and without
// being taken for a format. The input is cut at zero bytes into pieces; each
// piece goes to the next store in turn, once as it is and once repeated to
// past its limit; then everything is drawn on the recording device.
#include "engine/D3DFont.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "ui/GUIFrame.h"
#include "ui/ScreenMessages.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
    const size_t kPastEveryLimit = 1400;   // longer than the longest store (1280)

    struct Device
    {
        IDirect3D9*       d3d = nullptr;
        IDirect3DDevice9* device = nullptr;
        ID3DXSprite*      sprite = nullptr;
        // The GUI owns its fonts and deletes them when it goes.
        CD3DFont*         text = new CD3DFont("Verdana", 7, kFontBold);
        CD3DFont*         title = new CD3DFont("Arial", 7, 0);
        CD3DFont*         message = new CD3DFont("Century Gothic", 16, kFontBold);

        Device()
        {
            gfx::SetGraphicsBackend(EGraphicsBackend::kRecording);
            d3d = Direct3DCreate9(D3D_SDK_VERSION);
            D3DPRESENT_PARAMETERS params = {};
            params.BackBufferWidth = 640;
            params.BackBufferHeight = 480;
            params.BackBufferFormat = D3DFMT_A8R8G8B8;
            params.Windowed = 1;
            if (d3d)
                d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
            if (!device)
                return;
            D3DXCreateSprite(device, &sprite);
            text->InitDeviceObjects(device);
            title->InitDeviceObjects(device);
            message->InitDeviceObjects(device);
            g_Engine.m_D3D.m_pDevice = device;
            g_Engine.m_pSprite = sprite;
            CGUI& gui = g_Engine.m_GUI;
            gui.textFont = text;
            gui.titleFont = title;
            gui.messageFont = message;
        }
    };

    std::string Repeated(const std::string& piece)
    {
        std::string long_text;
        while (!piece.empty() && long_text.size() < kPastEveryLimit)
            long_text += piece;
        return long_text;
    }

    void Store(CGUI& gui, int window, int store, const std::string& piece)
    {
        switch (store)
        {
        case 0:
            for (int kind = 0; kind <= 4; ++kind)
                gui.AddControl(window, kind == 1 ? 1 : 0, piece.c_str(), 10.0f, 30.0f + 25.0f * kind, 120, kind,
                               kind == 2 ? 1.0f : 0.0f, 0.5f, 0);
            break;
        case 1:
            for (int item = 0; item < kMaxControlItems; ++item)
                gui.AddListItem(window, item, piece.c_str());
            break;
        case 2: ShowScreenMessage(piece.c_str(), 2000.0); break;
        case 3: gui.AddLogLine(piece.c_str()); break;
        case 4: ShowPopupMessage(1, piece.c_str(), 0, 1000.0); break;
        case 5:
            gui.AddFloatingText(piece.c_str(), 0, 0, 0, 1, 1, 1, 1);
            gui.SetNotice(piece.c_str(), 0, 0, 0, 0);
            break;
        default:
            for (char c : piece)
            {
                gui.HandleTextEntryChar(c);
                HandleChatInputChar(static_cast<unsigned char>(c));
                chatInputOpen = 1;
            }
            break;
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Device device;
    if (!device.device)
        return 0;
    if (CGraphicsJournal* journal = device.device->GetJournal())
        journal->Clear();   // the recording device keeps every call
    CGUI& gui = g_Engine.m_GUI;
    gui.CloseAllWindows();
    const int window = gui.SpawnWindow(300, 260, "Fuzz", 1);
    if (window < 0)
        return 0;
    gui.AddControl(window, 1, "", 10, 10, 150, 2, 0, 0, 0);
    activeControl = &gui.windows[window].controls[0];

    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int store = 0; start <= input.size(); ++store)
    {
        size_t end = input.find('\0', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string piece = input.substr(start, end - start);
        Store(gui, window, store % 7, piece);
        Store(gui, window, store % 7, Repeated(piece));
        start = end + 1;
    }
    gui.windows[window].controls[gui.windows[window].controlCount - 1].state = 1;   // an open list, if last
    gui.RenderWindows();
    gui.RenderScreenMessage(0);
    gui.RenderScreenMessage(1);
    gui.tickerPos = 1.0e9f;
    RebuildTickerText(gui);
    for (int step = 0; step < 3; ++step)
        StepTicker(gui, gui.lastTickerStep + 200.0);
    activeControl = nullptr;
    return 0;
}
