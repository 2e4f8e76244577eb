// Common/VEZA/Extrapolator.h
//
// The position extrapolator of a networked entity. Samples of an entity that
// the server moves arrive late, at uneven intervals and sometimes out of
// order; the extrapolator turns them into a smooth position at any moment.
//
// After each sample it plans a straight-line motion: from the position shown
// now (SnapshotPosition at SnapshotTime, the current time) to where the
// sample, carried on by its velocity, will be one update interval later
// (AimPosition at AimTime). Reading the position at a time moves along that
// line, never before its start and never more than one update interval past
// its end; a read outside that window is clamped to its edge, reports false
// and gives a zero velocity.
//
// Two running estimates steer the plan: the latency (current time minus
// packet time) and the update interval (time between accepted samples). Each
// follows a rise quickly (halfway at once) and a fall slowly (an eighth per
// sample).
//
// Times are doubles on one clock of the caller's choosing: the caller passes
// the sample's packet time and the present (current) time on that clock.
// A sample that is not newer than the newest accepted one is refused (false,
// nothing changed), and so is one with a non-finite time, position or
// velocity: one such value would stay in the running estimates for good.
//
// Plain data: no resources, copied and destroyed freely; constant time and no
// allocation per call. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class Extrapolator
{
public:
    Extrapolator();   // the state Reset(0, 0, zero, zero) gives

    // Forget all history and start from this sample. A packet time later
    // than the current time is a caller's error: it is logged and taken as
    // the current time.
    void   Reset(double packetTime, double curTime, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity);
    void   ResetPosition(double packetTime, double curTime, const D3DXVECTOR3& position);   // zero velocity

    // False, with nothing changed, for a sample that is not newer than the
    // newest accepted one (or not finite).
    bool   AddSample(double packetTime, double curTime, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity);
    // The velocity is derived from the previous sample (zero when the two are
    // closer than kMinInterval).
    bool   AddPositionSample(double packetTime, double curTime, const D3DXVECTOR3& position);

    // The position (and velocity) at the time; false when the time had to be
    // clamped into the planned window, and the velocity is then zero.
    bool   ReadPosition(double time, D3DXVECTOR3* position, D3DXVECTOR3* velocity) const;
    bool   ReadPosition(double time, D3DXVECTOR3* position) const;

    double GetLatency() const { return Latency; }
    double GetUpdateTime() const { return UpdateTime; }

    // The estimator step of AddSample: false for a packet time not later than
    // the newest accepted one; otherwise updates Latency and UpdateTime (the
    // newest packet time itself is left to AddSample).
    bool   Estimates(double packetTime, double curTime);

    // Intervals shorter than this give no usable velocity.
    static constexpr double kMinInterval = 0.0001;

    D3DXVECTOR3 SnapshotPosition;      // the position shown at SnapshotTime: start of the plan
    D3DXVECTOR3 SnapshotVelocity;      // velocity of the planned motion
    D3DXVECTOR3 AimPosition;           // the position planned for AimTime
    D3DXVECTOR3 LastPacketPosition;    // position of the newest accepted sample
    double      SnapshotTime;          // start time of the plan
    double      AimTime;               // end time of the plan
    double      LastPacketTime;        // packet time of the newest accepted sample
    double      Latency;               // running estimate of current time minus packet time
    double      UpdateTime;            // running estimate of the interval between samples
};
