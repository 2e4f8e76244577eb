// skarnhold-master [--address A] [--port N] [--motd FILE]
//
// The master server as a program of its own: it listens on A (default
// 127.0.0.1) port N (default 5390), greets every connection with the message
// of the day (the first 2047 bytes of FILE, or a greeting of its own), and
// logs to standard output until SIGTERM or Ctrl+C.
#include "tools/master/MasterServer.h"

#include "platform/system/Log.h"
#include "platform/system/RegularFile.h"
#include "platform/system/Termination.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
    const int kFailedExitCode = 2;

    void PrintLine(const char* line)
    {
        printf("%s\n", line);
        fflush(stdout);
    }

    struct Options
    {
        std::string address = "127.0.0.1";
        long        port = 5390;
        std::string motdFile;
    };

    bool ParseOptions(int argc, char** argv, Options* options)
    {
        for (int i = 1; i < argc; ++i)
        {
            if (i + 1 >= argc)
                return false;
            const char* value = argv[++i];
            if (strcmp(argv[i - 1], "--address") == 0)
                options->address = value;
            else if (strcmp(argv[i - 1], "--port") == 0)
            {
                char* end = nullptr;
                options->port = strtol(value, &end, 10);
                if (*end != '\0' || options->port < 0 || options->port > 65535)
                    return false;
            }
            else if (strcmp(argv[i - 1], "--motd") == 0)
                options->motdFile = value;
            else
                return false;
        }
        return true;
    }

    bool ReadMessageOfTheDay(const std::string& path, std::string* text)
    {
        std::vector<uint8_t> bytes;
        sys::RegularFile     status = sys::ReadRegularFile(path.c_str(), 64 * 1024, &bytes);
        if (status != sys::RegularFile::Ok)
        {
            printf("Master server: message of the day '%s' not read (%s)\n", path.c_str(), sys::RegularFileRefusal(status));
            return false;
        }
        text->assign(bytes.begin(), bytes.end());
        return true;
    }
}

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options))
    {
        fprintf(stderr, "usage: skarnhold-master [--address A] [--port N] [--motd FILE]\n");
        return kFailedExitCode;
    }
    sys::SetLogSink(&PrintLine);
    sys::InstallTerminationHandlers();
    CMasterServer master(&PrintLine);
    if (!options.motdFile.empty())
    {
        std::string text;
        if (!ReadMessageOfTheDay(options.motdFile, &text))
            return kFailedExitCode;
        master.SetMessageOfTheDay(text);
    }
    if (!master.Start(options.address.c_str(), static_cast<uint16_t>(options.port)))
        return kFailedExitCode;
    while (!sys::TerminationRequested())
    {
        master.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    PrintLine("Master server stopping.");
    master.Stop();
    return 0;
}
