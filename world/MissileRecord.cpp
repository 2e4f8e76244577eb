#include "world/MissileRecord.h"

#include "engine/CallJournal.h"


MissileRecord::MissileRecord()
{
    InitMissileRecord(this);
}

void InitMissileRecord(MissileRecord* /*record*/)
{
    RecordCall("InitMissileRecord");
}
