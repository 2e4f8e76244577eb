// The master address page is outside input (a web page). Any body is either
// refused or gives a terminated host that is a host name or an IPv4 address,
// and a port from 1 to 65535.
#include "net/MasterAddressPage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char     host[kMasterAddressTextLength];
    uint16_t port = 5390;
    memset(host, 'x', sizeof(host));
    if (!ParseMasterAddressPage(reinterpret_cast<const char*>(data), size, host, sizeof(host), &port))
        return 0;
    if (memchr(host, '\0', sizeof(host)) == nullptr || !IsMasterHostText(host) || port == 0)
        abort();
    return 0;
}
