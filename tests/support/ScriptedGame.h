// tests/support/ScriptedGame.h
//
// The real game under a virtual display, played as a player plays it: the
// pointer moved and its button held with xdotool, keys held until the game's
// log says a frame saw them, text typed, and the game's own screenshot key
// (F5) picturing the screen. The game's output is drained while the test
// waits, so that a long run never blocks the game on a full pipe; waits look
// at that output and at the game's log files. The pictures are copied to a
// folder of the test's choosing, numbered in the order taken and named by
// step.
#pragma once

#include "tests/support/RunProgram.h"
#include "tests/support/ScreenPicture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct ScreenPoint
{
    int x, y;
};

class CScriptedGame
{
public:
    // `game` is the data root the program runs in; the folder `pictures` is
    // emptied and made.
    CScriptedGame(const std::string& display, const std::string& game, const ProgramRun& run,
                  const std::filesystem::path& pictures, int stepSeconds);

    // xdotool on the display; its exit status.
    int Xdo(const std::string& arguments);
    // The game's visible window, found by its process.
    bool FindWindow();

    // The output so far (drained first) followed by the game's log files.
    std::string Logs();
    // Waits until the output and logs hold `text` at least `times` times.
    bool WaitForLog(const std::string& text, int times = 1);
    bool WaitForLog(const std::string& text, int times, int seconds);
    int  Count(const std::string& text);

    void MoveTo(ScreenPoint p);
    // Holds the left button at p until the log holds `text` `times` times.
    bool HoldUntilLog(ScreenPoint p, const std::string& text, int times = 1);
    // A button that acts on its release: held until a frame has pictured
    // the press, then let go, and pictured again.
    bool ClickButton(ScreenPoint p, const std::string& step);
    // Clicks the button until the log holds `text`: a click in the GUI's
    // guard time after the click that opened its window is not taken, and at
    // a few frames a second a whole click can fall inside it.
    bool ClickButtonUntilLog(ScreenPoint p, const std::string& step, const std::string& text);
    // Holds a key (an xdotool key name) until the log holds `text`.
    bool HoldKeyUntilLog(const std::string& key, const std::string& text, int times = 1);
    // Holds a key for the given frames' worth of the game's log growing:
    // at least `seconds`, so slow frames still see it held.
    void HoldKeyFor(const std::string& key, int seconds);
    // One tap of a key: the pointer over the window's top edge, the key
    // down for less than a slow frame.
    void TapKey(const std::string& key);
    // Taps a key (a press shorter than a frame) every few seconds until the
    // log holds `text` `times` times, for at most `seconds`.
    bool TapKeyUntilLog(const std::string& key, const std::string& text, int times, int seconds);
    void TypeText(const std::string& text);

    // The screenshot key until the next picture exists, kept under the step's name.
    bool Picture(const std::string& step);
    // Pictures until one shows more than a flat colour (the screen fades
    // in from black after each change of game flow).
    bool PictureShowing(const std::string& step);
    // Pictures (at most `attempts`) until one satisfies `shows`; the last
    // kept under the step's name.
    bool PictureUntil(const std::string& step, const std::function<bool(const ScreenPicture&)>& shows, int attempts);
    const ScreenPicture& LastPicture() const { return m_Last; }
    const ScreenPicture& PictureBefore() const { return m_Before; }

    // Copies the game's output and log files into the pictures' folder.
    void KeepLogs();
    // Waits for the program's end (killing it after `seconds`); its exit
    // code, -1 when killed, and its whole output. Asked again, the same answer.
    ProgramResult Finish(int seconds);
    void          Terminate();   // SIGTERM to the game
    // The program started again (`run`) on the same tree and display, once
    // the game has ended (a game still running is finished first). Its output follows the earlier
    // start's, so counts of lines go on from there, as the log files' do;
    // the pictures go on being numbered.
    void          Restart(const ProgramRun& run);
    bool Ended();

private:
    bool TakeShot();
    bool Keep(const std::string& step);
    void Drain();
    bool WaitDraining(int seconds, const std::function<bool()>& ready);
    std::filesystem::path Shot(int number) const;

    std::string           m_Display;
    std::string           m_Game;
    ProgramRun            m_Run;
    std::string           m_Output;
    std::string           m_Window;
    std::filesystem::path m_Pictures;
    int                   m_StepSeconds;
    int                   m_Shots = 0;
    int                   m_Kept = 0;
    ScreenPicture         m_Last;
    ScreenPicture         m_Before;
    bool                  m_Finished = false;
    int                   m_ExitCode = -1;
};

bool UnderCI();
// What keeps a scripted run off this machine: "" when it has a virtual
// display up and xdotool.
std::string MissingForScriptedRun(const std::string& display);
// The game's environment on the display, with a lock file in its root.
std::vector<std::string> ScriptedGameEnvironment(const std::string& display, const std::string& lockFile);
