// entities/WatercraftHud.h
//
// The HUD of the boats and the airship under the player's control: no
// status text and no damage beep, only the respawn countdown while the
// craft is dead and the scoreboard key is not held (the text pass, show 1)
// and the red flash of a fresh hit (the sprite pass, show 0). The countdown
// text is made by a function of its own so that a test reads it without
// drawing.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

class CBaseEntity;

const double kCraftRespawnMs  = 15000.0;
const double kCraftHitFlashMs = 300.0;

// "DEAD! Waiting for respawn...( %0.1f Seconds )" for the time since death.
std::string MakeCraftRespawnText(double sinceDeathMs);
// The hit flash's alpha, 0..128, for the time since the last hit.
float GetCraftHitFlashAlpha(double sinceHitMs);

// The red flash of a fresh hit over the whole screen (the helicopter's too).
void DrawCraftHitFlash(const CBaseEntity& craft, double now, int32_t width, int32_t height);

void RenderCraftHUD(CBaseEntity& craft, uint8_t show);
