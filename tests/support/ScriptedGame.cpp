// tests/support/ScriptedGame.cpp
#include "tests/support/ScriptedGame.h"

#include "tests/support/GameTree.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
    // The first TakeShot press lasts this long, and each later cycle lasts one second longer, up
    // to kLongestPressSeconds.
    const int kPressCycleSeconds = 2;
    const int kLongestPressSeconds = 8;
    // The wait after each tap in TapKeyUntilLog, and also its step through the time allowed.
    const int kTapSeconds = 5;
    const int kClickAttempts = 3;
    const int kClickSeconds = 10;
    const char kTapHold[] = "0.3";   // seconds a tap holds its key: less than a slow frame
    // PictureShowing gives up after this many pictures; one counts as showing only with more than
    // kFlatColours sampled colours.
    const int kFadePictures = 10;
    const int kFlatColours = 16;
    // The pointer over the window's top edge gives the window the keyboard.
    const ScreenPoint kKeyboardPoint = { 512, 10 };

    int Occurrences(const std::string& text, const std::string& what)
    {
        int count = 0;
        // Counts matches that do not overlap: "aa" in "aaaa" counts 2.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
            ++count;
        return count;
    }
}

CScriptedGame::CScriptedGame(const std::string& display, const std::string& game, const ProgramRun& run,
                             const fs::path& pictures, int stepSeconds)
    : m_Display(display), m_Game(game), m_Run(run), m_Pictures(pictures), m_StepSeconds(stepSeconds)
{
    // Emptied first, so numbered pictures from an earlier run cannot mix with this one's.
    fs::remove_all(m_Pictures);
    fs::create_directories(m_Pictures);
}

int CScriptedGame::Xdo(const std::string& arguments)
{
    const std::string command = "DISPLAY=" + m_Display + " xdotool " + arguments + " >/dev/null 2>&1";
    // The returned value is system's raw wait status, not xdotool's own exit code.
    return system(command.c_str());
}

bool CScriptedGame::FindWindow()
{
    // The first window id xdotool prints is kept, without its newline. MoveTo then uses it for
    // coordinates relative to the window.
    return WaitDraining(m_StepSeconds, [&] {
        FILE* pipe = popen(("DISPLAY=" + m_Display + " xdotool search --onlyvisible --pid " +
                            std::to_string(m_Run.pid) + " 2>/dev/null").c_str(),
                           "r");
        char line[64] = {};
        const bool found = pipe && fgets(line, sizeof line, pipe);
        if (pipe)
            pclose(pipe);
        if (found)
            m_Window = std::string(line, strcspn(line, "\n"));
        return found;
    });
}

void CScriptedGame::Drain()
{
    // After Finish, FinishProgram has closed the output descriptor, so it must not be read again.
    if (m_Finished)
        return;
    char buffer[8192];
    ssize_t got;
    // Stops when the pipe, made non-blocking by StartProgram, is empty.
    while ((got = read(m_Run.outputFd, buffer, sizeof buffer)) > 0)
        m_Output.append(buffer, static_cast<size_t>(got));
}

bool CScriptedGame::WaitDraining(int seconds, const std::function<bool()>& ready)
{
    return WaitFor(seconds, [&] {
        // Draining before each check keeps the game from stalling on a full pipe during long
        // waits, and lets Count see the newest lines.
        Drain();
        return ready();
    });
}

std::string CScriptedGame::Logs()
{
    Drain();
    return m_Output + ReadLogs(m_Game);
}

int CScriptedGame::Count(const std::string& text)
{
    Drain();
    // The output and the log file carry the same lines: the larger count.
    const int output = Occurrences(m_Output, text);
    // Summing would count each line twice; with 3 in the output and 2 in the files, the answer is
    // 3.
    const int files = Occurrences(ReadLogs(m_Game), text);
    return output > files ? output : files;
}

bool CScriptedGame::WaitForLog(const std::string& text, int times)
{
    return WaitForLog(text, times, m_StepSeconds);
}

bool CScriptedGame::WaitForLog(const std::string& text, int times, int seconds)
{
    return WaitDraining(seconds, [&] { return Count(text) >= times; });
}

