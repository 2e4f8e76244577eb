#include "net/NetStatsHistory.h"
#include "engine/CallJournal.h"

void ResetNetStatsHistory(CNetStatsHistory*)
{
    RecordCall("ResetNetStatsHistory");
}
