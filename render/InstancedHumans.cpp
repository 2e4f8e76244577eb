#include "render/InstancedHumans.h"

#include "engine/CallJournal.h"

void ReleaseInstancedHumanResources()
{
    RecordCall("ReleaseInstancedHumanResources");
}
