/*
 * Implements the console's reporting and its command interpreter. Printf stores a line in the ring
 * and forwards it to the HTML log and standard error. ExecuteCommand splits a line into a name and
 * one argument and keeps password lines out of echo and history. It then dispatches to the game's
 * handler through s_RunCommand when one is installed, or else to a console variable. OnChar and
 * OnKeyDown edit the input line, recall history and scroll, ignoring key repeats that come sooner
 * than fixed intervals of the engine timer.
 */
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineLog.h"
#include "engine/EngineTimer.h"
#include "engine/EngineCore.h"
#include "engine/LogFile.h"
#include "engine/TextHelpers.h"
#include "platform/system/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// The commands, in the order of their index, of listing and of completion.
const char g_ConsoleCommandNames[kNumConsoleCommands][kConsoleCommandNameLength] = {
    "clear",
    "exit",
    "help",
    "version",
    "command_list",
    "variable_list",
    "exec",
    "define_item",
    "define_vehicle",
    "loadmap",
    "savemap",
    "define_fnames",
    "define_lnames",
    "define_nnames",
    "define_gang",
    "view_actor",
    "view_vehicle",
    "generate_package",
    "say",
    "simulate_crash",
    "show_me_the_money",
    "i_win_sucka",
    "rcon_password",
    "rcon",
    "open_web_browser",
    "reset_physics",
    "kill",
    "reload_shaders",
    "hdr_key_val",
    "uncache_textures",
    "resetdevice",
    "resize_vbs",
    "slice_terrain",
    "set_gravity",
    "adjust_forcefield",
    "adjust_cap_point",
    "kill_robot",
    "get_to_the_choppa",
    "need_a_ride",
    "play_song",
    "stop_song",
    "ping_steam_server",
    "view_steam_stats",
    "clear_steam_stats",
    "goto_entity",
    "give_weapon",
    "terrain_wireframe",
    "terrain_lod",
    "update_lights",
    "output_xml",
    "oculus_status",
    "oculus_reset",
    "light_my_fire",
    "weather_rain",
    "load_svg",
    "rocktool",
    "toggle_war_room",
    "generate_traffic",
    "entity_list",
    "control_entity",
    "bring_the_heat",
    "test_help_system",
    "start_recording",
    "stop_recording",
    "play_recording",
    "test_achievement",
    "weather_fog",
    "weather_snow",
    "weather_clear",
    "weather_wet",
    "weather_storm",
};

// Sent with every remote console command; empty until `rcon_password` sets it.
char g_RemoteConsolePassword[kRemoteConsolePasswordLength] = {};

double g_LastEscapeTime = 0.0;

const char* const kConsoleVersionText = "Skarnhold (3.3.2016) PRE-ALPHA Build v1.01";

namespace
{
    // Positions in g_ConsoleCommandNames: "rcon_password" is entry 22 and "rcon" entry 23, so
    // these must follow any reordering of that table.
    const int    kCommandRconPassword = 22;
    const int    kCommandRcon         = 23;
    // Page Up and Page Down move five lines per accepted press. The intervals are engine ms since
    // the last accepted press of the same key group.
    const int    kScrollStep          = 5;
    const double kScrollRepeatMs      = 40.0;
    const double kHistoryRepeatMs     = 80.0;
    const double kToggleRepeatMs      = 125.0;

    float ParseFloat(const char* word)
    {
        char* end = nullptr;
        float value = strtof(word, &end);
        // A word with no numeric prefix gives 0, so "name abc" sets a variable to 0. "1.5x" gives
        // 1.5, since only the leading number is read.
        return end == word ? 0.0f : value;
    }

    // A history slot holds text only inside the table and when not empty.
    bool HistorySlotHasText(const CConsole& console, int slot)
    {
        // The range is checked before the table is read, so probing m_HistoryIndex + 1 at 15, or -
        // 1 at 0, is simply false.
        return slot >= 0 && slot < CConsole::kHistoryLines && console.m_History[slot][0] != '\0';
    }
}

void (CConsole::*CConsole::s_RunCommand)(int, const ParsedLine&, bool) = nullptr;

CConsole::CConsole()
    : m_Visible(false), m_ToggleTime(0.0), m_BlinkTime(0.0), m_HistoryKeyTime(0.0), m_ScrollKeyTime(0.0),
      m_InputLength(0), m_HistoryIndex(0), m_ScrollOffset(0), m_CursorOn(true), m_Input(), m_Lines(),
      m_History(), m_Suggestions()
{
}

