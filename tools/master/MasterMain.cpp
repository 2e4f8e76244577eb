// skarnhold-master [--address A] [--port N] [--motd FILE] [--accounts FILE]
// skarnhold-master --accounts FILE --add-account NAME
//
// The master server as a program of its own: it listens on A (default
// 127.0.0.1) port N (default 5390), greets every connection with the message
// of the day (the first 2047 bytes of FILE, or a greeting of its own), lets
// the accounts of the accounts file log in (tools/master/MasterAccounts.h;
// without one every log-in is refused), and logs to standard output until
// SIGTERM or Ctrl+C.
//
// With --add-account it adds one account to the accounts file (made when
// missing) and ends: the password is the first line of standard input, so
// that it never shows in a process list or a shell history, and only its
// salted verifier is written.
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

#include <unistd.h>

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
        std::string accountsFile;
        std::string newAccount;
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
            else if (strcmp(argv[i - 1], "--accounts") == 0)
                options->accountsFile = value;
            else if (strcmp(argv[i - 1], "--add-account") == 0)
                options->newAccount = value;
            else
                return false;
        }
        return options->newAccount.empty() || !options->accountsFile.empty();
    }

    // The accounts of the file; a missing file is an empty store only when
    // an account is being added to it.
    bool LoadAccounts(const std::string& path, bool mayBeMissing, CMasterAccounts* accounts)
    {
        std::string why;
        if (accounts->Load(path.c_str(), &why) || (mayBeMissing && access(path.c_str(), F_OK) != 0))
            return true;
        printf("Master server: accounts '%s' not read (%s)\n", path.c_str(), why.c_str());
        return false;
    }

    int AddAccount(const Options& options)
    {
        CMasterAccounts accounts;
        if (!LoadAccounts(options.accountsFile, true, &accounts))
            return kFailedExitCode;
        char password[256] = {};
        bool read = fgets(password, sizeof(password), stdin) != nullptr;
        password[strcspn(password, "\r\n")] = '\0';
        std::string why;
        bool added = read && accounts.Add(options.newAccount.c_str(), password, &why);
        WipeLoginSecret(password, sizeof(password));
        if (!read)
            why = "no password on standard input";
        if (!added || !accounts.Save(options.accountsFile.c_str(), &why))
        {
            printf("Master server: account '%s' not added (%s)\n", options.newAccount.c_str(), why.c_str());
            return kFailedExitCode;
        }
        printf("Master server: account '%s' added to '%s'\n", options.newAccount.c_str(), options.accountsFile.c_str());
        return 0;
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
        fprintf(stderr, "usage: skarnhold-master [--address A] [--port N] [--motd FILE] [--accounts FILE]\n"
                        "       skarnhold-master --accounts FILE --add-account NAME   (password on standard input)\n");
        return kFailedExitCode;
    }
    if (!options.newAccount.empty())
        return AddAccount(options);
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
    if (!options.accountsFile.empty())
    {
        CMasterAccounts accounts;
        if (!LoadAccounts(options.accountsFile, false, &accounts))
            return kFailedExitCode;
        master.SetAccounts(accounts);
        printf("Master server: %d accounts\n", accounts.Count());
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
