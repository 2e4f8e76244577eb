// entities/EntityHud.h
//
// The HUD pieces every controlled entity's RenderHUD shares: the base HUD
// line ("Controlling entity %s, ID #%d"), the name tag drawn over other
// entities, and the objectives panel with its radar, the interaction list,
// the world labels of offered interactions and the cash labels.
//
// Texts are built by plain functions (the name tag, the objective lines, the
// radar marker's place) so that what the player reads can be checked apart
// from the drawing. Drawing goes through the HUD drawing services: text with
// the HUD's fonts, boxes and icons with the engine's sprite, and projection
// to the screen. Everything scales with the screen height: s = height / 1080.
//
// Threads: main thread, inside the HUD pass.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CBaseEntity;

enum HudFont : int32_t
{
    HUD_FONT_MAIN   = 0,   // the HUD font, scaled with the screen
    HUD_FONT_SECOND = 1,   // the small text font
};

// Cells of the HUD icon sheet (64 x 64 pixels each, numbered from the left).
enum HudIconCell : int32_t
{
    HUD_ICON_TEAM_0 = 0,
    HUD_ICON_TEAM_1 = 1,
    HUD_ICON_TEAM_2 = 2,
    HUD_ICON_POINT_C = 3,
    HUD_ICON_BIKER = 4,
    HUD_ICON_POINT_A = 5,
    HUD_ICON_POINT_B = 6,
    HUD_ICON_RADAR = 7,    // the radar's own backdrop icon
};

// Sprites the HUD draws beside the icon sheet.
enum HudSprite : int32_t
{
    HUD_SPRITE_SOLID = 0,        // a plain box (backdrops, bars, the hit flash)
    HUD_SPRITE_STATUS_PANEL = 1,
    HUD_SPRITE_SCOPE = 2,        // 256 x 256 pixels
};

// What the HUD draws with; the program fills the table
// (kGameHudDrawingServices, program/GameHooksDrawing.cpp) and tests assign a
// table of their own, putting kGameHudDrawingServices back when they end.
struct HudDrawingServices
{
    void (*m_pfnDrawText)(int32_t font, float x, float y, D3DCOLOR colour, const char* text);
    void (*m_pfnTextExtent)(int32_t font, const char* text, int* width, int* height);
    void (*m_pfnDrawSprite)(int32_t sprite, float x, float y, float width, float height, D3DCOLOR colour);
    void (*m_pfnDrawIcon)(int32_t cell, float x, float y, float scale, D3DCOLOR colour, bool inset);
    // The screen position of a world point; false when it lies outside the view.
    bool (*m_pfnProject)(const D3DXVECTOR3& world, D3DXVECTOR3* screen);
    bool (*m_pfnInFrontOfCamera)(const D3DXVECTOR3& world);
    void (*m_pfnScreenSize)(float* width, float* height);
    float (*m_pfnCameraYaw)();        // degrees
    D3DXVECTOR3 (*m_pfnCameraPosition)();
    bool (*m_pfnIsHUDHidden)();
    bool (*m_pfnHeadsetHUD)();        // a stereo or headset HUD moves the panel
    bool (*m_pfnScoreboardShown)();   // the scoreboard key is held
    int32_t (*m_pfnPulse)();          // the GUI's pulse value
    void (*m_pfnUpdateHelpPopups)(uint8_t pass);
};

extern HudDrawingServices       g_HudDrawingServices;
extern const HudDrawingServices kGameHudDrawingServices;

// The live counts an objective line reads.
struct ObjectiveCounts
{
    int32_t bikers = 0;
    int32_t copsNear = 0;
    int32_t copsAfter = 0;
    double  remainingMs = 0.0;   // Bank Heist
    int32_t gangstersAtVan = 0;
    int32_t gangsters = 0;
    int32_t cityShare = 0;       // percent, Gang War
};

// "%s (%dm)" below 1000 m, else "%s (%0.2fkm)"; 6 units are a metre.
std::string FormatNameTag(const char* name, float cameraDistance);
// The line of one filled objective slot in the mode (0 Vigilante, 1 Bank
// Heist, 2 Gang War, 3 Open City); empty for another mode.
std::string FormatObjectiveLine(int32_t mode, const ObjectiveCounts& counts);
// The panel's lines: the header ("CURRENT OBJECTIVES", or "NO CURRENT
// OBJECTIVES" when every slot reads "NONE"), then one line per filled slot.
std::vector<std::string> BuildObjectiveLines(const std::string (&names)[4], int32_t mode,
                                             const ObjectiveCounts& counts);
// Where a radar marker sits from the radar's corner, or false when the point
// lies within `nearest` of the camera in the x-z plane.
bool RadarMarkerPosition(const D3DXVECTOR3& player, const D3DXVECTOR3& point, const D3DXVECTOR3& camera,
                         float cameraYawDegrees, float s, float nearest, D3DXVECTOR2* marker);

// The counts of the objective lines, from the entity table and the rules.
ObjectiveCounts CountObjectives(CBaseEntity* player, double now);

// The drawing: the base RenderHUD, the name tag, the objectives panel.
void RenderEntityHUD(CBaseEntity* e, bool show);
void RenderEntityNameTag(CBaseEntity* e);
void RenderObjectivesHUD(CBaseEntity* e, bool box, float x, float y);

// Shared by the HUDs: text with a dark copy one pixel right and down.
void DrawShadowedText(int32_t font, float x, float y, uint8_t alpha, const char* text);