void CConsole::Printf(const char* format, ...)
{
    // Formatted aside first (an argument may be a line of the ring itself),
    // then copied to the ring's new line with the rest of the slot cleared.
    char line[kLineLength];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // vsnprintf returns the untruncated length, for example 700 for a 700-character text, which is
    // clamped to 511 so the copy and the clearing stay inside the 512-byte slot. An encoding error
    // (negative) becomes an empty line.
    length = length < 0 ? 0 : (length >= kLineLength ? kLineLength - 1 : length);
    line[length] = '\0';
    char* slot = m_Lines.Push();
    memcpy(slot, line, static_cast<size_t>(length));
    memset(slot + length, 0, static_cast<size_t>(kLineLength - length));

    if (g_pEngineCore && g_pEngineCore->m_LoggingOn)
    {
        // The line goes inside "<b>CConsole::[%s]</b>" and the whole must fit one log message.
        constexpr size_t kWrapperLength = sizeof("<b>CConsole::[]</b>") - 1;
        char escaped[kLogMessageSize - kWrapperLength];
        WriteLogLine("<b>CConsole::[%s]</b>", EscapeLogText(line, escaped, sizeof(escaped)));
    }
    // Unlike the HTML log, this runs on every call, even when no engine object exists or logging
    // is off.
    sys::LogError("%s", line);
}

double CConsole::Now() const
{
    return GetTimerTime();
}

bool CConsole::ExecuteCommand(char* line, int size, bool echo, bool addToHistory)
{
    if (!line || size <= 0)
        return false;
    // Forces a terminator at the buffer's last byte, so parsing never reads past size bytes even
    // when the caller's text filled the buffer.
    line[size - 1] = '\0';
    if (line[0] == '\0' || IsBlankChar(line[0]))
        return false;

    ParsedLine parsed;
    parsed.line = line;
    const char* afterName = ReadWord(line, parsed.name, sizeof(parsed.name));
    ReadWord(afterName, parsed.argument, sizeof(parsed.argument));
    parsed.value = ParseFloat(parsed.argument);
    parsed.number = ParseClampedInt(parsed.argument);
    // Skips exactly one character after the name, normally the separating blank, so "say  hi" with
    // two blanks keeps " hi". When the name ends the line, rest is the empty string at its
    // terminator.
    parsed.rest = *afterName ? afterName + 1 : afterName;

    int index = FindCommand(parsed.name);
    // Tested on the raw line before echo and history, so a password line is never printed or
    // recalled, yet it still runs below.
    bool secret = IsSecretConsoleLine(line);
    if (echo && !secret)
        Printf("%s", line);
    if (addToHistory && !secret)
        AddHistory(line);

    // A name found in the command table never reaches AccessVariable, even when the game's handler
    // is absent.
    if (index >= 0 && s_RunCommand)
        (this->*s_RunCommand)(index, parsed, echo);
    else if (index >= 0)
        Printf("%s: a command of the game, which is not running", parsed.name);
    else
        AccessVariable(parsed, echo);
    return true;
}

void CConsole::AccessVariable(const ParsedLine& parsed, bool echo)
{
    int index = FindConsoleVariable(parsed.name);
    // An unknown name is detected by its value reading back as kConsoleVariableMissing, not by the
    // index alone.
    if (GetConsoleVariableByIndex(index) == kConsoleVariableMissing)
    {
        Printf("Unknown command/variable '%s'", parsed.name);
        return;
    }
    const char* name = g_ConsoleVariableNames[index];
    // A name given alone shows the value, as "name show" does.
    if (parsed.argument[0] == '\0' || strcasecmp(parsed.argument, "SHOW") == 0)
    {
        if (echo)
            Printf("%s is %f", name, GetConsoleVariableByIndex(index));
        else
            WriteLogLine("CConsole::[%s is %f]", name, GetConsoleVariableByIndex(index));
        return;
    }
    // A non-numeric argument sets 0. The printed value is read back after setting, so it shows
    // what the variable holds.
    SetConsoleVariableByIndex(index, parsed.value);
    if (echo)
        Printf("%s set to %f", name, GetConsoleVariableByIndex(index));
}

// Found by words, whatever blanks stand between them or around them, and
// whatever their case: "rcon_password X", and "rcon rcon_password X" which
// would send one to the server.
bool IsSecretConsoleLine(const char* line)
{
    if (!line)
        return false;
    char word[kConsoleCommandNameLength];
    const char* rest = ReadWord(line, word, sizeof(word));
    // When the first word is "rcon", the word after it is the one tested; any other first word is
    // tested itself.
    if (strcasecmp(word, g_ConsoleCommandNames[kCommandRcon]) == 0)
        ReadWord(rest, word, sizeof(word));
    return strcasecmp(word, g_ConsoleCommandNames[kCommandRconPassword]) == 0;
}

int CConsole::FindCommand(const char* name)
{
    if (!name)
        return -1;
    // The first case-insensitive match wins. Its table position is the index passed on to
    // s_RunCommand.
    for (int i = 0; i < kNumConsoleCommands; ++i)
    {
        if (strcasecmp(name, g_ConsoleCommandNames[i]) == 0)
            return i;
    }
    return -1;
}

void CConsole::AddHistory(const char* line)
{
    // Slots 0 to 13 move down one and the old slot 14 is lost. memmove is used because the ranges
    // overlap.
    memmove(m_History[1], m_History[0], sizeof(m_History[0]) * (kHistoryLines - 1));
    snprintf(m_History[0], sizeof(m_History[0]), "%s", line ? line : "");
}

