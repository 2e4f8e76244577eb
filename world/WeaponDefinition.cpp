#include "world/WeaponDefinition.h"

#include "engine/CallJournal.h"

WeaponDefinition g_WeaponTable[kMaxWeapons];

void InitWeaponTable()
{
    RecordCall("InitWeaponTable");
}
