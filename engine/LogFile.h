// engine/LogFile.h
//
// The HTML log of a run: "<root>\Data\LogFiles\Skarnhold_Log_M-D-Y_h-m.html",
// one line per report, each stamped with the seconds of the engine timer and
// the process's working set:
//   "<font size=1>[%0.3f Seconds] [%0.4f GBytes RAM Used]</font> <font size=3>| %s</font><br>\n"
// CEngineCore::WriteLogLine appends a line (engine/GameEngineLog.cpp); the
// console's reports reach it through CConsole::Printf. The file is opened by
// its absolute path once and kept open for the run; every line is flushed at
// once, so everything written survives a crash of the program, and the
// working directory is never changed. A log that cannot be opened or written
// is said once on standard error. The working set is read at most once a
// second (RefreshProcessMemory, engine/EngineLog.h).
//
// A run that starts in the same minute as an earlier one keeps the earlier
// log: its own name gets a counter ("..._19-5_2.html").
//
// The log is a web page, so outside text that goes into it is escaped with
// EscapeLogText; the markup of the formats themselves stays.
//
// Gate: nothing is written while the engine's logging flag is off. Until the
// start-up has executed "Config.cfg" every line is written; from then on
// (g_ConfigExecuted) a line is written only while gv_use_logfile is at least 1.
//
// Threads: main thread only; no lock.
#pragma once

#include <cstddef>
#include <ctime>

const int kLogMessageSize = 1028;   // a message is cut at 1027 characters

// Set by the start-up right after "Config.cfg" has run.
extern bool g_ConfigExecuted;

// The log file's name for the given root folder and local time: the first of
// "...\Skarnhold_Log_M-D-Y_h-m.html", "..._2.html", "..._3.html", ... that
// does not exist yet. False when the name does not fit `size`.
bool BuildLogFileName(char* out, size_t size, const char* root, const tm& localTime);

// Copies `text` into `out` with &, < and > written as HTML entities. Cut at
// `size` without splitting an entity; always terminated. Returns `out`.
char* EscapeLogText(const char* text, char* out, size_t size);

// Closes the log kept open, if any; the next line opens the log named then.
// Naming a new log (CreateLogFileName) does it too.
void CloseLogFile();

// Says on standard error that the log cannot be written, the first time
// this happens for a given log file name; called by WriteLogLine.
void WarnLogFileUnwritable(const char* logFileName);

// Seconds of the engine timer for a log stamp: 0 before the timer exists or
// while its time is not positive.
double GetLogSeconds();
