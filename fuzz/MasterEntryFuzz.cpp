// A game-server entry on the wire is outside input (the master server relays
// what game servers post). Any bytes are either refused whole or read into
// an entry within the rule cap that, written again, reads back the same.
#include "net/MasterCommon.h"
#include "platform/net/BitStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    BitStream            in(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    GameServerEntry*     entry = CMasterCommon::DeserializeServer(&in);
    if (entry == nullptr)
        return 0;
    if (static_cast<int>(entry->rules.size()) > kMaxServerRules)
        abort();
    BitStream out;
    CMasterCommon::SerializeServer(*entry, &out);
    out.ResetReadPointer();
    GameServerEntry* again = CMasterCommon::DeserializeServer(&out);
    if (again == nullptr || again->rules.size() != entry->rules.size() || !(again->address == entry->address))
        abort();
    for (size_t i = 0; i < entry->rules.size(); ++i)
    {
        const GameServerRule* a = entry->rules[i];
        const GameServerRule* b = again->rules[i];
        if (strcmp(a->name, b->name) != 0 || (a->text == nullptr) != (b->text == nullptr) ||
            (a->text != nullptr && strcmp(a->text, b->text) != 0) || a->value != b->value)
            abort();
    }
    delete again;
    delete entry;
    return 0;
}
