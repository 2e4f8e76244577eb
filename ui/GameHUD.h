// ui/GameHUD.h
//
// The text pass of the in-game HUD, drawn once a frame by the GUI pass after
// the image pass (ui/ProjectedMarkers.h) and only while no main-menu window
// layout is up, and nothing once the round has ended: the rendering
// statistics panel (with gv_render_debuglines above 1), the world labels'
// texts (ui/WorldLabels.h, pass 1, which hands the controlled unit its text
// pass), the name tags of the other online players, the HUD message, and a
// robot's respawn countdown, dashboard and command help while the player
// drives one.
//
// The HUD message is one record: the last "Picked up %s" or "Killed by ..."
// line that the entities showed, drawn centred in the lower third of the
// screen, over the XP line, until its duration has passed.
//
// Threads: main thread only, inside the GUI's render-texture refresh.
#pragma once

#include <cstddef>
#include <cstdint>

class CGUI;

const int kHUDMessageLength = 128;

struct HUDMessage
{
    char    text[kHUDMessageLength];
    double  startMs;
    double  durationMs;
    float   scale;
    int32_t kind;        // 1 a pick-up, 5 a death
    int32_t spare[3];
};

extern HUDMessage g_HUDMessage;

// Keeps the message (cut to its buffer, drawn as data) from now for its duration.
void ShowHUDMessage(const char* text, double durationMs, float scale, int32_t kind);

// The counters the statistics panel shows.
struct RenderStatistics
{
    int32_t blockSize;
    int32_t maxLevels;
    int32_t trianglesVisible;
    bool    frustumCulling;
    int32_t blocksCulled;
    int32_t drawCalls;
    int32_t instancedTiles;
    int32_t highResTiles;
    int32_t virtualTilesUsed;
    int32_t virtualTiles;
    bool    wireframe;
    float   lodDistance;
    float   fogCutoff;
    int32_t virtualTileSize;
    float   virtualTextureMB;
    int32_t virtualTexturesUpdated;
    float   textureCacheMB;
    int32_t texturesLoaded;
    int32_t lightsRendered;
    int32_t lights;
    float   dataUpdateMs;
    float   renderMs;
};

void RenderGameHUD(CGUI* gui);

// The death screen of the controlled unit: the countdown line centred 200
// pixels above the screen's centre and the performance summary at the top
// left, each with a dark copy one pixel right and down, or with the box flag
// on a dark box 10 pixels larger than the text. Both are drawn as data.
void DrawDeathScreen(const char* countdown, const char* summary, bool box);

void FormatRenderStatistics(const RenderStatistics& stats, char* out, size_t size);
// The robot's gear as the dashboard shows it: "R" in reverse, else gear + 1.
void FormatRobotGear(int32_t gear, char* out, size_t size);
// Seconds until a dead robot respawns; 0 once the delay has passed.
float RobotRespawnSeconds(double respawnDelayMs, double nowMs, double diedMs);
