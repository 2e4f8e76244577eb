// entities/EntityInventory.h
//
// The inventory of an entity: eight weapon slots (m_Inventory, chosen by
// m_CurrentSlot) and a cash amount (m_Cash). A slot holds a row of the weapon
// table (world/WeaponDefinition.h), its clip and reserve, and 32 state bytes,
// one per joint of the weapon's view model (the magazine's joint byte hides
// the magazine while it is out). Row 10 is the empty slot.
//
// GiveWeapon (a member of CBaseEntity) only ever fills slot 0. DropWeapon
// throws a slot's weapon into the world as its pick-up entity (and arms a
// thrown grenade). The queries serve the drawing, HUD and kill code.
//
// Slot numbers come from the network and the console: every operation here
// takes only slots 0 to 7 and flag bytes 0 to 31, and refuses any other
// number with a log line. Cash never wraps: AddCash saturates at the limits
// of its 32-bit value.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;

const int32_t kGrenadeModelType = 83;        // an armed pick-up of this type explodes
const double  kGrenadeTimerMs = 4000.0;
const int32_t kAltWeaponModel = 92;          // the view model with a second fire mode
const int32_t kHandBone = 15;                // the bone that holds the weapon

bool IsInventorySlot(int32_t slot);          // 0..7

// The matrix the held weapon is drawn with: the hand joint's pose in the
// model, its bind placed by the hand bone's skinning matrix. A weapon model
// is made in the hand's frame, so a point of it (the muzzle) goes through
// this matrix to land where the drawn weapon shows it. The hand bone's own
// matrix when the body has no hand joint.
D3DXMATRIX HeldWeaponMatrix(CBaseEntity* e);

// Throws the slot's weapon as its pick-up entity with the velocity; with the
// arm flag a grenade gets its timer and the thrower's team. The slot becomes
// empty. The pick-up, or null (an empty slot, a refused slot, a full table).
CBaseEntity* DropWeapon(CBaseEntity* entity, int32_t slot, float vx, float vy, float vz, bool arm);
// Current slot 0; every slot empty with all flag bytes 1.
void ResetInventory(CBaseEntity* entity);
// The slot's clip and reserve become its weapon's defaults.
void RefillSlotAmmo(int32_t slot, CBaseEntity* entity);
// The target's clip and reserve of the slot become those of the entity in
// the source slot of the entity table (when there is one).
void CopySlotAmmo(int32_t slot, int32_t sourceEntitySlot, CBaseEntity* target);
// Slot 0 full: clip and reserve at the weapon's defaults. Other weapons count
// as full unless their weapon uses ammunition.
bool IsAmmoFull(CBaseEntity* entity);
bool IsUsingAltItem(CBaseEntity* entity);
// The aim direction and the muzzle point of the controlled entity; nothing
// written without one.
void GetPlayerWeaponDirection(D3DXVECTOR3* out);
void GetPlayerWeaponMuzzlePosition(D3DXVECTOR3* out);

// One state byte of a slot, by joint of the weapon's view model; false (and
// nothing changed) for a slot outside 0..7 or a joint outside 0..31.
bool SetSlotJointFlag(CBaseEntity* entity, int32_t slot, int32_t joint, uint8_t value);

// Whether the current weapon can put a round out: its view model is loaded
// and has the muzzle and rear joints the shot needs. The firing code asks
// before it takes a round from the clip, so that a missing model or joint
// costs no ammunition.
bool CanDischargeCurrentWeapon(CBaseEntity* entity);
// Takes one round from the current slot's clip for a shot: false, and
// nothing taken, when the weapon cannot put it out or the clip is empty.
bool TakeRoundForShot(CBaseEntity* entity);

// Cash: adds (or, for a negative amount, takes) without ever wrapping.
void AddCash(CBaseEntity* entity, int64_t amount);
