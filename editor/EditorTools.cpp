#include "editor/EditorTools.h"

#include "engine/CallJournal.h"

void UpdateTerrainBrush()
{
    RecordCall("UpdateTerrainBrush");
}

void UpdateNavigationTestTool()
{
    RecordCall("UpdateNavigationTestTool");
}
