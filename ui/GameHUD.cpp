#include "ui/GameHUD.h"

#include "engine/CallJournal.h"

void RenderGameHUD(CGUI* /*gui*/)
{
    RecordCall("RenderGameHUD");
}
