// ui/StatusText.h
//
// The small status texts in the corners of the GUI texture, drawn once per
// refresh: "PAUSED", the connection state with its clock ("ONLINE [m:ss]")
// or "OFFLINE", the frame-rate line, the "PROTOTYPE BUILD" stamp, and the
// timing diagnostics and memory graph switches. With a headset in use none
// of them is drawn. The console is drawn after them by the GUI pass.
//
// Threads: main thread only.
#pragma once

#include <cstddef>

class CGameEngine;

void RenderStatusText(CGameEngine& engine);

// "ONLINE [m:ss]" for a connection of `seconds` whole seconds.
void FormatOnlineTime(int seconds, char* out, size_t size);
