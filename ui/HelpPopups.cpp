#include "ui/HelpPopups.h"

#include "engine/CallJournal.h"

int32_t g_iCurrentHelpPopup = -1;
int32_t g_iHelpPopupsPending = 0;
int32_t g_iHelpPopupsShown = 0;
double  g_dHelpPageTurnMs = 0.0;
double  g_dHelpPopupResetMs = 0.0;

void ResetHelpPopups()
{
    RecordCall("ResetHelpPopups");
}

bool QueueHelpPopup(CGameEngine* /*engine*/, int /*id*/, double /*delayMs*/)
{
    RecordCall("QueueHelpPopup");
    return false;
}
