#include "world/MissileRecord.h"


MissileRecord::MissileRecord()
{
    InitMissileRecord(this);
}

// A missile record has no field that anything in the game reads or writes,
// so there is nothing to set up; the step stays so that the records are
// made the one way.
void InitMissileRecord(MissileRecord* /*record*/)
{
}
