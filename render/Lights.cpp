#include "render/Lights.h"

#include "engine/CallJournal.h"

LightRecord g_LightRecords[kMaxLights];
int32_t     g_LightCount = 0;

void GenerateInteriorLights(bool /*log*/)
{
    RecordCall("GenerateInteriorLights");
}
