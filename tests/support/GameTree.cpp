#include "tests/support/GameTree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
    // The demo world's navigation takes minutes to build under the sanitizers
    // and is the same for every tree the generators lay out, so one test's
    // game builds it and the others copy it. The test that finds none kept
    // holds the lock until its game has built it (or the test ends), so the
    // others wait instead of all building it at once.
    const char kNavigationCache[] = "data/cache/NavMeshOutput.dat";
    const char kNavigationBuilt[] = "ComputeNavMesh::[... Completed computing mesh pathfinding data!]";
    int         g_NavigationLock = -1;   // held while this test's game builds the navigation
    std::string g_NavigationGame;
    std::string g_NavigationStamp;   // what that game's navigation is built from

    fs::path KeptNavigationFolder() { return fs::path(SKARNHOLD_EXE).parent_path() / "demo-navigation"; }

    // The newest of what the world is made from: the program, the generators
    // and the data tree's sources. A change to any of them makes the kept
    // navigation stale.
    std::string NavigationStamp()
    {
        std::error_code failed;
        fs::file_time_type newest = fs::last_write_time(SKARNHOLD_EXE, failed);
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(SKARNHOLD_EXE).parent_path(), failed))
            if (entry.path().filename().string().rfind("Make", 0) == 0)
                newest = std::max(newest, entry.last_write_time(failed));
        fs::recursive_directory_iterator entry(fs::path(SKARNHOLD_SOURCE_ROOT) / "data", failed);
        for (; !failed && entry != fs::recursive_directory_iterator(); entry.increment(failed))
            newest = std::max(newest, entry->last_write_time(failed));
        return std::to_string(newest.time_since_epoch().count());
    }

    void ShareNavigationCache(const std::string& game)
    {
        const fs::path folder = KeptNavigationFolder();
        std::error_code failed;
        fs::create_directories(folder, failed);
        // Close-on-exec: a game started by this test must not inherit the lock.
        const int lock = open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0 || flock(lock, LOCK_EX) != 0)
        {
            std::fprintf(stderr, "no lock on the kept navigation in %s; this game builds its own\n", folder.c_str());
            if (lock >= 0)
                close(lock);
            return;
        }
        const std::string stamp = NavigationStamp();
        if (ReadWhole(folder / "stamp") == stamp &&
            fs::copy_file(folder / "NavMeshOutput.dat", fs::path(game) / kNavigationCache,
                          fs::copy_options::overwrite_existing, failed))
        {
            close(lock);
            return;
        }
        g_NavigationLock = lock;
        g_NavigationGame = game;
        g_NavigationStamp = stamp;
    }

    // Once the building test's game has written its navigation, it is kept
    // for the others and the lock let go.
    void KeepNavigationOnceBuilt(const std::string& game, const std::string& logs)
    {
        if (g_NavigationLock < 0 || game != g_NavigationGame || logs.find(kNavigationBuilt) == std::string::npos)
            return;
        const fs::path folder = KeptNavigationFolder();
        std::error_code failed;
        if (fs::copy_file(fs::path(game) / kNavigationCache, folder / "NavMeshOutput.dat",
                          fs::copy_options::overwrite_existing, failed))
            std::ofstream(folder / "stamp", std::ios::binary) << g_NavigationStamp;
        else
            std::fprintf(stderr, "the built navigation was not kept: %s\n", failed.message().c_str());
        close(g_NavigationLock);
        g_NavigationLock = -1;
    }

    int RunTool(const std::string& tool, const std::string& source, const std::string& game)
    {
        pid_t pid = fork();
        if (pid == 0)
        {
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            execl(tool.c_str(), tool.c_str(), source.c_str(), game.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

bool PressKey(const std::string& display, unsigned long keysym, const std::function<bool()>& done)
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    bool pressed = false;
    if (x11 && xtst)
    {
        auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
        auto keycode = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11, "XKeysymToKeycode"));
        auto flush = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFlush"));
        auto closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
        auto motion = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
            dlsym(xtst, "XTestFakeMotionEvent"));
        auto key = reinterpret_cast<int (*)(void*, unsigned int, int, unsigned long)>(
            dlsym(xtst, "XTestFakeKeyEvent"));
        void* connection = open && keycode && flush && closeDisplay && motion && key ? open(display.c_str())
                                                                                    : nullptr;
        if (connection)
        {
            // The pointer over the window gives it the keyboard.
            motion(connection, -1, 512, 384, 0);
            unsigned int code = keycode(connection, keysym);
            key(connection, code, 1, 0);
            flush(connection);
            WaitFor(60, done);
            key(connection, code, 0, 0);
            flush(connection);
            closeDisplay(connection);
            pressed = code != 0;
        }
    }
    if (xtst)
        dlclose(xtst);
    if (x11)
        dlclose(x11);
    return pressed;
}


void KeepBuiltNavigation()
{
    if (g_NavigationLock >= 0)
        ReadLogs(g_NavigationGame);
}

bool LayOutGameTree(const std::string& game, std::string* error)
{
    const fs::path source = SKARNHOLD_SOURCE_ROOT;
    const fs::path tools = fs::path(SKARNHOLD_EXE).parent_path();
    std::error_code failed;
    fs::copy(source / "data", fs::path(game) / "data", fs::copy_options::recursive, failed);
    for (const char* name : { "Credits.dat", "Config.cfg", "Settings.xml", "Online.xml" })
        fs::rename(fs::path(game) / "data" / name, fs::path(game) / name, failed);
    if (failed)
    {
        *error = "copying the data tree: " + failed.message();
        return false;
    }
    std::set<std::string> makers;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "tools"))
    {
        const std::string name = entry.path().stem().string();
        if (name.rfind("Make", 0) == 0 && entry.path().extension() == ".cpp" && name != "MakePackage")
            makers.insert(name);
    }
    makers.insert("~MakePackage");   // sorts last
    for (std::string name : makers)
    {
        if (name[0] == '~')
            name.erase(0, 1);
        if (RunTool((tools / name).string(), source.string(), game) != 0)
        {
            *error = name + " failed";
            return false;
        }
    }
    ShareNavigationCache(game);
    return true;
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReadLogs(const std::string& game)
{
    std::string logs;
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(game) / "data" / "LogFiles", failed))
        logs += ReadWhole(entry.path());
    KeepNavigationOnceBuilt(game, logs);
    return logs;
}

bool WaitFor(int seconds, const std::function<bool()>& ready)
{
    for (int tenth = 0; tenth < seconds * 10; ++tenth)
    {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ready();
}
