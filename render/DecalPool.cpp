#include "render/DecalPool.h"

#include "engine/CallJournal.h"

void ClearEntityDecals(int /*key*/)
{
    RecordCall("ClearEntityDecals");
}
