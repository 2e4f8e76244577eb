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

    // Reads one line of at most size - 1 characters; the rest of a longer
    // line is dropped. The newline becomes a blank. A NUL ends the line's
    // text, but not the line: what follows it up to the newline is dropped
    // and the next line is read whole. False at the end of the file.
    bool ReadScriptLine(FILE* file, char* line, size_t size)
    {
        size_t length = 0;
        bool ended = false;   // a NUL was met: keep nothing more of this line
        int c = fgetc(file);
        if (c == EOF)
            return false;
        for (; c != EOF && c != '\n'; c = fgetc(file))
        {
            if (c == '\0')
                ended = true;
            else if (!ended && length + 1 < size)
                line[length++] = static_cast<char>(c);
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
    while (ReadScriptLine(file, line, sizeof(line)))
    {
        if (!IsSkippedScriptLine(line))
            ExecuteCommand(line, sizeof(line), false, false);
    }
    --m_ScriptDepth;
    fclose(file);
}
