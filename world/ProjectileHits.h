// world/ProjectileHits.h
//
// The hit test of one projectile's stretch and what a hit does. The stretch
// from `from` to `to` is tested against, in this order, the living shared
// entities (slots 0 to 917: box, then the posed mesh), the foliage and city
// markers (street furniture, lights, trees), the city's building markers,
// and the water triangles; the nearest hit along the stretch wins. Only
// candidates whose entity-grid cell lies less than kHitCellReach cells from
// the stretch's start (in x and in z) are considered.
//
// Searching: a per-frame grid of the entities and a grid of the markers
// (world/HitGrid.h) hand over exactly the candidates that a scan of every
// entity and marker would keep after its cell test; markers whose box lies
// clear of the stretch's box are passed over before their exact test, and
// equal distances go to the lower number, as in the scan, so both searches
// give the same hit. The plain scan stays for comparison.
//
// Owners: only a projectile of a shared entity (slot 0 to 917) that still
// exists hits entities; any other owner (a local entity, -1, or a number
// outside the table) hits nothing here and can only end on the ground.
//
// Impact: an entity is damaged once through CBaseEntity::ApplyDamage unless
// it is of the owner's team (friendly fire: gv_friendly_fire at least 1,
// never in Bank Heist and Gang War); a small bullet marks but does not hurt
// a tank. Glass and the open parts (surface 9) of a building show their
// effect and let the projectile fly on. Decals, particles, the impact sound
// and pushes follow the class of what was hit and its surface.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// Hit codes beside entity slots.
enum ProjectileHitCode : int32_t
{
    PROJECTILE_HIT_NONE     = -1,
    PROJECTILE_HIT_WATER    = -100,
    PROJECTILE_HIT_BUILDING = -200,   // a building marker
    PROJECTILE_HIT_MARKER   = -300,   // a foliage or city marker
};

// Surface codes of the mesh test that the impacts single out.
enum HitSurface : int32_t
{
    HIT_SURFACE_METAL  = 3,
    HIT_SURFACE_WATER  = 4,
    HIT_SURFACE_PLAIN  = 5,
    HIT_SURFACE_GLASS  = 7,
    HIT_SURFACE_OPEN   = 9,    // a part of a building that bullets pass
    HIT_SURFACE_EARTH  = 10,
};

const int kHitCellReach = 16;                 // candidates lie within 15 cells of the stretch's start
const float kHeadquartersZone = 12.0f;        // no melee blow inside it (x and z)
const int kOccupantDamageDivisor = 3;

enum HitSearch
{
    HIT_SEARCH_GRID = 0,   // the grids of entities and markers
    HIT_SEARCH_SCAN = 1,   // every entity and marker, for comparison
};

// Tests the stretch, performs the impact of the nearest hit and returns its
// code: an entity slot, PROJECTILE_HIT_WATER, _BUILDING, _MARKER, or
// PROJECTILE_HIT_NONE (also for glass and open parts of a building).
int32_t UpdateProjectileHits(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t owner, int32_t kind,
                             const D3DXVECTOR3& unitDirection, int32_t damage);

// A third of the damage to every occupant of the vehicle (other than the
// owner) whose box the stretch crosses; nothing for kind 4.
void DamageVehicleOccupants(int32_t vehicle, const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t owner,
                            int32_t kind, const D3DXVECTOR3& unitDirection, int32_t damage);

// True within kHeadquartersZone (x and z) of the vigilante headquarters or
// of one of the three gang headquarters that are placed.
bool IsNearHeadquarters(float x, float y, float z);

// The driver brackets its frame with these, so that the entity grid is
// built once for all the frame's tests; outside a frame every test builds
// it afresh.
void BeginProjectileHitFrame();
void EndProjectileHitFrame();

void      SetProjectileHitSearch(HitSearch search);
HitSearch GetProjectileHitSearch();
// The marker grid is rebuilt when the marker lists change; a world load that
// rewrites markers in place calls this.
void InvalidateProjectileHitGrid();
