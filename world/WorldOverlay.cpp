#include "world/WorldOverlay.h"

#include "engine/CallJournal.h"

void RenderWorldOverlay()
{
    RecordCall("RenderWorldOverlay");
}
