// render/InstancedHumans.h
//
// The release side of the instanced-human renderer: the single shared animated
// model and the 16 human slots (each an animated model with its instance and
// animation buffers) hold device resources that a device reset gives back.
// ReleaseInstancedHumanResources empties the shared model and releases
// every human slot in order (each slot's buffers only when present, then
// null); the renderer holds no device resources of its own besides them.
//
// Threads: main thread only.
#pragma once

void ReleaseInstancedHumanResources();
