// world/VehicleSeats.h
//
// The vehicle seat table: which entity sits in which vehicle. One static
// table of 1024 rows; a row is free while its seat is 255, and an entity is
// the occupant of at most one row (its m_Seat names that row). The first row
// whose occupant is the controlled entity names the player's vehicle.
//
// Entering and leaving go through EnterVehicle and ExitVehicle; before the
// player leaves a vehicle CanExitVehicle checks that the door is free. The
// table is reset to free rows when all entities are removed and when the
// server sends a new seat table.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include <cstdint>

const int kMaxSeats = 1024;
const uint8_t kSeatFree = 255;

struct SeatEntry
{
    int16_t m_Vehicle = -1;         // entity slot of the vehicle, -1 free
    int16_t m_Occupant = -1;        // entity slot of the seated entity, -1 free
    uint8_t m_Seat = kSeatFree;     // 0 while occupied
};

extern SeatEntry g_SeatTable[kMaxSeats];

// Frees the occupant's row and puts it 7.5 units behind the vehicle; false
// when the entity sits in no vehicle.
bool ExitVehicle(int32_t occupant);

// True when the occupant may leave its vehicle: nothing blocks its door and
// the exit point lies inside the city's largest lot.
bool CanExitVehicle(int32_t occupant);
