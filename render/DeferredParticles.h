// render/DeferredParticles.h
//
// The deferred particle pass draws the particle pool (5000 particles of 26
// types) as instanced meshes: every type has its own subset of the particle
// model "data\models\Particle_Deferred.ms3d", its own instance buffer, and its
// own technique, colour, texture and fade in "data\shaders\DeferredParticles.shader".
// The HDR frame runs the pass once per frame into the projectile target.
//
// Device resources: InitDeferredParticles builds the effect, textures,
// vertex declaration, per-type buffers and the particle mesh (a
// CD3DSkinnedMesh made from the MilkShape model) when a world starts (reset
// flag 1: the pool and the emitters are cleared as well), when the
// environment is reloaded (reset flag 0) and after a device reset;
// ReleaseDeferredParticles frees them and is safe when nothing exists.
//
// Threads: main thread only.
#pragma once

void InitDeferredParticles(int resetFlag);
void ReleaseDeferredParticles();
