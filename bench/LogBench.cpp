// The cost of one log line: the HTML log's own line, a console line (kept in
// the console's buffer, logged and echoed to standard error, here sent to
// /dev/null), and a path look-up right after a log line, which must still
// find its folder listings cached.
#include "engine/Console.h"
#include "engine/EngineLog.h"
#include "engine/GameEngine.h"
#include "engine/LogFile.h"
#include "engine/VX_Timer.h"
#include "platform/system/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
    // A temporary root with a fresh log, logging on and a real engine timer;
    // everything put back and the folder removed when it goes.
    class CBenchLog
    {
    public:
        CBenchLog()
        {
            m_Root = (std::filesystem::temp_directory_path() / "skarnhold-logbench-XXXXXX").string();
            if (!mkdtemp(m_Root.data()))
            {
                m_Root.clear();
                return;
            }
            std::filesystem::create_directories(m_Root + "/data/textures/lod1");
            std::ofstream(m_Root + "/data/textures/lod1/Brick.png") << "x";
            sys::SetDataRoot(m_Root);
            m_pSavedTimer = g_Engine.m_pTimer;
            m_pTimer = CreateWin32Timer();
            g_Engine.m_pTimer = m_pTimer;
            g_Engine.m_LoggingOn = true;
            g_ConfigExecuted = false;
            g_Engine.CreateLogFileName();
            m_SavedStderr = dup(2);
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            close(quiet);
        }

        ~CBenchLog()
        {
            if (m_SavedStderr >= 0)
            {
                dup2(m_SavedStderr, 2);
                close(m_SavedStderr);
            }
            CloseLogFile();
            g_Engine.m_LoggingOn = false;
            g_Engine.m_LogFileName[0] = '\0';
            g_Engine.m_pTimer = m_pSavedTimer;
            delete m_pTimer;
            sys::SetDataRoot("");
            if (!m_Root.empty())
                std::filesystem::remove_all(m_Root);
        }

        bool Ready() const { return !m_Root.empty() && g_Engine.m_LogFileName[0] != '\0'; }

    private:
        std::string m_Root;
        VX_Timer*   m_pTimer = nullptr;
        VX_Timer*   m_pSavedTimer = nullptr;
        int         m_SavedStderr = -1;
    };

    // Runs `step` once per iteration with the benchmark's own log open.
    template <typename Step>
    void RunWithLog(benchmark::State& state, Step step)
    {
        CBenchLog log;
        if (!log.Ready())
        {
            state.SkipWithError("no log");
            return;
        }
        int i = 0;
        for (auto _ : state)
            step(++i);
    }

    void BM_LogLine(benchmark::State& state)
    {
        RunWithLog(state, [](int i) { WriteLogLine("<b>CBench::[line %d of the log benchmark]</b>", i); });
    }
    BENCHMARK(BM_LogLine);

    void BM_ConsoleLine(benchmark::State& state)
    {
        RunWithLog(state, [](int i) { g_Console.Printf("CBench::[console line %d]", i); });
    }
    BENCHMARK(BM_ConsoleLine);

    void BM_PathLookupAfterLogLine(benchmark::State& state)
    {
        RunWithLog(state, [](int i) {
            WriteLogLine("<b>CBench::[loading texture %d]</b>", i);
            benchmark::DoNotOptimize(sys::ResolvePath("Data\\Textures\\LOD1\\brick.PNG"));
        });
    }
    BENCHMARK(BM_PathLookupAfterLogLine);
}
