// The process entry: the command line is passed on whole, program path
// included, because the switches are found anywhere in it.
#include "program/DedicatedServer.h"
#include "program/WinMain.h"
#include "platform/system/SanitizerDefaults.h"

#include <string>

int main(int argc, char** argv)
{
    if (IsDedicatedServerCommand(argc, argv))
        return RunDedicatedServer(argc, argv);
    std::string commandLine;
    for (int i = 0; i < argc; ++i)
    {
        if (i > 0)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return wWinMain(nullptr, nullptr, commandLine.c_str(), 0);
}
