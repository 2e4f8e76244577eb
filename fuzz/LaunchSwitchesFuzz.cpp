// The command line is outside input: any bytes must parse without reading or
// writing past a buffer.
#include "engine/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string line(reinterpret_cast<const char*>(data), size);
    LaunchSwitches switches;
    ParseLaunchSwitches(line.c_str(), &switches);
    return 0;
}