void CScriptedGame::MoveTo(ScreenPoint p)
{
    const std::string window = m_Window.empty() ? "" : "--window " + m_Window + " ";
    Xdo("mousemove " + window + std::to_string(p.x) + " " + std::to_string(p.y));
}

bool CScriptedGame::HoldUntilLog(ScreenPoint p, const std::string& text, int times)
{
    MoveTo(p);
    Xdo("mousedown 1");
    // The button is released whether or not the text appeared.
    const bool seen = WaitForLog(text, times);
    Xdo("mouseup 1");
    return seen;
}

bool CScriptedGame::ClickButton(ScreenPoint p, const std::string& step)
{
    MoveTo(p);
    Xdo("mousedown 1");
    // The picture is taken while the button is down, so the press is both recorded and held across
    // at least one frame.
    const bool pressed = Picture(step + "-pressed");
    Xdo("mouseup 1");
    return pressed && Picture(step);
}

bool CScriptedGame::ClickButtonUntilLog(ScreenPoint p, const std::string& step, const std::string& text)
{
    // The count before the first click sets the target one higher, so an earlier match does not
    // count: with 2 already seen, it waits for 3.
    const int seen = Count(text);
    for (int attempt = 0; attempt < kClickAttempts; ++attempt)
        if (ClickButton(p, step) && WaitForLog(text, seen + 1, kClickSeconds))
            return true;
    return false;
}

bool CScriptedGame::HoldKeyUntilLog(const std::string& key, const std::string& text, int times)
{
    MoveTo(kKeyboardPoint);
    Xdo("keydown " + key);
    const bool seen = WaitForLog(text, times);
    Xdo("keyup " + key);
    return seen;
}

void CScriptedGame::HoldKeyFor(const std::string& key, int seconds)
{
    Xdo("keydown " + key);
    // A check that never succeeds keeps the key down for the full time while output is still
    // drained.
    WaitDraining(seconds, [] { return false; });
    Xdo("keyup " + key);
}

void CScriptedGame::TapKey(const std::string& key)
{
    MoveTo(kKeyboardPoint);
    // Down for a moment, not xdotool's instant press and release.
    Xdo("keydown " + key + " sleep " + kTapHold + " keyup " + key);
}

bool CScriptedGame::TapKeyUntilLog(const std::string& key, const std::string& text, int times, int seconds)
{
    // With seconds 12, taps come at 0, 5 and 10, so the wait can reach 15 seconds.
    for (int waited = 0; waited < seconds; waited += kTapSeconds)
    {
        Xdo("key " + key);
        if (WaitForLog(text, times, kTapSeconds))
            return true;
    }
    return false;
}

void CScriptedGame::TypeText(const std::string& text)
{
    Xdo("type --delay 150 '" + text + "'");
}

bool CScriptedGame::Picture(const std::string& step)
{
    return TakeShot() && Keep(step);
}

bool CScriptedGame::PictureUntil(const std::string& step, const std::function<bool(const ScreenPicture&)>& shows,
                                 int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (!TakeShot())
            return false;
        // Pictures that fail the check become m_Last and m_Before in turn but are not kept.
        if (shows(m_Last))
            return Keep(step);
    }
    // The last picture is kept even on failure, so it can be looked at afterwards.
    Keep(step);
    return false;
}

bool CScriptedGame::PictureShowing(const std::string& step)
{
    for (int attempt = 0; attempt < kFadePictures; ++attempt)
    {
        if (!TakeShot())
            return false;
        if (DistinctColours(m_Last, 8) > kFlatColours)
            return Keep(step);
    }
    return false;
}

