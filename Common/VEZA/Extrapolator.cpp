#include "Common/VEZA/Extrapolator.h"

Extrapolator::Extrapolator()
    : SnapshotTime(0.0), AimTime(0.0), LastPacketTime(0.0), Latency(0.0), UpdateTime(0.0)
{
}

void Extrapolator::Reset(double, double, const D3DXVECTOR3&, const D3DXVECTOR3&)
{
}

void Extrapolator::ResetPosition(double, double, const D3DXVECTOR3&)
{
}

bool Extrapolator::AddSample(double, double, const D3DXVECTOR3&, const D3DXVECTOR3&)
{
    return false;
}

bool Extrapolator::AddPositionSample(double, double, const D3DXVECTOR3&)
{
    return false;
}

bool Extrapolator::ReadPosition(double, D3DXVECTOR3* position, D3DXVECTOR3* velocity) const
{
    if (position)
        *position = SnapshotPosition;
    if (velocity)
        *velocity = D3DXVECTOR3();
    return false;
}

bool Extrapolator::ReadPosition(double time, D3DXVECTOR3* position) const
{
    return ReadPosition(time, position, nullptr);
}
