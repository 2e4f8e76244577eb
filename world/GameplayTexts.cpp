#include "world/GameplayTexts.h"

#include "engine/CallJournal.h"

void LoadGameplayTextStrings()
{
    RecordCall("LoadGameplayTextStrings");
}

void FreeGameplayTextStrings()
{
    RecordCall("FreeGameplayTextStrings");
}
