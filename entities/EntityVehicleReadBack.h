// entities/EntityVehicleReadBack.h
//
// The once-per-frame read-back of a vehicle entity's physics vehicle: the
// physics fills the slot's read-back record (physics/VehicleReadBack.h) and
// the entity's speed value, skid flag, peak skid energy and last track time,
// built after the entity's vehicle description row.
//
// Main thread only.
#pragma once

class CBaseEntity;

// Nothing for a null entity, one without a vehicle, or one outside the
// entity slots.
void UpdateEntityVehicleState(CBaseEntity* entity);
