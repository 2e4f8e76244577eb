#include "ui/Scoreboard.h"

#include "engine/CallJournal.h"

uint8_t g_bShowScoreboard = 0;

void RenderScoreboard(uint8_t /*pass*/, uint8_t /*scoreboardOnly*/)
{
    RecordCall("RenderScoreboard");
}

void RenderRoundInfoPanel(int /*pass*/, float /*x*/, float /*y*/, float /*width*/, float /*height*/)
{
    RecordCall("RenderRoundInfoPanel");
}
