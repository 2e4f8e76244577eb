#include "net/MasterCommon.h"
#include "engine/CallJournal.h"

void CMasterCommon::ClearServerList()
{
    RecordCall("CMasterCommon::ClearServerList");
}
