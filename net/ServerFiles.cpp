/*
 * Reads server text files from memory: ForEachServerFileLine cuts a buffer into lines and passes
 * each usable one to a callback, ReadServerLineWord takes a line's first word, and
 * ParseMapRotationLine reads up to three integers as a map rotation entry.
 */
#include "net/ServerFiles.h"
#include "net/Server.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

int ForEachServerFileLine(const uint8_t* data, size_t size, const std::function<void(const char* line)>& run)
{
    int lines = 0;
    size_t at = 0;
    char line[kServerFileLineLength + 1];
    while (at < size)
    {
        // As a line reader with a 512-byte buffer: up to and with the newline.
        size_t length = 0;
        // A line longer than kServerFileLineLength is cut, and its remainder is read as a separate
        // line.
        while (at < size && length < size_t(kServerFileLineLength))
        {
            char c = char(data[at++]);
            line[length++] = c;
            if (c == '\n')
                break;
        }
        line[length] = '\0';
        ++lines;
        size_t text = strlen(line);   // a zero byte ends the line's text
        // Lines under two characters and lines whose first or second character is '/' are counted
        // but skipped.
        if (text < 2 || line[0] == '/' || line[1] == '/')
            continue;
        // Each line ends at its first CR or LF, so CRLF files give the same text as LF files.
        for (char* c = line; *c; ++c)
            if (*c == '\n' || *c == '\r')
                *c = '\0';
        run(line);
    }
    return lines;
}

void ReadServerLineWord(const char* line, char* word)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    size_t length = 0;
    while (line[length] && !isspace(static_cast<unsigned char>(line[length])) &&
           length < size_t(kServerFileWordLength - 1))
        ++length;
    memcpy(word, line, length);
    word[length] = '\0';
}

MapRotationEntry ParseMapRotationLine(const char* line)
{
    int32_t values[3] = { 0, 0, 0 };
    const char* at = line;
    // Stops at the first non-number, so "2 x 5" gives {2, 0, 0}; out-of-range values saturate to
    // INT32_MAX or INT32_MIN.
    for (int32_t& value : values)
    {
        char* end = nullptr;
        errno = 0;
        long number = strtol(at, &end, 10);
        if (end == at)
            break;
        if (errno == ERANGE || number > INT32_MAX || number < INT32_MIN)
            number = number < 0 ? INT32_MIN : INT32_MAX;
        value = int32_t(number);
        at = end;
    }
    return MapRotationEntry{ values[0], values[1], values[2] };
}
