// The engine's HTML log: its name, its banner and the writing of one line.
#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "engine/EngineLog.h"
#include "engine/LogFile.h"
#include "platform/system/Paths.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

bool g_ConfigExecuted = false;

namespace
{
    const char*  kProductWord          = "Skarnhold";
    const char*  kBuildText            = "Skarnhold (3.3.2016) PRE-ALPHA Build v1.01";
    const char*  kNotice               = "A game of Skarnhold";
    const int    kNetcodeVersion       = 13;
    const int    kMaxLogFilesPerMinute = 1000;
    const double kBytesPerGigabyte     = 1073741824.0;

    // The local time this run's log was named after; the banner prints it.
    tm g_LogStartTime = {};

    // The log kept open for the run, and the name it was opened by: a new
    // name (a new log) closes it and opens the new one.
    FILE* g_LogFile = nullptr;
    char  g_LogFileOpenName[sizeof(CEngineCore::m_LogFileName)] = {};

    FILE* OpenLogFile(const char* name)
    {
        if (g_LogFile && strcmp(g_LogFileOpenName, name) == 0)
            return g_LogFile;
        CloseLogFile();
        g_LogFile = sys::OpenFile(name, "a");
        if (g_LogFile)
            snprintf(g_LogFileOpenName, sizeof(g_LogFileOpenName), "%s", name);
        return g_LogFile;
    }

    // The root folder: the data root when one is set, otherwise the working
    // folder, always absolute. False when it does not fit `size` (the text is
    // then cut, good for the banner only).
    bool ReadRootDirectory(char* out, size_t size)
    {
        std::string root = sys::DataRoot();
        if (root.empty() || root[0] != '/')
        {
            char cwd[PATH_MAX];
            std::string folder = getcwd(cwd, sizeof(cwd)) ? cwd : "";
            root = root.empty() ? folder : folder + "/" + root;
        }
        int length = snprintf(out, size, "%s", root.c_str());
        return length > 0 && static_cast<size_t>(length) < size;
    }
}

// Reads the root folder and the local time, makes sure "Data\LogFiles"
// exists, and names this run's log. Without a usable name nothing is logged.
void CEngineCore::CreateLogFileName()
{
    CloseLogFile();
    m_LogFileName[0] = '\0';
    bool rootFits = ReadRootDirectory(m_RootDirectory, sizeof(m_RootDirectory));
    time_t now = time(nullptr);
    localtime_r(&now, &g_LogStartTime);
    if (!rootFits)
        return;

    char folder[sizeof(m_RootDirectory) + 16];
    snprintf(folder, sizeof(folder), "%s\\Data\\LogFiles", m_RootDirectory);
    sys::CreateDirectories(folder);
    if (!BuildLogFileName(m_LogFileName, sizeof(m_LogFileName), m_RootDirectory, g_LogStartTime))
        m_LogFileName[0] = '\0';
}

void CEngineCore::WriteLogBanner()
{
    char root[sizeof(m_RootDirectory) * 5];
    EscapeLogText(m_RootDirectory, root, sizeof(root));
    const tm& t = g_LogStartTime;

    WriteLogLine("<b>CGameEngine::['%s' started (netcode v%d)]</b>", kBuildText, kNetcodeVersion);
    WriteLogLine("<b>CGameEngine::[%s]</b>", kNotice);
    WriteLogLine("<b>----------------------------------------------------------</b>");
    WriteLogLine("<b>CGameEngine::[Root directory, %s]</b>", root);
    WriteLogLine("<b>CGameEngine::[Initializing game engine (%dKB) and developers' console (%dKB)]</b>",
                 EngineObjectBytes() / 1024, static_cast<int>(sizeof(CConsole) / 1024));
    WriteLogLine("<b>CGameEngine::[Local System Time - %d/%d/%d, %d:%d]</b>", t.tm_mon + 1, t.tm_mday,
                 t.tm_year + 1900, t.tm_hour, t.tm_min);
    m_Console.Printf("Initilized CGameEngine and CConsole ... ");
}

// The log is where failures are reported, so a log that cannot be written is
// said on standard error instead: once per log file, not once per lost line.
void WarnLogFileUnwritable(const char* logFileName)
{
    static char s_WarnedFor[sizeof(CEngineCore::m_LogFileName)] = {};
    if (strcmp(s_WarnedFor, logFileName) == 0)
        return;
    snprintf(s_WarnedFor, sizeof(s_WarnedFor), "%s", logFileName);
    fprintf(stderr, "WARNING - Unable to write the log file '%s'; log lines are lost.\n", logFileName);
}

