// entities/EntitySoundSources.h
//
// Which entity makes each of the sound engine's looping sounds: the living
// entity nearest the camera of the right kind (helicopters, the cargo truck,
// dune buggies, humvees and the elevated train only on a marked cell or when
// the player drives them; horns, sirens and skids anywhere, skids not for the
// traffic manager's vehicles). The sound engine asks through its services
// table, which the program fills with FindLoopSoundSource.
//
// Threads: main thread only.
#pragma once

#include "engine/XAudio.h"

// False when no entity makes the loop's sound.
bool FindLoopSoundSource(int loop, LoopSoundSource* source);
