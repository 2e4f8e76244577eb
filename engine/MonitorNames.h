// engine/MonitorNames.h
//
// Names of the monitors on the display adapters. When the Direct3D layer
// lists the adapters at start-up (CDirect3D::GetMonitorName, defined beside
// these functions) it names each adapter's monitor, for the log and to find
// the adapter whose monitor is the headset's display.
//
// A monitor's name is its description followed by " #" and n, n being the
// adapter's 1-based position in the display-device list. The description
// comes from the system's monitor inventory when that answers, else from the
// display device's own text; a monitor that cannot be described at all is
// "Unknown monitor".
//
// Here the monitors are the displays of the video layer: an adapter's
// monitor is the display of the same index, its description the display's
// name, and its device name "DISPLAYn".
//
// Threads: main thread only, during start-up.
#pragma once

#include <string>

// A monitor: the display of the system's video layer that shows an adapter.
struct MonitorRecord
{
    int displayIndex;   // 0-based; the adapter's position in the display list
};

const int kMonitorDeviceNameLength = 32;

std::string GetMonitorFriendlyName(MonitorRecord* monitor);

// Description of the n-th monitor of the inventory (1-based) followed by
// " #n", or empty text when the inventory does not answer or has fewer.
std::string QueryMonitorDescriptions(int n);
