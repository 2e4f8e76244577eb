// entities/ServerModelCache.h
//
// The server model cache keeps, for every entity type, the few model values
// that the game logic needs without the drawing meshes: the model's size,
// its highest vertex and its joints (position and kind), one file per type,
// "data\cache\entity_%d.server_model". It is written from the loaded models
// at the end of the entity model loading and read straight back, so the
// table reflects the models of the same run, and a type whose model file is
// missing can still be served from an earlier run's file.
//
// Threads: main thread only.
#pragma once

// Writes one cache file for every type whose first level of detail loaded.
void SaveServerModelCache();
