// ui/GangHUD.h
//
// The game-mode overlays of the offline practice modes and the online open
// city, drawn over the world by RenderGangHUD from the HUD's label pass: the
// gang-base markers (Gang War) and the Vigilante's target marker, the speech
// bubbles, the blood splatter that flashes after the controlled character
// is hurt, the pop-up and shop pictures, the level-up banner, the
// experience bar with its rank-up, the compass, the take-control button of
// the strategy view, and in Bank Heist and Gang War the objective text and
// the panel of the local gang's members, whose rows take a click to control
// that member.
//
// Threads: main thread only. Times are engine milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>

class CGUI;
struct GangMember;

const double kBloodSplatterMs = 3000.0;
const int    kGangPanelRows = 8;
const double kBankHeistMs = 120000.0;

extern float   g_fGangHUDVisible;
extern uint8_t g_bGangHUDDrawn;        // the HUD drew this frame; the strategy input reads it
extern double  g_dLastDamageMs;        // the controlled character last took damage
extern float   g_fLastXP;
extern float   g_fGangHUDClock;
extern int32_t g_iHoveredMember;       // slot, -1 none
extern int32_t g_iPreviousHoveredMember;

void RenderGangHUD(CGUI& gui, int visibility);

// The blood splatter over the whole screen, fading out over 3 s after damage.
void DrawScreenBlood(double now);
// The splatter's alpha `sinceMs` after the last damage: 0..220.
int BloodSplatterAlpha(double sinceMs);
// A gang marker's size at a ground distance: 0 when too near to draw.
float GangMarkerSize(float distance);
// "Reach Getaway Van in 0:30!\n2 of 5 Gangsters at Van." `sinceMs` after
// the van left; the countdown stops at 0:00.
void FormatBankHeistObjective(double sinceMs, int at, int needed, char* out, size_t size);
// Notes the experience: on a rank above the last seen one the level-up
// banner shows and "Level_Up" plays; true then.
bool NoteExperience(float xp, double now);
// The head cell of a model type in "CharacterHeads.tga"; false for types
// without a head.
bool CharacterHeadCell(int32_t modelType, int32_t* top);
