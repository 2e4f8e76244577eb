// world/StaticGeometryGathering.h
//
// The world's static collision, gathered for the physics when a world is
// built: the building and environment entities of the entity table (humans
// at their larger scale), the GPU buildings, and the fence along every park
// lot (with a gate in the middle of its closing side) and around the largest
// lot. CHavok::AddStaticGeometry takes the result.
//
// Main thread only.
#pragma once

#include "physics/StaticGeometryInput.h"

void GatherStaticGeometry(StaticGeometryInput* input);
