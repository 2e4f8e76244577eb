// entities/EntityModels.h
//
// What fills the entity world. When the game is entered the entity
// descriptions are read and every entity type's skinned models are loaded in
// two levels of detail into the entity model table (pEntityModels, with the
// entity effect pEntityEffect, models/D3DSkinnedMesh.h), the entity vertex
// declaration is created and the server model cache is refreshed.
//
// Whenever a world starts, an offline round restarts or a menu action
// reloads the world, PlaceCityEntities resets the world: it empties the
// entity table, places the environment of the saved world state
// (PlaceEnvironmentEntities, which also brings in the navigation mesh), and
// populates the city for the current game mode.
//
// Threads: main thread only. Lifetime: the models live from the game's entry
// to shutdown; a device reset re-creates the vertex declaration and the
// meshes' device resources.
#pragma once

#include "platform/d3d9/D3D9Types.h"

struct SavedWorldState;

// The entity vertex declaration: one stream of 80-byte vertices.
extern IDirect3DVertexDeclaration9* g_pEntityVertexDeclaration;

void LoadAllGPUEntityModels();
void ReleaseEntityModels();
// Failure raises a runtime error "Failed to create GPU entity vertex declaration.".
void CreateEntityVertexDeclaration();

void PlaceCityEntities(SavedWorldState state);
void PlaceEnvironmentEntities(SavedWorldState state);
