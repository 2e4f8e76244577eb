// render/DecalPool.h
//
// The decal pool: 300 impact decals (bullet holes, scorch marks) stuck to the
// world or to an entity, written in rotation by projectile hits and drawn by
// the world pass as camera-independent quads. A decal stuck to an entity is
// keyed by the entity's slot; ClearEntityDecals frees every decal of one key
// (entity removal, ragdoll removal, clean-up) and leaves the write position
// where it is.
//
// Threads: main thread only.
#pragma once

void ClearEntityDecals(int key);   // key: entity slot
