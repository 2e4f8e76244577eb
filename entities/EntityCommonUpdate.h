// entities/EntityCommonUpdate.h
//
// The shared part of every entity's frame, CBaseEntity::UpdateCommon. The
// entity pass runs it on every live slot before the class update, and the
// paused frame runs it alone. In one fixed order it: follows the parent,
// refreshes camera distance (one frame in five), grid cell and bounds, kills
// an entity that left the world square, decides whether the entity is drawn
// (view plane, lights, visibility cells, fog of war, distance fade), swings
// doors and hatches, counts down the muzzle and flash timers, lets burning
// wrecks throw fire and smoke, and chooses the one physics object that
// carries the entity this frame: a rigid body for props, a vehicle for a
// treaded vehicle near the camera or driven by the player, a character body
// for a living soldier near the camera, part bodies for a wreck. Objects are
// created when first wanted and removed when no longer wanted, so only
// entities near the camera hold bodies.
//
// Bodies and the physics layer: the entity owns its rigid body, vehicle,
// character body and part bodies. When the physics layer drops one (a world
// reset, a body that left the world box) it tells the owner, which forgets
// the handle and makes a new object the next time it wants one.
//
// What the update asks of other subsystems (the client's connection and
// local control, lights, visibility cells, the particle pool, explosions,
// the single-type display switch, the water level) goes through the entity
// world's services (entities/EntityWorldServices.h).
//
// Threads: main thread only, outside the physics step.
#pragma once

#include "engine/OrientedBox.h"
#include "entities/EntityWorldServices.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// Entity types the shared update singles out. (The rocket, type 106, and
// the grenade, type 83, belong to the entity table's own list.)
enum CommonUpdateEntityType : int32_t
{
    ENTITY_TYPE_CAPTURE_POINT       = 3,     // rides bone 2 of its parent, without a body while it does
    ENTITY_TYPE_DROPSHIP            = 9,     // hatch; its wreck breaks into the dropship wreck
    ENTITY_TYPE_TANK                = 10,
    ENTITY_TYPE_HUMMER              = 11,
    ENTITY_TYPE_CARGO_TRUCK         = 12,
    ENTITY_TYPE_DUNE_BUGGY          = 13,
    ENTITY_TYPE_BUNKER_INTERIOR     = 16,    // the one type the single-type display shows
    ENTITY_TYPE_BUNKER              = 25,    // door
    ENTITY_TYPE_COMMAND_BUNKER      = 26,    // door
    ENTITY_TYPE_RADAR_STATION       = 30,    // dish turns with the engine's clock
    ENTITY_TYPE_GUN_TURRET          = 41,    // hatch
    ENTITY_TYPE_HUMMER_WRECK        = 69,
    ENTITY_TYPE_TANK_WRECK          = 70,
    ENTITY_TYPE_DUNE_BUGGY_WRECK    = 71,
    ENTITY_TYPE_TRUCK_WRECK         = 72,
    ENTITY_TYPE_DROPSHIP_WRECK      = 73,
    ENTITY_TYPE_DRIVEN_FIRST        = 175,   // 175..182: vehicles the physics drives near the camera
    ENTITY_TYPE_POLICE_CAR          = 177,   // siren
    ENTITY_TYPE_POLICE_VAN          = 181,   // siren
    ENTITY_TYPE_DRIVEN_LAST         = 182,
    ENTITY_TYPE_HELICOPTER          = 184,
};

// The world square: an entity at or beyond this x or z is killed (offline).
const float kWorldSquareHalf = 25600.0f;

// Doors and hatches swing between shut (0) and open (a quarter turn).
const float  kDoorOpenAngle = 1.5707964f;
const double kDoorCloseDelayMs = 5000.0;       // a building's door shuts itself after this
const float  kDoorDegreesPerFrame = 1.2f;      // per frame factor and world speed; buildings twice as fast
const float  kDoorCueDistance = 200.0f;        // "Bunker_Door" plays nearer than this

// Distance cut-off, in model diameters from the camera.
const float kDrawCutOffRatio = 44.0f;   // beyond: not drawn, or fading out
const float kFadeSpanRatio = 33.0f;     // the fade runs over this much more
const float kFadeHideRatio = 77.0f;     // beyond: hidden

// The orbit camera of a controlled entity without a control of its own.
const float kOrbitPitchLimit = 1.1170107f;    // radians either way
const float kOrbitMinDistance = 1.0f;
const float kOrbitMaxDistance = 25.0f;
const float kOrbitMinHeight = 1524.75f;
const float kOrbitWaterClearance = 3.75f;

extern float g_OrbitCameraYaw;     // radians
extern float g_OrbitCameraPitch;   // radians, within kOrbitPitchLimit


