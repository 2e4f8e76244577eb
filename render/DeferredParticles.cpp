#include "render/DeferredParticles.h"

#include "engine/CallJournal.h"

void InitDeferredParticles(int /*resetFlag*/)
{
    RecordCall("InitDeferredParticles");
}

void ReleaseDeferredParticles()
{
    RecordCall("ReleaseDeferredParticles");
}
