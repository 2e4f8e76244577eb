#include "render/Spectator.h"

#include "engine/CallJournal.h"

uint8_t g_bForceViewRefresh = 0;

void UpdateSpectator()
{
    RecordCall("UpdateSpectator");
}
