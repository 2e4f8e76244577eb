// entities/EntityNetworkState.h
//
// The entity side of the networked states. While the game is a client of a
// server, the server's states drive the shared entities (slots 0 to 917):
// the client keeps the previous and the current state of every slot, feeds
// each received state to the entity's position extrapolator, and every frame
// places the entity from them by the blending method that
// gv_entity_blending_method chooses:
//
//   1          the extrapolator's position at the present time;
//   2          between the two states, position and rotation;
//   3 or more  between the two states, position only (the default, 3);
//   below 1    the current state's position as it stands.
//
// Blending between two states runs one state interval behind the newest:
// with t the present time measured in intervals from the previous state's
// time (limited to -1 .. 3), the entity stands at previous + (t - 1) x
// (current - previous), so at the previous state one interval after it and
// at the current state two intervals after. A jump of more than 100 units in
// x or z is not blended but snapped, and the previous state is moved to the
// current one so that the next frames blend from there.
//
// State times are engine milliseconds (the client stamps each state when it
// stores it), the same clock as the present time. A state with a position or
// rotation that is not a finite number is refused with a log line and moves
// nothing.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;
struct NetEntityState;

// Rows more than this far apart in time, or positions further apart than
// the snap distance, restart the extrapolator instead of feeding it.
const double kExtrapolatorRestartGapMs = 1500.0;
const float  kNetworkSnapDistance = 100.0f;

// One entity as a serialized record carries it: its model type, position
// and rotation.
struct SerializedEntity
{
    uint8_t        type;
    D3DXVECTOR3    position;
    D3DXQUATERNION rotation;
};

// Places the entity between the previous state (may be null) and the current
// one (nothing without it), then copies the current animation ids and times;
// with full also the animation speed and the heading. With positionOnly the
// orientation is left alone. A snap rewrites the previous state's position.
void UpdateEntityFromNetwork(NetEntityState* previous, CBaseEntity* entity, const NetEntityState* current, bool full,
                             bool positionOnly);

// One frame's placement by the blending method (table above).
void BlendEntityFromNetwork(CBaseEntity* entity, NetEntityState* previous, const NetEntityState* current,
                            int32_t method);

// Hands a newly received current state to the entity's extrapolator, with
// packet time = state time - ping and current time = state time; restarts it
// from the previous state's time when the two are far apart in time or space.
void FeedNetworkExtrapolator(CBaseEntity* entity, const NetEntityState& previous, const NetEntityState& current,
                             double pingMs);
