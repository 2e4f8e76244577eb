#include "engine/Console.h"
#include "engine/CallJournal.h"
#include "engine/GameEngine.h"
#include "engine/LogFile.h"
#include "platform/system/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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

CConsole::CConsole()
    : m_Visible(false), m_ToggleTime(0.0), m_BlinkTime(0.0), m_HistoryKeyTime(0.0), m_ScrollKeyTime(0.0),
      m_InputLength(0), m_HistoryIndex(0), m_ScrollOffset(0), m_CursorOn(true), m_Input(), m_Lines(),
      m_History(), m_Suggestions()
{
}

void CConsole::Printf(const char* format, ...)
{
    char line[kLineLength] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);

    memmove(m_Lines[1], m_Lines[0], sizeof(m_Lines[0]) * (kMaxLines - 1));
    memcpy(m_Lines[0], line, sizeof(line));

    if (g_Engine.m_LoggingOn)
    {
        // The line goes inside "<b>CConsole::[%s]</b>" and the whole must fit one log message.
        constexpr size_t kWrapperLength = sizeof("<b>CConsole::[]</b>") - 1;
        char escaped[kLogMessageSize - kWrapperLength];
        g_Engine.WriteLogLine("<b>CConsole::[%s]</b>", EscapeLogText(line, escaped, sizeof(escaped)));
    }
    sys::LogError("%s", line);
}

bool CConsole::ExecuteCommand(char*, int, bool, bool)
{
    return false;
}

void CConsole::ExecuteConfigFile(const char*)
{
    RecordCall("CConsole::ExecuteConfigFile");
}

int CConsole::FindCommand(const char*)
{
    return -1;
}

void CConsole::AddHistory(const char*)
{
}

void CConsole::OnKeyDown(WPARAM)
{
}

void CConsole::OnChar(WPARAM)
{
}

void CConsole::Render()
{
    RecordCall("CConsole::Render");
}

void CConsole::RenderOculusOverlay(bool, int)
{
}

void CConsole::Clear()
{
}

void CConsole::ListVariables()
{
}

void CConsole::ListCommands()
{
}
