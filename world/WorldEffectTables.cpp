/*
 * Frees all 66 records of both effect tables by zeroing each in-use byte.
 */
#include "world/WorldEffectTables.h"

WorldEffectTables g_WorldEffectTables;

void ClearWorldEffectTables()
{
    for (WorldEffectRecord& record : g_WorldEffectTables.m_First)
        record.m_bInUse = 0;
    for (WorldEffectRecord& record : g_WorldEffectTables.m_Second)
        record.m_bInUse = 0;
}
