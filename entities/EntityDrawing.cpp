#include "entities/EntityDrawing.h"

#include "engine/CallJournal.h"

void RenderAllGPUHumans(bool /*shadow*/, bool /*earlyDepth*/, bool /*reflection*/, int32_t /*interiorLight*/,
                        bool /*interiorPass*/, bool /*cubeMap*/)
{
    RecordCall("RenderAllGPUHumans");
}

void RenderAllGPUEntities(bool /*shadow*/, bool /*earlyDepth*/, bool /*reflection*/, int32_t /*interiorLight*/,
                          bool /*interiorPass*/, bool /*cubeMap*/, bool /*heightTexture*/)
{
    RecordCall("RenderAllGPUEntities");
}
