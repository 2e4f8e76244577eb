// entities/SoldierHud.h
//
// The controlled soldier's part of the screen, drawn by its RenderHUD in
// two passes of the HUD renderer: the sprite pass (0: the status panel's
// backdrop, the scope overlay, the objectives panel in boxes with the radar,
// the respawn screen, the red flash after a hit) and the text pass (1: the
// status text, the objectives panel, the pulsing reload prompt and the
// respawn screen's texts).
//
// The status text, the controller state names, the reload prompt and the
// hit flash are plain functions, so what the player reads can be checked
// apart from the drawing, which goes through the HUD drawing services
// (entities/EntityHud.h).
//
// Threads: main thread, inside the HUD pass.
#pragma once

#include <cstdint>
#include <string>

class CBaseEntity;

enum SoldierHudPass : uint8_t
{
    SOLDIER_HUD_SPRITES = 0,
    SOLDIER_HUD_TEXT    = 1,
};

const char* GetControllerStateName(int32_t state);
// The status text of the soldier at the verbosity (gv_gui_verbosity); empty
// when nothing is drawn for it (verbosity below 0 or the soldier dead).
std::string BuildSoldierStatusText(CBaseEntity* soldier, float verbosity);
// "Press '%s' key to reload!" while there is a reserve, else "OUT OF AMMO!".
std::string BuildReloadPrompt(int32_t reserve, const char* keyName);
// The red flash's alpha `nowMs` after a hit at `hitMs`: 128 at the hit,
// 0 from 300 ms after it.
int32_t HitFlashAlpha(double nowMs, double hitMs);
// Whether the reload prompt shows.
bool ReloadPromptShown(CBaseEntity* soldier, bool scoreboardShown);

void RenderSoldierHUD(CBaseEntity* soldier, uint8_t pass);
