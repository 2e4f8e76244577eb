// The server's configuration and rotation files are the operator's text, but
// read as outside input: any bytes split into bounded lines, first words and
// rotation entries without reading past a buffer.
#include "net/Server.h"
#include "net/ServerFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int run = 0;
    int lines = ForEachServerFileLine(data, size, [&run](const char* line) {
        if (strlen(line) > size_t(kServerFileLineLength))
            abort();
        char word[kServerFileWordLength];
        ReadServerLineWord(line, word);
        if (strlen(word) >= size_t(kServerFileWordLength))
            abort();
        MapRotationEntry entry = ParseMapRotationLine(line);
        (void)entry;
        ++run;
    });
    if (run > lines || (size > 0 && lines == 0))
        abort();
    return 0;
}
