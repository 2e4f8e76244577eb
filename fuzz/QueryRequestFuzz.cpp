// A datagram at the query port is outside input from anyone: any bytes get
// no answer, a challenge, or the information reply, and the reply is never
// larger than a request unless the request carried its challenge.
#include "net/QueryResponder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QueryServerInfo info = { "Fuzzed Server", 3, 64 };
    std::vector<uint8_t> reply = AnswerQueryDatagram(data, size, 0x0100007F, 0x409C, 42, info);
    if (!reply.empty() && reply[4] == 'I' && size != kQueryChallengedSize)
        abort();
    if (!reply.empty() && reply[4] == 'A' && reply.size() > size)
        abort();
    return 0;
}
