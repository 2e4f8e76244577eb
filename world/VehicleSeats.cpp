#include "world/VehicleSeats.h"

#include "engine/CallJournal.h"

SeatEntry g_SeatTable[kMaxSeats];   // every row free

bool ExitVehicle(int32_t /*occupant*/)
{
    RecordCall("ExitVehicle");
    return false;
}

bool CanExitVehicle(int32_t /*occupant*/)
{
    RecordCall("CanExitVehicle");
    return true;
}
