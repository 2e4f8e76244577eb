/*
 * Runs the game process from start to exit. It allows one running copy, parses the switches and
 * loads the crash-trap library, then lets RunSwitches end the process for an offline job.
 * Otherwise it locks down the keyboard, starts the engine and runs the main loop. The loop pumps
 * window messages and runs one frame whenever the queue is empty. Platform services shut down
 * before the engine. The exit code comes from g_Engine.m_Msg, which the loop leaves holding the
 * quit message when one ended it.
 */
#include "engine/CommandLine.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineState.h"
#include "engine/Oculus.h"
#include "engine/TextureLodJob.h"
#include "program/WinMain.h"
#include "engine/XAudio.h"
#include "net/Client.h"
#include "net/Steamworks.h"
#include "physics/Havok.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"
#include "platform/system/SharedLibrary.h"
#include "platform/system/Termination.h"
#include "platform/system/Window.h"

#include <cstdlib>


namespace
{
    // Loaded from the program's folder; if it fails to load, the game only logs a warning and
    // carries on.
    const char* kCrashTrapLibrary = "crdet.so";
    // Engine-timer time of the last minimised warning; starting at 0, the first warning comes once
    // the timer passes 1000.
    double      g_MinimizedLogTime = 0.0;

    // An offline job that fails ends the process with this code, never with 0.
    const int kJobFailedExitCode = 2;

    // True when "ver.txt" was written whole; a write or close that fails (a
    // read-only folder, a full disk) is a failure too.
    bool RunVersionJob()
    {
        FILE* file = sys::OpenFile("ver.txt", "wb");
        bool written = false;
        if (file)
        {
            g_Engine.WriteVersionFile(file);
            // Flushing first makes buffered write errors show up before the close.
            written = fflush(file) == 0 && !ferror(file);
            // The close is evaluated before `written`, so the file is closed even when the flush
            // failed.
            written = fclose(file) == 0 && written;
        }
        if (!written)
            MessageBox(nullptr, "CGameEngine::WriteVersionFile() failed!", "Error!", MB_ICONEXCLAMATION);
        return written;
    }

    // Runs the offline jobs, which end the process; returns for the game.
    void RunSwitches(const LaunchSwitches& switches)
    {
        // ActiveX only records the host window and falls through to the game; GenTextures and
        // Version never return.
        switch (switches.mode)
        {
        case LaunchMode::ActiveX:
            g_HostWindow = switches.hostWindow;
            g_Console.Printf("WARNING - There is no host window on this system; the game runs in its own window.");
            break;
        case LaunchMode::GenTextures:
            // An empty source (first character 0) selects kDefaultTextureSource; a negative result
            // ends with code 2.
            exit(RunTextureLodJob(switches.textureSource[0] ? switches.textureSource : kDefaultTextureSource) >= 0
                     ? 0 : kJobFailedExitCode);
        case LaunchMode::Version:
            exit(RunVersionJob() ? 0 : kJobFailedExitCode);
        default:
            break;
        }
    }

    // The game runs in its own window: a host window is only followed when the
    // window layer knows it.
    void FollowHostWindow(CGameEngine& engine)
    {
        RECT host;
        // Runs every frame; a zero or unknown handle makes GetWindowRect fail, so nothing moves.
        // Only the position is copied, and the window keeps its own size.
        if (g_HostWindow && GetWindowRect(reinterpret_cast<HWND>(static_cast<uintptr_t>(g_HostWindow)), &host))
        {
            RECT own;
            GetWindowRect(engine.m_hWnd, &own);
            MoveWindow(engine.m_hWnd, host.left, host.top, own.right - own.left, own.bottom - own.top, false);
        }
    }
}

// The quit message carries the code; a requested exit (the engine state set
// to -1 by `exit` or the menu) ends with 0, whatever message came last.
int MainLoopExitCode(const CGameEngine& engine)
{
    // RunMainLoop breaks straight after a WM_QUIT, so the message is still here after the
    // shutdown.
    if (engine.m_Msg.message == WM_QUIT)
        return static_cast<int>(engine.m_Msg.wParam);
    return 0;
}

bool ShouldWarnMinimized(double now, double* lastWarningTime)
{
    // Example: last 0, now 1500 gives true and stores 1500; now 2400 is only 900 later and gives
    // false. A gap of exactly 1000 is also false.
    if (now - *lastWarningTime <= 1000.0)
        return false;
    *lastWarningTime = now;
    return true;
}

