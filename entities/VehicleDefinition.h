// entities/VehicleDefinition.h
//
// The drivable vehicle types. Each row holds what the physics vehicle of a
// vehicle entity is built from (chassis, wheels, suspension, engine,
// transmission, steering, aerodynamics), plus seat and eye positions, the
// weapon joints, a price and the colours the shop offers. A row belongs to
// the entity type whose identifier equals its VehicleName.
//
// The rows are read once, when the game is entered and after the entity
// models are loaded (the wheels come from the model's "WHEEL_" joints), from
// "data\VehicleDescriptions.xml" by LoadVehicleDefinitions. The physics layer
// copies a row when it builds a vehicle; the entities cache the row index.
// Lengths read from the file are turned into world lengths (x 0.225) as they
// are loaded.
//
// The row itself is the physics' vehicle tuning record (physics/VehicleTuning.h).
//
// Threads: main thread only. Lifetime: the table is a static array that lives
// for the whole run; a row is in use while its InUse flag is set.
#pragma once

#include "physics/VehicleTuning.h"

class CGameEngine;

const int kMaxVehicleDefinitions = 24;
const int kMaxVehicleColors = 16;          // "VehicleColor1RGB" .. "VehicleColor16RGB"

// Lengths in the file are model lengths; entity models are drawn at this
// scale, so it turns them into world lengths as they are read.
const double kVehicleModelScale = 0.225;

// Joint kinds (given to model joints by name) that mark a vehicle's weapon.
const int kJointKindTurret = 3;
const int kJointKindBarrel = 4;
const int kJointKindMuzzleFlash = 28;

extern VehicleDefinition g_VehicleDefinitions[kMaxVehicleDefinitions];

// Reads "data\VehicleDescriptions.xml" into the table. Every failure is
// logged; the caller does not use the result. Wheel counts above 16 and
// models with more than 16 wheel joints are cut to the 16 wheel records with
// a warning.
bool LoadVehicleDefinitions(CGameEngine* engine);

// The last row in use whose VehicleName is the name; -1 when none.
int FindVehicleDefinition(const char* name);

// Appends a readable dump of one row to a text file (a debugging aid).
void DumpVehicleDefinition(const char* path, const VehicleDefinition* definition);