// Copies a text into the input line, cut to what may be typed.
static void SetInputLine(CConsole& console, const char* text)
{
    // Zeroing first keeps the buffer terminated, since the copy holds at most 128 bytes of the
    // 512-byte buffer.
    memset(console.m_Input, 0, sizeof(console.m_Input));
    size_t length = strnlen(text, CConsole::kMaxInputLength);
    memcpy(console.m_Input, text, length);
    console.m_InputLength = static_cast<int32_t>(length);
}

void CConsole::OnKeyDown(WPARAM virtualKey)
{
    double now = Now();
    switch (virtualKey)
    {
    case VK_PRIOR:
    case VK_NEXT:
        if (now - m_ScrollKeyTime > kScrollRepeatMs)
        {
            m_ScrollKeyTime = now;
            int offset = m_ScrollOffset + (virtualKey == VK_PRIOR ? kScrollStep : -kScrollStep);
            // Clamped to 0 to 249. From 0, one Page Up gives 5 and ten give 50; Page Down from 3
            // gives 0.
            m_ScrollOffset = offset < 0 ? 0 : (offset > kMaxLines - 1 ? kMaxLines - 1 : offset);
        }
        break;
    case VK_LEFT:
        SetInputLine(*this, "");
        break;
    case VK_UP:
    case VK_DOWN:
        if (now - m_HistoryKeyTime > kHistoryRepeatMs)
        {
            m_HistoryKeyTime = now;
            int step = virtualKey == VK_UP ? 1 : -1;
            // The current slot is loaded before the index moves. After Enter resets the index to
            // 0, the first Up recalls slot 0, the newest line, and the next Up recalls slot 1.
            if (HistorySlotHasText(*this, m_HistoryIndex))
                SetInputLine(*this, m_History[m_HistoryIndex]);
            if (HistorySlotHasText(*this, m_HistoryIndex + step))
                m_HistoryIndex = static_cast<int8_t>(m_HistoryIndex + step);
            else if (virtualKey == VK_DOWN)
                SetInputLine(*this, "");
        }
        break;
    case VK_RIGHT:
        // Completes only when there is exactly one suggestion. A variable's entry is "name =
        // value", and that whole text is copied.
        if (m_Suggestions.size() == 1)
            SetInputLine(*this, m_Suggestions[0].c_str());
        break;
    default:
        break;
    }
}

void CConsole::OnChar(WPARAM character)
{
    switch (character)
    {
    case 8:   // Backspace
        if (m_InputLength > 0)
            m_Input[--m_InputLength] = '\0';
        break;
    case 9:   // Tab
        break;
    case 13:  // Enter
        // The buffer, recall position and scroll below reset even when the line was rejected as
        // empty.
        ExecuteCommand(m_Input, sizeof(m_Input), true, true);
        memset(m_Input, 0, sizeof(m_Input));
        m_InputLength = 0;
        m_HistoryIndex = 0;
        m_ScrollOffset = 0;
        break;
    case 27:  // Escape: closes, and the game's own Escape waits
        if (m_Visible)
            m_ToggleTime = Now();
        m_Visible = false;
        g_LastEscapeTime = Now();
        break;
    case 96:  // grave accent
    case 126: // tilde
        // At most one toggle per 125 ms, and the key itself is never typed into the input.
        if (Now() - m_ToggleTime >= kToggleRepeatMs)
        {
            m_ToggleTime = Now();
            m_Visible = false;
        }
        break;
    default:
        if (m_InputLength < kMaxInputLength)
            m_Input[m_InputLength++] = static_cast<char>(character & 0xFF);
        break;
    }
}

void CConsole::Clear()
{
    // Zeroing the ring also resets m_Newest to 0.
    memset(&m_Lines, 0, sizeof(m_Lines));
    m_Suggestions.clear();
}

void CConsole::ListVariables()
{
    Printf("Listing game variables...");
    Printf("-------------------------------------");
    for (int i = 0; i < kNumConsoleVariables; ++i)
    {
        char name[kConsoleVariableNameLength];
        // Names are cut to the buffer size less one and lower-cased for the listing only; the
        // values print unchanged.
        size_t length = strnlen(g_ConsoleVariableNames[i], sizeof(name) - 1);
        for (size_t c = 0; c < length; ++c)
            name[c] = static_cast<char>(tolower(static_cast<unsigned char>(g_ConsoleVariableNames[i][c])));
        name[length] = '\0';
        Printf(" %s = %f", name, g_ConsoleVariableValues[i]);
    }
    Printf("-------------------------------------");
}

void CConsole::ListCommands()
{
    Printf("Listing console commands...");
    Printf("-------------------------------------");
    for (int i = 0; i < kNumConsoleCommands; ++i)
        Printf(" %s", g_ConsoleCommandNames[i]);
    Printf("-------------------------------------");
}
