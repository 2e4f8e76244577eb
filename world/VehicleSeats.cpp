/*
 * Keeps the seat table that pairs occupants with vehicles. EnterVehicle claims the first free row
 * for an occupant and vehicle pair and stores that row in the occupant's m_Seat. ExitVehicle moves
 * the occupant behind the vehicle and frees the row. CanExitVehicle tests the spot behind the
 * vehicle against buildings and the city's largest lot before the player leaves. Rows are found by
 * linear scans over all kMaxSeats rows, and a row counts only while its seat is not kSeatFree. A
 * vehicle stops following street nodes while seated and follows them again on exit.
 */
#include "world/VehicleSeats.h"

#include "city/CityLots.h"
#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GeometryHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Camera.h"
#include "world/ControlModes.h"
#include "world/WorldRulesServices.h"

#include <vector>

// Each row starts from SeatEntry's member defaults (-1, -1, kSeatFree), so the table needs no
// setup before the first EnterVehicle.
SeatEntry g_SeatTable[kMaxSeats];   // every row free

namespace
{
    // Both distances are measured backwards from the occupant along the vehicle's heading.
    const float kExitRayLength = 12.0f;    // the building test runs from here to the occupant
    const float kExitPointDistance = 10.0f; // the point that must lie in the largest lot

    // Keeps callers from indexing g_pEntities with -1 or a slot past the end; such slots read as
    // no entity.
    CBaseEntity* EntityAt(int32_t slot)
    {
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }

    // The vehicle's heading: row 0 of its orientation, normalised.
    D3DXVECTOR3 HeadingOf(const CBaseEntity& vehicle)
    {
        // Row 0 of the orientation is taken as the vehicle's forward axis; normalising it lets the
        // exit distances below be in world units whatever the matrix scale.
        const float* row = vehicle.m_matOrientation.m[0];
        D3DXVECTOR3 axis(row[0], row[1], row[2]);
        D3DXVECTOR3 heading;
        D3DXVec3Normalize(&heading, &axis);
        return heading;
    }

    // Returns the lowest free row, so rows are reused from the front; -1 means all kMaxSeats rows
    // are occupied.
    int32_t FirstFreeRow()
    {
        for (int32_t row = 0; row < kMaxSeats; ++row)
            if (g_SeatTable[row].m_Seat == kSeatFree)
                return row;
        return -1;
    }

    bool IsInsideLargestLot(float x, float z)
    {
        // When no largest lot is known, or the index is out of range, the exit point is accepted
        // rather than blocking every exit.
        if (LargestLotIndex < 0 || LargestLotIndex >= static_cast<int32_t>(g_CityLots.size()))
            return true;
        const std::vector<CityPoint>& outline = g_CityLots[LargestLotIndex].points;
        std::vector<D3DXVECTOR2> points;
        points.reserve(outline.size());
        for (const CityPoint& point : outline)
            points.emplace_back(point.x, point.z);
        // Only x and z are tested; the lot is treated as a flat outline, so the exit point's
        // height plays no part.
        return IsPointInPolygon(static_cast<int>(points.size()), points.data(), x, z);
    }
}

// A freed row has its vehicle reset to -1, and the seat check also keeps a leftover slot number
// from matching.
int32_t FindSeatByVehicle(int32_t vehicle)
{
    for (int32_t row = 0; row < kMaxSeats; ++row)
        if (g_SeatTable[row].m_Vehicle == vehicle && g_SeatTable[row].m_Seat != kSeatFree)
            return row;
    return -1;
}

int32_t FindSeatByOccupant(int32_t occupant)
{
    for (int32_t row = 0; row < kMaxSeats; ++row)
        if (g_SeatTable[row].m_Occupant == occupant && g_SeatTable[row].m_Seat != kSeatFree)
            return row;
    return -1;
}

// Clears m_Seat on every live entity as well as the rows, so neither side keeps pointing at the
// other.
void ResetVehicleSeats()
{
    for (CBaseEntity* entity : g_pEntities)
        if (entity)
            entity->m_Seat = -1;
    for (SeatEntry& seat : g_SeatTable)
        seat = SeatEntry();
}