namespace
{
    // The memory figure as the log line shows it, formatted again only when
    // the figure changes (it is read at most once a second).
    const char* MemoryFigureText(uint32_t bytes)
    {
        static bool     s_Formatted = false;
        static uint32_t s_Bytes = 0;
        static char     s_Text[32] = {};
        if (!s_Formatted || bytes != s_Bytes)
        {
            snprintf(s_Text, sizeof(s_Text), "%0.4f", bytes / kBytesPerGigabyte);
            s_Bytes = bytes;
            s_Formatted = true;
        }
        return s_Text;
    }

    bool LogLineWanted(const CEngineCore& engine)
    {
        if (!engine.m_LoggingOn)
            return false;
        if (g_ConfigExecuted && gv_use_logfile < 1.0f)
            return false;
        return engine.m_LogFileName[0] != '\0';
    }

    // One formatted message as a line of the HTML log. The file stays open for
    // the run and every line is flushed to the system at once, so a crash of
    // the program loses nothing. A log that cannot be opened or written loses
    // the line and says so once.
    void AppendLogLine(CEngineCore& engine, const char* message)
    {
        FILE* file = OpenLogFile(engine.m_LogFileName);
        if (!file)
        {
            WarnLogFileUnwritable(engine.m_LogFileName);
            return;
        }
        RefreshProcessMemory();
        const char* memory = MemoryFigureText(static_cast<uint32_t>(engine.m_ProcessMemory));
        bool written = fprintf(file, "<font size=1>[%0.3f Seconds] [%s GBytes RAM Used]</font> <font size=3>| %s</font><br>\n",
                               GetLogSeconds(), memory, message) >= 0;
        if (fflush(file) != 0 || !written)
        {
            WarnLogFileUnwritable(engine.m_LogFileName);
            CloseLogFile();   // the next line tries a fresh open
        }
    }
}

void CEngineCore::WriteLogLine(const char* format, ...)
{
    if (!LogLineWanted(*this))
        return;
    char message[kLogMessageSize];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    AppendLogLine(*this, message);
}

// Formats once and writes: the message is not copied again through the
// engine's own "%s".
void WriteLogLine(const char* format, ...)
{
    if (!g_pEngineCore || !LogLineWanted(*g_pEngineCore))
        return;
    char message[kLogMessageSize];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    AppendLogLine(*g_pEngineCore, message);
}

void CloseLogFile()
{
    if (g_LogFile)
        fclose(g_LogFile);
    g_LogFile = nullptr;
    g_LogFileOpenName[0] = '\0';
}

bool BuildLogFileName(char* out, size_t size, const char* root, const tm& localTime)
{
    char base[512];
    int length = snprintf(base, sizeof(base), "%s\\Data\\LogFiles\\%s_Log_%d-%d-%d_%d-%d", root, kProductWord,
                          localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_year + 1900, localTime.tm_hour,
                          localTime.tm_min);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(base))
        return false;
    for (int copy = 1; copy <= kMaxLogFilesPerMinute; ++copy)
    {
        length = copy == 1 ? snprintf(out, size, "%s.html", base) : snprintf(out, size, "%s_%d.html", base, copy);
        if (length < 0 || static_cast<size_t>(length) >= size)
            return false;
        if (!sys::FileExists(out))
            return true;
    }
    return true;   // every counter of the minute is taken: the last log is appended to
}

char* EscapeLogText(const char* text, char* out, size_t size)
{
    if (size == 0)
        return out;
    size_t length = 0;
    for (const char* c = text ? text : ""; *c; ++c)
    {
        const char* entity = *c == '&' ? "&amp;" : *c == '<' ? "&lt;" : *c == '>' ? "&gt;" : nullptr;
        size_t needed = entity ? strlen(entity) : 1;
        if (length + needed >= size)
            break;
        if (entity)
            memcpy(out + length, entity, needed);
        else
            out[length] = *c;
        length += needed;
    }
    out[length] = '\0';
    return out;
}

double GetLogSeconds()
{
    if (!g_pEngineCore->m_pTimer)
        return 0.0;
    double milliseconds = g_pEngineCore->m_pTimer->GetTime();
    return milliseconds > 0.0 ? milliseconds / 1000.0 : 0.0;
}
