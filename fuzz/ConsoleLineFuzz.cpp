// Typed and scripted console lines are outside input: any bytes must run
// through the interpreter and the script runner without reading or writing
// past a buffer. Lines that name a command reaching files, the network or the
// platform are left out, so that fuzzing changes nothing outside the process.
#include "engine/Console.h"
#include "platform/system/Paths.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
    // These names are compared by the index FindCommand gives, not by their text, so any word that
    // resolves to one of these commands is skipped too.
    const char* const kLeftOut[] = {
        "exec", "generate_package", "open_web_browser", "output_xml", "exit", "say", "rcon",
        "simulate_crash", "reload_shaders", "resetdevice", "slice_terrain", "play_song", "load_svg",
        "get_to_the_choppa", "generate_traffic", "bring_the_heat", "rocktool", "update_lights",
        "uncache_textures", "reset_physics", "clear_steam_stats",
    };

    bool IsLeftOut(CConsole& console, const std::string& line)
    {
        size_t start = line.find_first_not_of(" \t\r\n\v\f");
        if (start == std::string::npos)
            return false;
        // The first word runs to the next whitespace or to the end of the line; for "  exec a.cfg"
        // start is 2 and the word is "exec".
        std::string word = line.substr(start, line.find_first_of(" \t\r\n\v\f", start) - start);
        int index = console.FindCommand(word.c_str());
        for (const char* name : kLeftOut)
        {
            // The index >= 0 test keeps an unknown word from matching a left-out name that is also
            // not found.
            if (index >= 0 && index == console.FindCommand(name))
                return true;
        }
        return false;
    }

    std::string ScriptPath()
    {
        // Runs once: a fresh temporary folder becomes the data root, with /tmp if mkdtemp fails,
        // so the relative script name is written there.
        static std::string path = [] {
            char folder[] = "/tmp/consolefuzzXXXXXX";
            const char* made = mkdtemp(folder);
            sys::SetDataRoot(made ? made : "/tmp");
            return std::string("Fuzz.cfg");
        }();
        return path;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto console = std::make_unique<CConsole>();
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string script;
    size_t start = 0;
    // Using <= also handles the piece after the last newline: "a\nb" gives "a" then "b", and "a\n"
    // gives "a" then an empty line.
    while (start <= input.size())
    {
        size_t end = input.find('\n', start);
        std::string line = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? input.size() + 1 : end + 1;
        if (IsLeftOut(*console, line))
            continue;
        char buffer[CConsole::kLineLength] = {};
        // The copy stops at the buffer's length, and the rest of the zeroed buffer stays zero.
        memcpy(buffer, line.data(), std::min(line.size(), sizeof(buffer)));
        // The input size's low bit picks the third argument, so both values are exercised.
        console->ExecuteCommand(buffer, sizeof(buffer), (size & 1) != 0, true);
        // Only lines that passed the filter enter the script, so the config runner never sees a
        // left-out command.
        script += line;
        script += '\n';
    }

    FILE* file = sys::OpenFile(ScriptPath().c_str(), "wb");
    if (!file)
        return 0;
    fwrite(script.data(), 1, script.size(), file);
    fclose(file);
    console->ExecuteConfigFile(ScriptPath().c_str());
    console->m_Input[0] = '\0';
    // At most 128 bytes, stopping at the first zero byte; 300 bytes with no zero give a length of
    // 128.
    console->m_InputLength = static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(data), size < 128 ? size : 128));
    memcpy(console->m_Input, data, static_cast<size_t>(console->m_InputLength));
    console->m_Input[console->m_InputLength] = '\0';
    console->BuildSuggestions();
    return 0;
}