bool EnterVehicle(int32_t occupant, int32_t vehicle)
{
    CBaseEntity* person = EntityAt(occupant);
    CBaseEntity* car = EntityAt(vehicle);
    // Refuses a missing entity and an entity trying to sit in itself.
    if (!person || !car || occupant == vehicle)
    {
        g_Console.Printf("EnterVehicle::[Refused: slot %d cannot sit in slot %d]", occupant, vehicle);
        return false;
    }
    // An occupant who is already seated is refused here without a console line.
    if (FindSeatByOccupant(occupant) >= 0)
        return false;
    if (FindSeatByVehicle(vehicle) >= 0)
    {
        g_Console.Printf("EnterVehicle::[The seat of vehicle %d is taken]", vehicle);
        return false;
    }
    // The row is claimed only after every check has passed, so a refusal leaves the table
    // untouched.
    const int32_t row = FirstFreeRow();
    if (row < 0)
    {
        g_Console.Printf("EnterVehicle::[No free seat row for entity %d in vehicle %d]", occupant, vehicle);
        return false;
    }
    // Slots are narrowed to int16_t; EntityAt has already limited them to valid entity slots.
    g_SeatTable[row] = SeatEntry{ static_cast<int16_t>(vehicle), static_cast<int16_t>(occupant), kSeatDriver };
    if (person == g_pControlledEntity)
    {
        g_WorldRulesServices.m_pfnPlayEnterVehicleCue(car->m_Type, person->m_vPosition);
        g_fOrbitCameraDistance = kOrbitDistanceInVehicle;
        g_Console.Printf("EnterVehicle::[Entity %d entered vehicle %d at (%.1f, %.1f)]", occupant, vehicle,
                         car->m_vPosition.x, car->m_vPosition.z);
    }
    // Clearing the street node together with the follow flag takes the vehicle out of traffic
    // while it is driven.
    car->m_StreetNode = -1;
    car->m_bFollowsStreetNodes = false;
    // Records when the seat changed; ExitVehicle stamps the same field.
    person->m_SeatTime = GetTimerTime();
    person->m_Seat = row;
    return true;
}

bool ExitVehicle(int32_t occupant)
{
    const int32_t row = occupant < 0 ? -1 : FindSeatByOccupant(occupant);
    if (row < 0)
        return false;
    CBaseEntity* person = EntityAt(occupant);
    CBaseEntity* car = EntityAt(g_SeatTable[row].m_Vehicle);
    if (person && car)
    {
        // Worked example: an occupant at (100, 0, 50) in a vehicle heading (1, 0, 0) is set down
        // at (92.5, 0, 50).
        const D3DXVECTOR3 exit = person->m_vPosition - HeadingOf(*car) * kVehicleExitDistance;
        person->SetPosition(exit.x, exit.y, exit.z);
        if (person == g_pControlledEntity)
        {
            g_WorldRulesServices.m_pfnPlayEnterVehicleCue(car->m_Type, person->m_vPosition);
            g_fOrbitCameraDistance = kOrbitDistanceInVehicle;
            g_Console.Printf("ExitVehicle::[Entity %d left vehicle %d at (%.1f, %.1f)]", occupant,
                             g_SeatTable[row].m_Vehicle, car->m_vPosition.x, car->m_vPosition.z);
        }
        car->m_bFollowsStreetNodes = true;
    }
    // The occupant's fields are cleared even when the vehicle slot is empty, and the row is freed
    // in either case.
    if (person)
    {
        person->m_SeatTime = GetTimerTime();
        person->m_Seat = -1;
    }
    g_SeatTable[row] = SeatEntry();
    return true;
}

bool CanExitVehicle(int32_t occupant)
{
    // An entity that sits in nothing, or whose seat names an empty slot, may always "exit".
    const int32_t row = occupant < 0 ? -1 : FindSeatByOccupant(occupant);
    if (row < 0)
        return true;
    CBaseEntity* person = EntityAt(occupant);
    CBaseEntity* car = EntityAt(g_SeatTable[row].m_Vehicle);
    if (!person || !car)
        return true;
    const D3DXVECTOR3 p = person->m_vPosition;
    const D3DXVECTOR3 a = HeadingOf(*car);
    // The ray runs from 12 units behind the occupant up to the occupant. Example: at (100, 0, 50)
    // heading (1, 0, 0), it runs from (88, 0, 50) to (100, 0, 50).
    if (g_WorldRulesServices.m_pfnRayHitsBuilding(p - a * kExitRayLength, p))
        return false;
    // With the same example, the door point is (90, 0, 50), which must lie inside the largest lot.
    const D3DXVECTOR3 door = p - a * kExitPointDistance;
    return IsInsideLargestLot(door.x, door.z);
}
