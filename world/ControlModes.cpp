#include "world/ControlModes.h"

#include "engine/CallJournal.h"

CBaseEntity* g_pControlledEntity;

void EnterFPSMode(int32_t /*slot*/)
{
    RecordCall("EnterFPSMode");
}

void EnterRTSMode()
{
    RecordCall("EnterRTSMode");
}
