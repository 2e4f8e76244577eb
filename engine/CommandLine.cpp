/*
 * Copies the raw command line into LaunchSwitches and picks one launch mode by searching the copy
 * for switch words in a fixed priority. It then reads the one extra value that mode needs: the
 * host window handle for activex, or the source word for gen_textures. Both readers work on the
 * copied buffer, so a command line longer than that buffer is cut before either sees it.
 */
#include "engine/CommandLine.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
    // The word that follows the first stand-alone "gen_textures" (one that a
    // blank ends), so a program path that contains the word is passed over.
    void ReadTextureSource(const char* commandLine, char* out, size_t outSize)
    {
        out[0] = '\0';
        const char* word = "gen_textures";
        for (const char* p = strstr(commandLine, word); p; p = strstr(p + 1, word))
        {
            const char* after = p + strlen(word);
            // A match followed by anything but a space or tab is skipped, including one at the
            // very end of the line, and the search resumes one character later.
            if (*after != ' ' && *after != '\t')
                continue;
            while (*after == ' ' || *after == '\t')
                ++after;
            size_t length = 0;
            while (after[length] && !isspace(static_cast<unsigned char>(after[length])))
                ++length;
            if (length >= outSize)
                length = outSize - 1;
            memcpy(out, after, length);
            out[length] = '\0';
            return;
        }
    }

    uint32_t ReadHostWindow(const char* commandLine)
    {
        char program[LaunchSwitches::kBufferLength];
        char word[LaunchSwitches::kBufferLength];
        unsigned int handle = 0;
        // Needs exactly three blank-separated fields, the last in hexadecimal. With fewer fields,
        // or a last field that does not parse, the handle is 0.
        if (sscanf(commandLine, "%1023s %1023s %x", program, word, &handle) != 3)
            return 0;
        return handle;
    }
}

void ParseLaunchSwitches(const char* commandLine, LaunchSwitches* out)
{
    snprintf(out->commandLine, sizeof(out->commandLine), "%s", "Empty");
    snprintf(out->commandLine, sizeof(out->commandLine), "%s", commandLine ? commandLine : "");
    out->hostWindow = 0;
    out->textureSource[0] = '\0';

    const char* line = out->commandLine;
    if (strstr(line, "play"))
        out->mode = LaunchMode::Play;
    else if (strstr(line, "activex"))
    {
        out->mode = LaunchMode::ActiveX;
        out->hostWindow = ReadHostWindow(line);
    }
    else if (strstr(line, "gen_textures"))
    {
        out->mode = LaunchMode::GenTextures;
        ReadTextureSource(line, out->textureSource, sizeof(out->textureSource));
    }
    else if (strstr(line, "version"))
        out->mode = LaunchMode::Version;
    else
        out->mode = LaunchMode::Game;
}
