// engine/GameSettings.h
//
// CGameSettings is the player's settings record: user name, volumes,
// resolution, frame-rate display, field of view and the quality levels that
// the menus change. One instance is a member of the engine object, built with
// the engine (the defaults below), overwritten by "Settings.xml" at start-up
// (LoadGameSettings, after "Config.cfg" has set the console variables and
// before "Controls.dat"), changed by the menus and written back by
// SaveGameSettings whenever an option changes and by the menu's exit action.
// The engine itself reads and writes the resolution and the windowed flag;
// the sound engine reads the three volumes every 50 ms.
//
// "Settings.xml": a root element GameSettings holding one element Values that
// carries one attribute per member, named as in the comments below. A missing
// file, or a missing attribute, keeps the value the record already has. A
// value that selects a row or an item (the resolution row, the crosshair,
// the four quality levels) and the volumes are brought into their ranges on
// load, each with a console line, since the menus index their lists with
// them.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

class CEngineCore;

// The lists the settings select from.
const int kSettingsQualityLevels = 3;   // Low, Medium, High: water, texture, terrain and shadow quality
const int kSettingsCrosshairTypes = 5;  // the crosshair pictures CursorType picks

class CGameSettings
{
public:
    CGameSettings();

    std::string m_Username;               // Username
    int32_t     m_CursorType;             // CursorType: 0 .. kSettingsCrosshairTypes - 1
    int32_t     m_Difficulty;             // Difficulty
    double      m_SFXVolume;              // SFXVolume
    double      m_MusicVolume;            // MusicVolume
    double      m_VoiceVolume;            // VoiceVolume
    int32_t     m_ResolutionIndex;        // ResolutionIndex: row of the display-mode table
    int32_t     m_ResolutionWidth;        // ResolutionWidth
    int32_t     m_ResolutionHeight;       // ResolutionHeight
    uint8_t     m_Windowed;               // Windowed
    uint8_t     m_VSync;                  // VSync
    uint8_t     m_DisplayFPS;             // DisplayFPS
    int32_t     m_FOV;                    // FOV, degrees
    int32_t     m_FOVType;                // FOVType
    int32_t     m_WaterQuality;           // WaterQuality: 0 .. kSettingsQualityLevels - 1
    int32_t     m_TextureQuality;         // TextureQuality: 0 low, 1 medium, 2 high
    int32_t     m_TerrainQuality;         // TerrainQuality: 0 .. kSettingsQualityLevels - 1
    int32_t     m_ShadowQuality;          // ShadowQuality: 0 .. kSettingsQualityLevels - 1
    int32_t     m_MSAAQuality;            // MSAAQuality
    int32_t     m_TextureFilterQuality;   // TextureFilterQuality
    int32_t     m_InteriorRenderQuality;  // InteriorRenderQuality
    int32_t     m_SSAOQuality;            // SSAOQuality
    int32_t     m_DOFQuality;             // DOFQuality
    int32_t     m_ReflectionsQuality;     // ReflectionsQuality
    int32_t     m_SpeechBubbleFilter;     // SpeechBubbleFilter
};

// Reads "Settings.xml" into the record; nothing happens without a record.
void LoadGameSettings(CEngineCore* engine, CGameSettings* settings);
// Writes the record to the named file (every caller passes kSettingsFile)
// through a new file that replaces the old one only when it is complete.
// False, with a console line, when nothing was written; false without a
// record or a file name.
bool SaveGameSettings(CGameSettings* settings, CEngineCore* engine, const char* fileName);

const char* const kSettingsFile = "Settings.xml";
