// physics/VehicleTyremarks.cpp
//
// The ring of tyre-mark points of each wheel of a vehicle.
#include "physics/VehicleComponents.h"

#include "platform/d3d9/D3DXMath.h"

#include <algorithm>

namespace
{
    // Valid wheel indices run from 0 to kMaxVehicleWheels - 1. Every public method checks its
    // wheel with this before it indexes the per-wheel arrays.
    bool IsWheel(int wheel)
    {
        return wheel >= 0 && wheel < kMaxVehicleWheels;
    }
}

// Maps skid energy linearly onto 0..255 between the min and max energies. For example, with min 10
// and max 30, an energy of 20 gives 0.5 * 255 = 127.5.
float VehicleTyremarks::GetStrength(float skidEnergy) const
{
    const float range = m_MaxTyremarkEnergy - m_MinTyremarkEnergy;
    // The negated test also catches a NaN range. Any range that is not positive turns the mapping
    // into a step: 255 above the minimum, 0 otherwise.
    if (!(range > 0.0f))
        return skidEnergy > m_MinTyremarkEnergy ? 255.0f : 0.0f;
    return std::clamp((skidEnergy - m_MinTyremarkEnergy) / range, 0.0f, 1.0f) * 255.0f;
}

void VehicleTyremarks::AddWheelContact(int wheel, const D3DXVECTOR3& centre, const D3DXVECTOR3& axle, float width,
                                       float skidEnergy)
{
    if (!IsWheel(wheel))
        return;
    // The capacity is clamped to at least 1 so the modulo below never divides by zero. It is
    // clamped to at most the array size so indices stay inside m_Points.
    const int capacity = std::clamp(m_NumPointsPerWheel, 1, kTyremarkPointsPerWheel);
    if (m_OnGround[wheel] && m_Count[wheel] > 0)
    {
        // The newest point sits one slot behind m_Next. Adding the capacity before subtracting 1
        // keeps the index non-negative when m_Next is 0.
        const VehicleTyremarkPoint& last = m_Points[wheel][(m_Next[wheel] + capacity - 1) % capacity];
        const D3DXVECTOR3 lastCentre = (last.m_Left + last.m_Right) * 0.5f;
        const D3DXVECTOR3 moved = centre - lastCentre;
        // While the wheel is on the ground, contacts nearer than the spacing to the last point's
        // midpoint are dropped. After LeaveGround, the first contact always writes a point.
        if (D3DXVec3Length(&moved) < kTyremarkPointSpacing)
            return;
    }
    VehicleTyremarkPoint& point = m_Points[wheel][m_Next[wheel]];
    point.m_Left = centre - axle * (width * 0.5f);
    point.m_Right = centre + axle * (width * 0.5f);
    point.m_Strength = GetStrength(skidEnergy);
    // Once the ring is full, each new point overwrites the oldest one, and the count stays at the
    // capacity.
    m_Next[wheel] = (m_Next[wheel] + 1) % capacity;
    m_Count[wheel] = std::min(m_Count[wheel] + 1, capacity);
    m_OnGround[wheel] = true;
}

// The mark breaks where the wheel leaves the ground: its last point there
// keeps its place and loses its strength.
void VehicleTyremarks::LeaveGround(int wheel)
{
    if (!IsWheel(wheel) || !m_OnGround[wheel])
        return;
    m_OnGround[wheel] = false;
    const int capacity = std::clamp(m_NumPointsPerWheel, 1, kTyremarkPointsPerWheel);
    if (m_Count[wheel] > 0)
        m_Points[wheel][(m_Next[wheel] + capacity - 1) % capacity].m_Strength = 0.0f;
}

int VehicleTyremarks::GetNumPoints(int wheel) const
{
    return IsWheel(wheel) ? m_Count[wheel] : 0;
}

const VehicleTyremarkPoint* VehicleTyremarks::GetPoint(int wheel, int index) const
{
    if (!IsWheel(wheel) || index < 0 || index >= m_Count[wheel])
        return nullptr;
    const int capacity = std::clamp(m_NumPointsPerWheel, 1, kTyremarkPointsPerWheel);
    // Example: with capacity 8, count 8 and next 3, the oldest point is at slot 3. With count 5
    // and next 5, it is at slot 0. Index 0 is the oldest point and count - 1 the newest.
    const int oldest = (m_Next[wheel] + capacity - m_Count[wheel]) % capacity;
    return &m_Points[wheel][(oldest + index) % capacity];
}
