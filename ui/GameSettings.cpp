/*
 * Holds the game's option values with the starting values set in the constructor, and has load and
 * save entry points that take the engine and settings object but only pass their own names to
 * RecordCall.
 */
#include "ui/GameSettings.h"

#include "engine/CallJournal.h"

// The volumes start at 1.0, 0.35 and 0.8, and the resolution starts at index 0 with 1280 by 720.
CGameSettings::CGameSettings()
    : m_Username("Username"),
      m_CursorType(0),
      m_Difficulty(3),
      m_SFXVolume(1.0),
      m_MusicVolume(0.35),
      m_VoiceVolume(0.8),
      m_ResolutionIndex(0),
      m_ResolutionWidth(1280),
      m_ResolutionHeight(720),
      m_Windowed(0),
      m_VSync(0),
      m_DisplayFPS(1),
      m_FOV(65),
      m_FOVType(1),
      m_WaterQuality(2),
      m_TextureQuality(2),
      m_TerrainQuality(2),
      m_ShadowQuality(2),
      m_MSAAQuality(0),
      m_TextureFilterQuality(5),
      m_InteriorRenderQuality(0),
      m_SSAOQuality(1),
      m_DOFQuality(1),
      m_ReflectionsQuality(1),
      m_SpeechBubbleFilter(2)
{
}

void LoadGameSettings(CGameEngine* /*engine*/, CGameSettings* /*settings*/)
{
    RecordCall("LoadGameSettings");
}

void SaveGameSettings(CGameSettings* /*settings*/, CGameEngine* /*engine*/, const char* /*fileName*/)
{
    RecordCall("SaveGameSettings");
}
