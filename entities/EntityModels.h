// entities/EntityModels.h
//
// What fills the entity world. When the game is entered LoadAllGPUEntityModels
// reads the entity descriptions ("data\EntityDescriptions.xml", then
// "data\ModEntityDescriptions.xml"), loads the entity effect and creates the
// entity vertex declaration, and loads every entity type's skinned model in
// two levels of detail ("<model path>_LOD0.ms3d" and "_LOD1.ms3d") into the
// entity model table (pEntityModels, with the entity effect pEntityEffect,
// models/D3DSkinnedMesh.h), types 0 to 265; it then writes the server model
// cache, reads it back into the server model data table and marks the
// interior materials of the texture bank. Every model loaded is logged with
// its counts, and a type whose first level is missing is logged in red and
// stays without a model (its entities are not drawn).
// A type's textures load at a level chosen by its category and bias.
//
// Whenever a world starts, an offline round restarts or a menu action
// reloads the world, PlaceCityEntities (entities/WorldPopulation.h, included
// here for the callers of the world start and the rounds) resets the world
// and populates the city for the current game mode.
//
// Threads: main thread only. Lifetime: the models live from the game's entry
// to shutdown (ReleaseEntityModels, also at the next load); a device reset
// re-creates the vertex declaration and the meshes' device resources.
#pragma once

#include "entities/WorldPopulation.h"
#include "models/D3DSkinnedMesh.h"   // the model table, its vertex declaration and its release
#include "platform/d3d9/D3D9Types.h"

void LoadAllGPUEntityModels();
// The loading step of it: both levels of every type of the description list
// (below kMaxEntityTypes) into the model table, with the progress bar.
void LoadEntityTypeModels();
