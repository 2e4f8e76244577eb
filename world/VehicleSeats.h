// world/VehicleSeats.h
//
// The vehicle seat table: which entity sits in which vehicle. One static
// table of 1024 rows; a row is free while its seat is 255, and an entity is
// the occupant of at most one row (its m_Seat names that row). The first row
// whose occupant is the controlled entity names the player's vehicle.
//
// Entering and leaving go through EnterVehicle and ExitVehicle; before the
// player leaves a vehicle CanExitVehicle checks that the door is free. Both
// ends of a seat must be live entities of the table: a row never names an
// empty slot, so every row can be freed again. A full table refuses the
// occupant and changes nothing. The table is reset to free rows when all
// entities are removed and when the server sends a new seat table.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include <cstdint>

const int kMaxSeats = 1024;
const uint8_t kSeatFree = 255;
const uint8_t kSeatDriver = 0;       // the only seat ever assigned
const float kVehicleExitDistance = 7.5f;
const float kOrbitDistanceInVehicle = 7.0f;

struct SeatEntry
{
    int16_t m_Vehicle = -1;         // entity slot of the vehicle, -1 free
    int16_t m_Occupant = -1;        // entity slot of the seated entity, -1 free
    uint8_t m_Seat = kSeatFree;     // 0 while occupied
};

extern SeatEntry g_SeatTable[kMaxSeats];

// The first row whose vehicle (or occupant) is the slot, -1 when none.
int32_t FindSeatByVehicle(int32_t vehicle);
int32_t FindSeatByOccupant(int32_t occupant);

// Every row free and no entity seated.
void ResetVehicleSeats();

// Seats the occupant in the vehicle: the vehicle leaves the city's traffic.
// False, with a line and nothing changed, when either slot holds no entity,
// the occupant already sits somewhere, the vehicle's one seat is taken or
// no row is free.
bool EnterVehicle(int32_t occupant, int32_t vehicle);

// Frees the occupant's row and puts it 7.5 units against the vehicle's
// heading from where it sits; the vehicle rejoins the traffic. False when
// the entity sits in no vehicle.
bool ExitVehicle(int32_t occupant);

// True when the occupant may leave its vehicle: nothing blocks its door and
// the exit point lies inside the city's largest lot.
bool CanExitVehicle(int32_t occupant);
