#include "render/MemoryGraph.h"

#include "engine/CallJournal.h"

void DrawMemoryGraph(float /*x*/, float /*y*/)
{
    RecordCall("DrawMemoryGraph");
}
