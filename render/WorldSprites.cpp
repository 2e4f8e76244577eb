#include "render/WorldSprites.h"

#include "engine/CallJournal.h"

int32_t g_TireTrackWriteIndex = 0;

TireTrackPoint* AddTireTrackPoint(TireTrackPoint* /*previous*/, float /*x*/, float /*y*/,
                                  float /*z*/, uint8_t /*width*/, float /*intensity*/)
{
    RecordCall("AddTireTrackPoint");
    return nullptr;
}

void RenderSpectatorFlares()
{
    RecordCall("RenderSpectatorFlares");
}