void InstallKeyboardLockdown(CGameEngine& engine, KeyboardLockdown* lockdown)
{
    // Cleared first, so ShutdownServices restores nothing when the lock-down is skipped.
    lockdown->installed = false;
    // Skipped only when both console variables allow their keys.
    if (gv_allow_win_and_sticky_keys > 0.0f && gv_allow_alt_tab > 0.0f)
        return;
    // The current accessibility settings are saved before the shortcuts are turned off;
    // ShutdownServices writes them back.
    SystemParametersInfo(SPI_GETSTICKYKEYS, sizeof(STICKYKEYS), &g_SavedStickyKeys, 0);
    SystemParametersInfo(SPI_GETTOGGLEKEYS, sizeof(TOGGLEKEYS), &g_SavedToggleKeys, 0);
    SystemParametersInfo(SPI_GETFILTERKEYS, sizeof(FILTERKEYS), &g_SavedFilterKeys, 0);
    CWindowsInterface::SetAccessibilityShortcuts(false);
    engine.m_hKeyboardHook = SetWindowsHookEx(
        WH_KEYBOARD_LL, &CWindowsInterface::LowLevelKeyboardHook, engine.m_hInstance, 0);
    lockdown->installed = true;
    engine.m_Console.Printf("Hooking low-level keyboard callback into .exe");
}

// A termination request (SIGTERM) ends the game as `exit` does: the engine
// state goes to -1 and the loop ends, so the shutdown runs in its order.
bool EndOnTerminationRequest(CGameEngine& engine)
{
    if (!sys::TerminationRequested())
        return false;
    engine.m_Console.Printf("CGameEngine::[Termination requested; ending in order]");
    engine.m_EngineState = ENGINE_STATE_EXITING;
    return true;
}

void RunMainLoop(CGameEngine& engine)
{
    if (engine.m_Msg.message == WM_QUIT)
        return;
    // The termination check runs before every iteration, including the first.
    while (engine.m_EngineState != ENGINE_STATE_EXITING && !EndOnTerminationRequest(engine))
    {
        // Waiting messages are all handled before any frame runs.
        if (PeekMessage(&engine.m_Msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&engine.m_Msg);
            DispatchMessage(&engine.m_Msg);
        }
        else
        {
            FollowHostWindow(engine);
            engine.Frame();
            if (IsIconic(engine.m_hWnd))
            {
                if (ShouldWarnMinimized(engine.m_pTimer->GetTime(), &g_MinimizedLogTime))
                    engine.m_Console.Printf("WARNING - Window is minimized - intentionally reducing frame-rate to lower CPU usage.");
                // Sleeping 150 ms per frame while minimised holds the frame rate down.
                Sleep(150);
            }
            // Marks the client area painted, so Windows stops queuing WM_PAINT for it.
            ValidateRect(engine.m_hWnd, nullptr);
        }
        if (engine.m_Msg.message == WM_QUIT)
            break;
    }
}

void ShutdownServices(CGameEngine& engine, const KeyboardLockdown& lockdown, HMODULE crashTrap)
{
    // The hook and the saved key settings are touched only if InstallKeyboardLockdown got past its
    // early return.
    if (lockdown.installed)
    {
        UnhookWindowsHookEx(engine.m_hKeyboardHook);
        engine.m_hKeyboardHook = nullptr;
        SystemParametersInfo(SPI_SETSTICKYKEYS, sizeof(STICKYKEYS), &g_SavedStickyKeys, 0);
        SystemParametersInfo(SPI_SETTOGGLEKEYS, sizeof(TOGGLEKEYS), &g_SavedToggleKeys, 0);
        SystemParametersInfo(SPI_SETFILTERKEYS, sizeof(FILTERKEYS), &g_SavedFilterKeys, 0);
    }
    g_Client.Disconnect();
    g_Engine.m_XAudio.Shutdown();
    CHavok::Shutdown();
    CSteamworks::Shutdown();
    ShutdownOculus();
    // The crash trap is freed last, so it stays loaded while the other services shut down.
    sys::FreeLibrary(crashTrap);
}

int wWinMain(HINSTANCE instance, HINSTANCE, const char* commandLine, int)
{
    // Installed first, so a SIGTERM during start-up is seen before the window shows and by the
    // loop.
    sys::InstallTerminationHandlers();
    if (sys::AcquireInstanceLock() == sys::InstanceLockResult::AlreadyRunning)
    {
        MessageBox(nullptr, "'Skarnhold' is already running!", "Unable to Start Game!", MB_ICONERROR);
        // A second copy ends here, before any library or engine state is loaded.
        return 1;
    }
    LaunchSwitches switches;
    ParseLaunchSwitches(commandLine, &switches);

    HMODULE crashTrap = sys::LoadLibraryBesideProgram(kCrashTrapLibrary);
    if (!crashTrap)
        g_Console.Printf("WARNING! Unable to load the crdet.dll.....crash will NOT get trapped.");

    // An offline job exits here, before the keyboard lock-down and the engine's Initialize.
    RunSwitches(switches);

    // Needed before InstallKeyboardLockdown, which passes the instance to SetWindowsHookEx.
    g_Engine.m_hInstance = instance;
    KeyboardLockdown lockdown;
    InstallKeyboardLockdown(g_Engine, &lockdown);
    g_Engine.Initialize();
    // If termination came during Initialize, the window stays hidden and the loop ends at once.
    if (!sys::TerminationRequested())
        g_Engine.ShowGameWindow();

    RunMainLoop(g_Engine);

    // Services go down before the engine's Shutdown; the exit code is read after both.
    ShutdownServices(g_Engine, lockdown, crashTrap);
    g_Engine.Shutdown();
    return MainLoopExitCode(g_Engine);
}
