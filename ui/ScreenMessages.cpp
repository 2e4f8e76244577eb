#include "ui/ScreenMessages.h"

#include "engine/CallJournal.h"

void ShowScreenMessage(const char* /*text*/, double /*durationMs*/)
{
    RecordCall("ShowScreenMessage");
}
