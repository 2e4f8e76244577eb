/*
 * Smooths late, uneven position samples into a straight-line plan that ReadPosition can sample at
 * any time. Each accepted sample first updates the latency and interval estimates through
 * Estimates. It then restarts the plan from the position shown now toward the sample's
 * extrapolated position one interval ahead. Reset and the constructor start from a single sample,
 * with both estimates equal to its latency.
 */
#include "Common/VEZA/Extrapolator.h"

#include "engine/Console.h"

#include <cmath>

namespace
{
    bool IsFinite(const D3DXVECTOR3& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    // A running estimate follows a rise halfway at once and a fall by an
    // eighth, so one late packet is felt at once and forgotten slowly.
    double Smooth(double estimate, double sample)
    {
        // Example: estimate 0.1 and sample 0.3 give 0.2; estimate 0.1 and sample 0.02 give (0.7 +
        // 0.02) / 8 = 0.09.
        if (sample > estimate)
            return (estimate + sample) * 0.5;
        return (7.0 * estimate + sample) * 0.125;
    }

    // p + v * t, each component in double precision.
    D3DXVECTOR3 Advance(const D3DXVECTOR3& p, const D3DXVECTOR3& v, double t)
    {
        return D3DXVECTOR3(static_cast<float>(p.x + v.x * t), static_cast<float>(p.y + v.y * t),
                           static_cast<float>(p.z + v.z * t));
    }

    D3DXVECTOR3 Scale(const D3DXVECTOR3& v, double factor)
    {
        return D3DXVECTOR3(static_cast<float>(v.x * factor), static_cast<float>(v.y * factor),
                           static_cast<float>(v.z * factor));
    }
}

Extrapolator::Extrapolator()
    : SnapshotTime(0.0), AimTime(0.0), LastPacketTime(0.0), Latency(0.0), UpdateTime(0.0)
{
    Reset(0.0, 0.0, D3DXVECTOR3(), D3DXVECTOR3());
}

void Extrapolator::Reset(double packetTime, double curTime, const D3DXVECTOR3& position,
                         const D3DXVECTOR3& velocity)
{
    // Written as a negated comparison so that a NaN packet time is also replaced by the current
    // time.
    if (!(packetTime <= curTime))
    {
        g_Console.Printf("WARNING! Extrapolator reset with packet time %f after current time %f!", packetTime,
                         curTime);
        packetTime = curTime;
    }
    LastPacketTime = packetTime;
    LastPacketPosition = position;
    SnapshotTime = curTime;
    SnapshotPosition = position;
    // With one sample the only known interval is its latency, so both estimates start there:
    // packet 1.0 at current 1.2 plans 0.2 ahead, to 1.4.
    UpdateTime = curTime - packetTime;
    Latency = curTime - packetTime;
    AimTime = curTime + UpdateTime;
    SnapshotVelocity = velocity;
    AimPosition = Advance(position, velocity, UpdateTime);
}

void Extrapolator::ResetPosition(double packetTime, double curTime, const D3DXVECTOR3& position)
{
    Reset(packetTime, curTime, position, D3DXVECTOR3());
}

bool Extrapolator::Estimates(double packetTime, double curTime)
{
    // Equal or older packet times are refused before either estimate moves, so a duplicate cannot
    // pull UpdateTime toward zero.
    if (packetTime <= LastPacketTime)
        return false;
    double latency = curTime - packetTime;
    if (latency < 0.0)
        latency = 0.0;
    Latency = Smooth(Latency, latency);
    UpdateTime = Smooth(UpdateTime, packetTime - LastPacketTime);
    return true;
}

bool Extrapolator::AddSample(double packetTime, double curTime, const D3DXVECTOR3& position,
                             const D3DXVECTOR3& velocity)
{
    if (!std::isfinite(packetTime) || !std::isfinite(curTime) || !IsFinite(position) || !IsFinite(velocity))
        return false;
    if (!Estimates(packetTime, curTime))
        return false;
    LastPacketPosition = position;
    LastPacketTime = packetTime;

    // The new plan starts where the old one shows the entity now (read with
    // the new update interval already bounding the old window).
    D3DXVECTOR3 shown;
    ReadPosition(curTime, &shown);
    SnapshotPosition = shown;
    AimTime = curTime + UpdateTime;
    SnapshotTime = curTime;
    // Carried on from the packet's own time: packet 2.0, current 2.1 and interval 0.2 give AimTime
    // 2.3, so the sample is advanced by 0.3.
    AimPosition = Advance(position, velocity, AimTime - packetTime);

    // The duration equals the new UpdateTime, and the velocity is chosen so the line from the
    // shown position reaches AimPosition exactly at AimTime; below kMinInterval the sample's own
    // velocity is used instead of dividing.
    const double duration = AimTime - SnapshotTime;
    if (fabs(duration) < kMinInterval)
        SnapshotVelocity = velocity;
    else
        SnapshotVelocity = Scale(AimPosition - SnapshotPosition, 1.0 / duration);
    return true;
}

bool Extrapolator::AddPositionSample(double packetTime, double curTime, const D3DXVECTOR3& position)
{
    D3DXVECTOR3 velocity;
    const double interval = packetTime - LastPacketTime;
    // A packet time at or before the last one still gets a velocity here, but AddSample then
    // refuses it.
    if (fabs(interval) > kMinInterval)
        velocity = Scale(position - LastPacketPosition, 1.0 / interval);
    return AddSample(packetTime, curTime, position, velocity);
}

bool Extrapolator::ReadPosition(double time, D3DXVECTOR3* position, D3DXVECTOR3* velocity) const
{
    bool inWindow = true;
    if (time < SnapshotTime)
    {
        time = SnapshotTime;
        inWindow = false;
    }
    // Reads may run one interval past AimTime along the same line before they are clamped.
    if (time > AimTime + UpdateTime)
    {
        time = AimTime + UpdateTime;
        inWindow = false;
    }
    if (position != nullptr)
        *position = Advance(SnapshotPosition, SnapshotVelocity, time - SnapshotTime);
    if (velocity != nullptr)
        *velocity = inWindow ? SnapshotVelocity : D3DXVECTOR3();
    return inWindow;
}

bool Extrapolator::ReadPosition(double time, D3DXVECTOR3* position) const
{
    return ReadPosition(time, position, nullptr);
}
