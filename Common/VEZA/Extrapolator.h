// Common/VEZA/Extrapolator.h
//
// The position extrapolator of a networked entity: from timed position
// samples it plans a motion from where the entity is shown now to where the
// newest sample says it will be, and answers the position and velocity at any
// time. It keeps running estimates of the latency (now minus packet time) and
// of the interval between samples. Plain data: copied and destroyed freely.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class Extrapolator
{
public:
    Extrapolator();

    void   Reset(double packetTime, double curTime, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity);
    void   ResetPosition(double packetTime, double curTime, const D3DXVECTOR3& position);
    bool   AddSample(double packetTime, double curTime, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity);
    bool   AddPositionSample(double packetTime, double curTime, const D3DXVECTOR3& position);
    bool   ReadPosition(double time, D3DXVECTOR3* position, D3DXVECTOR3* velocity) const;
    bool   ReadPosition(double time, D3DXVECTOR3* position) const;
    double GetLatency() const { return Latency; }
    double GetUpdateTime() const { return UpdateTime; }

    D3DXVECTOR3 SnapshotPosition;      // the position shown at SnapshotTime
    D3DXVECTOR3 SnapshotVelocity;      // velocity of the planned motion
    D3DXVECTOR3 AimPosition;           // the position planned for AimTime
    D3DXVECTOR3 LastPacketPosition;    // position of the newest accepted sample
    double      SnapshotTime;
    double      AimTime;
    double      LastPacketTime;
    double      Latency;
    double      UpdateTime;
};
