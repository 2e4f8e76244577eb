// The console's script runner: "Config.cfg" at start-up and the files named
// by `exec`, executed line by line through the interpreter without echo.
#include "engine/Console.h"
#include "engine/EngineLog.h"
#include "engine/LogFile.h"
#include "platform/system/Paths.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace
{
    // Reads one line of at most kLineLength - 1 characters; the rest of a
    // longer line is dropped. The newline becomes a blank. False at the end.
    bool ReadScriptLine(FILE* file, char* line, size_t size)
    {
        if (!fgets(line, static_cast<int>(size), file))
            return false;
        size_t length = strlen(line);
        if (length > 0 && line[length - 1] == '\n')
        {
            line[length - 1] = ' ';
            return true;
        }
        int c;
        while ((c = fgetc(file)) != EOF && c != '\n')
        {
        }
        return true;
    }

    // Only regular files are scripts: a device or a pipe would never end.
    bool IsRegularFile(const char* fileName)
    {
        struct stat info;
        return stat(sys::ResolvePath(fileName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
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
    FILE* file = IsRegularFile(fileName) ? sys::OpenFile(fileName, "r") : nullptr;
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
