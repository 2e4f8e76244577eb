/*
 * SetUp saves the engine's log switch, its log file name and gv_use_logfile, then turns logging on
 * and builds a fresh log name. TearDown puts all three back, and Log() reads the named file whole.
 */
#include "tests/support/LoggedRootTest.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "platform/system/Paths.h"

#include <cstdio>
#include <cstring>

static_assert(sizeof(CEngineCore::m_LogFileName) == 256, "the saved log name must hold the engine's");

void LoggedRootTest::SetUp()
{
    m_SavedLoggingOn = g_pEngineCore->m_LoggingOn;
    memcpy(m_SavedName, g_pEngineCore->m_LogFileName, sizeof(m_SavedName));
    m_SavedUseLogfile = gv_use_logfile;
    g_pEngineCore->m_LoggingOn = true;
    gv_use_logfile = 1.0f;
    g_pEngineCore->CreateLogFileName();
}

void LoggedRootTest::TearDown()
{
    g_pEngineCore->m_LoggingOn = m_SavedLoggingOn;
    memcpy(g_pEngineCore->m_LogFileName, m_SavedName, sizeof(m_SavedName));
    gv_use_logfile = m_SavedUseLogfile;
}

std::string LoggedRootTest::Log() const
{
    std::string text;
    FILE* file = sys::OpenFile(g_pEngineCore->m_LogFileName, "rb");
    char chunk[4096];
    // Reads in 4 KiB chunks until fread returns 0; a file that cannot be opened gives an empty
    // string.
    for (size_t got; file && (got = fread(chunk, 1, sizeof(chunk), file)) > 0;)
        text.append(chunk, got);
    if (file)
        fclose(file);
    return text;
}
