#include "tests/support/GameTree.h"

#include <chrono>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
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
