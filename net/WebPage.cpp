#include "net/WebPage.h"
#include "engine/CallJournal.h"

void OpenWebPage(const char*)
{
    RecordCall("OpenWebPage");
}
