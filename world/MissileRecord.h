// world/MissileRecord.h
//
// The five missile records of the game rules: static objects constructed
// before start-up, each through InitMissileRecord, and destroyed at exit.
// Nothing in the game reads or writes a field of theirs.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

const int kMissileRecords = 5;

struct MissileRecord
{
    MissileRecord();   // InitMissileRecord
};

extern MissileRecord g_MissileRecords[kMissileRecords];

void InitMissileRecord(MissileRecord* record);
