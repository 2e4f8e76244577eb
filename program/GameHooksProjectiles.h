// The streaks of the world's projectiles and the muzzle flashes of the
// entities, drawn by the deferred particle pass before its particles (its
// m_pfnRenderProjectiles); false when the sprite effect is missing.
#pragma once

bool RenderProjectilesAndMuzzleFlashes();
