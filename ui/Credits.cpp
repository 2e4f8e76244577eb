#include "ui/Credits.h"

#include "engine/CallJournal.h"

void LoadCredits()
{
    RecordCall("LoadCredits");
}

void DeleteCredits()
{
    RecordCall("DeleteCredits");
}