// The game takes a picture when it sees the key go down, so a press that
// finds the key still seen as held from the last picture is let go and
// pressed again. Each cycle holds and leaves the key longer, so that frames
// slower than a cycle (a loaded machine, a world just started) still see
// the key up between two presses.
bool CScriptedGame::TakeShot()
{
    // m_Shots is the number the game should give its next screenshot file, counted from 0 by this
    // object.
    const fs::path file = Shot(m_Shots);
    bool written = false;
    // Each cycle waits twice its length. With m_StepSeconds 20, the total goes 4, 10, 18 and then
    // 28, so four cycles at most.
    for (int cycle = 0, waited = 0; !written && waited < m_StepSeconds; ++cycle)
    {
        const int seconds = std::min(kPressCycleSeconds + cycle, kLongestPressSeconds);
        Xdo("keydown F5");
        written = WaitDraining(seconds, [&] { return fs::exists(file); });
        Xdo("keyup F5");
        // The file can also appear after the key is released, so existence is checked again while
        // the key is up.
        written = written || WaitDraining(seconds, [&] { return fs::exists(file); });
        waited += 2 * seconds;
    }
    // The file exists before the game has finished writing it; ReadScreenPicture returns empty
    // until the size matches, so this waits up to 30 seconds for a whole picture.
    if (!written || !WaitDraining(30, [&] { return !ReadScreenPicture(ReadWhole(file)).Empty(); }))
        return false;
    ++m_Shots;
    // The previous picture becomes the one PictureBefore returns.
    m_Before = std::move(m_Last);
    m_Last = ReadScreenPicture(ReadWhole(file));
    return true;
}

bool CScriptedGame::Keep(const std::string& step)
{
    char name[96];
    // The count goes up before use, so the first kept file is "01-<step>.bmp". Keep copies the
    // last shot taken.
    snprintf(name, sizeof name, "%02d-%s.bmp", ++m_Kept, step.c_str());
    std::error_code error;
    fs::copy_file(Shot(m_Shots - 1), m_Pictures / name, fs::copy_options::overwrite_existing, error);
    return !error;
}

fs::path CScriptedGame::Shot(int number) const
{
    return fs::path(m_Game) / "data" / "screenshots" / ("Skarnhold_Screenshot" + std::to_string(number) + ".bmp");
}

void CScriptedGame::KeepLogs()
{
    Drain();
    std::ofstream(m_Pictures / "game-output.txt", std::ios::binary) << m_Output;
    // Error-code overloads keep a missing log folder or a failed copy from throwing.
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(m_Game) / "data" / "LogFiles", ignored))
        fs::copy_file(entry.path(), m_Pictures / entry.path().filename(), fs::copy_options::overwrite_existing, ignored);
}

void CScriptedGame::Terminate()
{
    // A finished run has already been reaped, so it is not signalled.
    if (!m_Finished)
        kill(m_Run.pid, SIGTERM);
}

void CScriptedGame::Restart(const ProgramRun& run)
{
    // The earlier start gets up to 10 seconds before it is killed. Its output stays in m_Output,
    // so counts go on from there.
    Finish(10);
    m_Run = run;
    m_Window.clear();
    m_Finished = false;
    m_ExitCode = -1;
}

bool CScriptedGame::Ended()
{
    Drain();
    // ProgramEnded does not reap, so Finish can still collect the exit code and the rest of the
    // output.
    return m_Finished || ProgramEnded(m_Run);
}

ProgramResult CScriptedGame::Finish(int seconds)
{
    // Repeated calls return the saved answer without touching the closed descriptors.
    if (m_Finished)
        return { m_ExitCode, m_Output };
    Drain();
    const ProgramResult result = FinishProgram(m_Run, seconds);
    m_Finished = true;
    m_Output += result.output;
    m_ExitCode = result.exitCode;
    return { m_ExitCode, m_Output };
}

std::string MissingForScriptedRun(const std::string& display)
{
    if (display.empty())
        return "no Xvfb";
    // Uses the shell's command -v to check whether xdotool is on the path.
    return system("command -v xdotool >/dev/null 2>&1") == 0 ? "" : "no xdotool";
}

std::vector<std::string> ScriptedGameEnvironment(const std::string& display, const std::string& lockFile)
{
    // The child sets these with putenv over what it inherits, so x11 replaces any video driver
    // already set in the test process.
    return { "DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SKARNHOLD_LOCK=" + lockFile };
}

bool UnderCI()
{
    // Only presence counts; an empty value also means CI.
    return getenv("CI") != nullptr;
}
