// Rule names and values as the master server's list delivers them reach the
// server finder's rows and its drawing. Any bytes, of any length and kind,
// must be cut to the row's fields and drawn as data, never read past a
// buffer nor taken for a format. The input is cut at zero bytes into
// pieces: a piece whose first byte is odd names a rule, the next piece is
// its value (a text, or an integer from its first bytes when the name's
// second byte is odd); a piece starting with '#' starts the next server.
// The rows are rebuilt from that list and from the same texts as LAN
// answers, hovered and selected, and drawn on the recording device.
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "ui/GUI.h"
#include "ui/OnlineServices.h"
#include "ui/ServerFinder.h"
#include "tools/fixtures/FakeServerList.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    const size_t kMaxServers = 80;   // past the table's 64 rows

    std::vector<std::vector<FakeServerRule>>& s_Servers = FakeServerList::servers;
    int32_t (*const RuleInt)(int, const char*, bool*) = &FakeServerList::RuleInt;
    const char* (*const RuleString)(int, const char*, bool*) = &FakeServerList::RuleString;

    int LanCount() { return static_cast<int>(s_Servers.size()); }

    bool LanServer(int index, LanServerReply* out)
    {
        if (index < 0 || index >= LanCount())
            return false;
        bool isText = false;
        *out = LanServerReply{ RuleString(index, "Game name", &isText), RuleString(index, "IP", &isText),
                               RuleInt(index, "GamePort", &isText), RuleInt(index, "Ping", &isText),
                               RuleInt(index, "MaxPlayers", &isText), RuleInt(index, "Players", &isText),
                               RuleInt(index, "Version", &isText), RuleString(index, "Game type", &isText),
                               RuleString(index, "Gameplay type", &isText) };
        return true;
    }

    struct Device
    {
        IDirect3D9*       d3d = nullptr;
        IDirect3DDevice9* device = nullptr;
        ID3DXSprite*      sprite = nullptr;
        CD3DFont*         text = new CD3DFont("Verdana", 7, kFontBold);
        CD3DFont*         title = new CD3DFont("Arial", 7, 0);
        CD3DFont*         console = new CD3DFont("Arial", 8, 0);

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
            for (CD3DFont* font : { text, title, console })
                font->InitDeviceObjects(device);
            g_Engine.m_D3D.m_pDevice = device;
            g_Engine.m_D3D.m_pFont = console;
            g_Engine.m_pSprite = sprite;
            g_Engine.m_GUI.textFont = text;
            g_Engine.m_GUI.titleFont = title;
            OnlineServices services = {};
            services.m_pfnMasterServerCount = [] { return static_cast<int>(s_Servers.size()); };
            services.m_Rules = FakeServerList::Rules();
            services.m_pfnLanServerCount = &LanCount;
            services.m_pfnGetLanServer = &LanServer;
            g_OnlineServices = services;
        }
    };

    int32_t IntOf(const std::string& piece)
    {
        int32_t value = 0;
        memcpy(&value, piece.data(), piece.size() < sizeof(value) ? piece.size() : sizeof(value));
        return value;
    }

    void ReadServers(const std::string& input)
    {
        s_Servers.assign(1, {});
        std::vector<std::string> pieces;
        size_t start = 0;
        while (start <= input.size())
        {
            size_t end = input.find('\0', start);
            if (end == std::string::npos)
                end = input.size();
            pieces.push_back(input.substr(start, end - start));
            start = end + 1;
        }
        for (size_t index = 0; index < pieces.size(); ++index)
        {
            const std::string& piece = pieces[index];
            if (!piece.empty() && piece[0] == '#' && s_Servers.size() < kMaxServers)
            {
                s_Servers.emplace_back();
                continue;
            }
            if (piece.empty() || !(piece[0] & 1) || index + 1 >= pieces.size())
                continue;
            const bool isText = !(piece.size() > 1 && (piece[1] & 1));
            const std::string& value = pieces[++index];
            s_Servers.back().push_back({ piece.substr(1), isText, value, IntOf(value) });
        }
    }

    void DrawAndJoin(CServerFinder& finder, int pick)
    {
        finder.hoveredServer = pick;
        finder.selectedServer = pick;
        finder.serverListScroll = pick * 7 % (kServerScrollRange + 1);
        finder.DrawSprites(8.0f, 73.0f, 255);
        finder.DrawTexts(g_Engine.m_GUI, 8.0f, 73.0f, 255);
        ServerListRow row;
        finder.GetSelectedRow(&row);
        finder.GetHoveredRow(&row);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Device device;
    if (!device.device)
        return 0;
    if (CGraphicsJournal* journal = device.device->GetJournal())
        journal->Clear();   // the recording device keeps every call
    ReadServers(std::string(reinterpret_cast<const char*>(data), size));
    CServerFinder& finder = g_ServerFinder;
    const int pick = size > 0 ? data[0] % (kServerListRows + 2) - 1 : -1;
    finder.internetSearch = 1;
    finder.RebuildFromMasterList(0.0);
    DrawAndJoin(finder, pick);
    finder.internetSearch = 0;
    finder.RebuildFromLanReplies(0.0);
    DrawAndJoin(finder, pick);
    return 0;
}
