// city/WorldStart.h
//
// The set-up around the world start. A world is started once, at the start of
// a frame's render step, when one is due; everything the world draws with is
// made then and released here, on a device reset or when the world is torn
// down: the road, ground, foliage, fence and building buffers and the
// deferred particles. Main thread only.
#pragma once

// Releases every world render resource; the device reset's release phase
// and the teardown call it.
void ReleaseWorldRenderResources();
