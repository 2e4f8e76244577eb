#include "net/Steamworks.h"
#include "engine/CallJournal.h"

void CSteamworks::Shutdown()
{
    RecordCall("CSteamworks::Shutdown");
}
