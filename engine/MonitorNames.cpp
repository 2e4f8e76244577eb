/*
 * Builds the text that names an adapter's monitor, using the SDL video displays as the monitors.
 * GetMonitorName asks Direct3D for the adapter's description, gets the monitor's name from
 * GetMonitorFriendlyName and the display's "DISPLAYn" device name, and joins them into a log line.
 * GetMonitorFriendlyName takes the name from QueryMonitorDescriptions and falls back to "Display
 * #n" when SDL gives no name. Every function checks that SDL video is initialised and that the
 * display index is in range before calling SDL.
 */
#include "engine/MonitorNames.h"

#include "engine/Direct3D.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace
{
    const char* kUnidentified = "Unidentified Monitor";
    const char* kUnknown = "Unknown monitor";
}

// Both outputs must hold kMonitorTextLength bytes. For adapter 0 on a display SDL names "X", line
// becomes "[<adapter description>] -> [X #1 (DISPLAY1)]" and name becomes "X #1".
void CDirect3D::GetMonitorName(UINT adapter, char* line, char* name)
{
    if (!line || !name)
        return;
    // Zeroed so that Description reads as empty text when there is no Direct3D object or the query
    // fails.
    D3DADAPTER_IDENTIFIER9 identifier = {};
    if (m_pD3D)
        m_pD3D->GetAdapterIdentifier(adapter, 0, &identifier);
    char device[kMonitorDeviceNameLength + 1];
    snprintf(device, sizeof(device), "%s", kUnidentified);
    MonitorRecord record = { static_cast<int>(adapter) };
    std::string monitor = GetMonitorFriendlyName(&record);
    // The device name stays "Unidentified Monitor" when SDL video is down or the adapter has no
    // display of the same index.
    if (SDL_WasInit(SDL_INIT_VIDEO) && record.displayIndex < SDL_GetNumVideoDisplays())
        snprintf(device, sizeof(device), "DISPLAY%d", record.displayIndex + 1);
    std::string text = std::string("[") + identifier.Description + "] -> [" + monitor + " (" + device + ")]";
    snprintf(line, kMonitorTextLength, "%s", text.c_str());
    snprintf(name, kMonitorTextLength, "%s", monitor.c_str());
}

// Returns "Unknown monitor" for a null record, uninitialised SDL video or an index outside the
// display list. Otherwise n is the 1-based display number.
std::string GetMonitorFriendlyName(MonitorRecord* monitor)
{
    if (!monitor || !SDL_WasInit(SDL_INIT_VIDEO) || monitor->displayIndex < 0 ||
        monitor->displayIndex >= SDL_GetNumVideoDisplays())
        return kUnknown;
    int n = monitor->displayIndex + 1;
    std::string description = QueryMonitorDescriptions(n);
    if (!description.empty())
        return description;
    return "Display #" + std::to_string(n);
}

std::string QueryMonitorDescriptions(int n)
{
    // n is 1-based, so display n is SDL index n - 1. Empty text means there is no usable name, and
    // GetMonitorFriendlyName then falls back to "Display #n".
    if (n < 1 || !SDL_WasInit(SDL_INIT_VIDEO) || n > SDL_GetNumVideoDisplays())
        return std::string();
    const char* name = SDL_GetDisplayName(n - 1);
    if (!name || !name[0])
        return std::string();
    std::string text = std::string(name) + " #" + std::to_string(n);
    // Cut to kMonitorTextLength - 1 characters so the result, with its terminator, fits the
    // buffers GetMonitorName fills.
    if (text.size() >= static_cast<size_t>(kMonitorTextLength))
        text.resize(kMonitorTextLength - 1);
    return text;
}
