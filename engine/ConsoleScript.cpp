// The console's script runner: "Config.cfg" at start-up and the files named
// by `exec`, executed line by line through the interpreter without echo.
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineLog.h"
#include "engine/LogFile.h"
#include "platform/system/Paths.h"

#include <cstdio>
#include <cstring>

namespace
{
    const uint64_t kMaxScriptBytes = 4u << 20;

    // What a script line held besides its text.
    struct ScriptLineFaults
    {
        size_t length  = 0;    // every character up to the newline (or a NUL)
        int    badByte = -1;   // the first control byte that is not a blank, -1 for none
    };

    // Reads one line of at most size - 1 characters; the rest of a longer
    // line is dropped. The newline becomes a blank. A NUL ends the line's
    // text, but not the line: what follows it up to the newline is dropped
    // and the next line is read whole. False at the end of the file.
    bool ReadScriptLine(FILE* file, char* line, size_t size, ScriptLineFaults* faults)
    {
        size_t length = 0;
        bool ended = false;   // a NUL was met: keep nothing more of this line
        *faults = ScriptLineFaults();
        int c = fgetc(file);
        if (c == EOF)
            return false;
        for (; c != EOF && c != '\n'; c = fgetc(file))
        {
            if (c == '\0')
                ended = true;
            else if (!ended)
            {
                ++faults->length;
                if (c < 0x20 && c != '\t' && c != '\r' && faults->badByte < 0)
                    faults->badByte = c;
                if (length + 1 < size)
                    line[length++] = static_cast<char>(c);
            }
        }
        if (c == '\n' && !ended && length + 1 < size)
            line[length++] = ' ';
        line[length] = '\0';
        return true;
    }

    bool IsSkippedScriptLine(const char* line)
    {
        return line[0] == '\0' || line[0] == '\n' || line[0] == ' ' || line[0] == '\t' || line[0] == '\r' ||
               (line[0] == '/' && line[1] == '/');
    }
}

void CConsole::ExecuteConfigFile(const char* fileName)
{
    if (!fileName)
        fileName = "";
    char escaped[kLogMessageSize / 2];
    EscapeLogText(fileName, escaped, sizeof(escaped));
    WriteLogLine("CConsole::[Executing config file '%s']", escaped);

    if (m_ScriptDepth >= kMaxScriptNesting)
    {
        Printf("CConsole::[Not executing config file '%s': scripts nested more than %d deep]", fileName,
               kMaxScriptNesting);
        return;
    }
    FILE* file = OpenDataFile(fileName, kMaxScriptBytes);
    if (!file)
    {
        WriteLogLine("CConsole::[Unable to read config file '%s']", escaped);
        return;
    }

    ++m_ScriptDepth;
    char line[kLineLength];
    ScriptLineFaults faults;
    for (int number = 1; ReadScriptLine(file, line, sizeof(line), &faults); ++number)
    {
        // A line holding control bytes (a binary file) is refused rather than
        // run garbled; a line longer than the console takes runs cut, and
        // either is said.
        if (faults.badByte >= 0)
        {
            Printf("CConsole::[%s line %d refused: byte 0x%02x is not text]", fileName, number, faults.badByte);
            continue;
        }
        if (faults.length >= sizeof(line))
            Printf("CConsole::[%s line %d: %u characters, cut to %d]", fileName, number,
                   static_cast<unsigned>(faults.length), kLineLength - 1);
        if (!IsSkippedScriptLine(line))
            ExecuteCommand(line, sizeof(line), false, false);
    }
    --m_ScriptDepth;
    fclose(file);
}
