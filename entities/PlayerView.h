// entities/PlayerView.h
//
// Two values of the player's view that the entities' input handling writes
// and the projection reads: the zoom flag, set while the player zooms with
// a soldier or a treaded vehicle (the frame's input step clears it), and the
// vehicle camera pitch, written by the vehicles' input handling and when
// direct control starts.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include <cstdint>

extern uint8_t g_ZoomFlag;
extern float   g_VehicleCameraPitch;   // radians
