#include "render/VisibilityCells.h"

#include "engine/CallJournal.h"

int32_t                     g_ViewerCell = -1;

void UpdateCellVisibility(CGameEngine* /*engine*/)
{
    RecordCall("UpdateCellVisibility");
}

void UpdateCellPortals(CGameEngine* /*engine*/, int /*cell*/)
{
    RecordCall("UpdateCellPortals");
}

bool IsCellVisible(int cell)
{
    if (cell < 0 || cell >= static_cast<int>(g_VisibilityCells.size()))
        return true;
    return g_VisibilityCells[cell].visible != 0;
}
