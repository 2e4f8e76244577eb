#include "terrain/ProceduralRocks.h"
#include "engine/CallJournal.h"


void PopulateLSystemGenePool()
{
    RecordCall("PopulateLSystemGenePool");
}

void GenerateProceduralRock()
{
    RecordCall("GenerateProceduralRock");
}
