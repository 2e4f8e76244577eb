// entities/VehicleHud.h
//
// The HUD of the vehicle under the player's control. The HUD calls the
// vehicle's RenderHUD twice a frame: with show 0 for the backgrounds and
// flashes (the dark panel behind the text, the red flash of a fresh hit,
// the white flash of a blinding) and with show 1 for the texts (health,
// speed in MPH, engine RPM, gear and weapon, the name of the entity under
// the cursor while the turret aims). At a fifth of its health or less a
// living vehicle sounds the damage warning, at most once per 2000 ms over
// all vehicles.
//
// The texts are made by small functions of their own, so that a test reads
// them without drawing. Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

class CTreadedVehicleEntity;

const double kDamageWarningMs = 2000.0;
const float  kDamageWarningFraction = 0.2f;
const double kHitFlashMs = 300.0;
const double kBlindingFlashMs = 3000.0;

extern double g_LastDamageWarningTime;   // ms, shared by every vehicle class
extern bool   g_bAimingTurret;           // the player aims a turret (the HUD and voices read it)

// "Reverse", or the gear counted from 1.
std::string GetVehicleGearText(bool reverse, float gear);
// "120mm Cannon", ".50 Cal Machine Gun" or "NONE".
const char* GetVehicleWeaponText(int32_t type);
// The text block of the HUD for the vehicle at the verbosity.
std::string MakeVehicleHudText(CTreadedVehicleEntity& vehicle, float verbosity);
// The label of an entity picked under the cursor, by the viewer's team.
std::string MakeTargetLabel(const char* name, int32_t health, uint8_t viewerTeam, uint8_t targetTeam);

// Plays the damage warning when due; true when it played.
bool SoundDamageWarning(CTreadedVehicleEntity& vehicle, double now);

void RenderVehicleHUD(CTreadedVehicleEntity& vehicle, uint8_t show);
