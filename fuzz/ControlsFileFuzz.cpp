// "Controls.dat" comes from the player's folder and may hold anything: any
// bytes must either be refused with the record untouched or give a record a
// mouse look can use (a finite sensitivity from 0 to 0.1, a Y factor of 1 or
// -1).
#include "engine/KeyBindings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_MouseSensitivity = 0.0015;
    g_MouseYFactor = 1.0f;
    memset(g_KeyBindings, 0, sizeof(g_KeyBindings));
    bool taken = DecodeControlsFile(data, size);
    if (taken && size != static_cast<size_t>(kControlsFileSize))
        abort();   // only a whole file can be taken
    if (!std::isfinite(g_MouseSensitivity) || g_MouseSensitivity < 0.0 || g_MouseSensitivity > 0.1)
        abort();
    if (g_MouseYFactor != 1.0f && g_MouseYFactor != -1.0f)
        abort();
    if (taken && memcmp(g_KeyBindings, data + 12, kKeyBindingCount) != 0)
        abort();
    return 0;
}
