#include "net/Client.h"
#include "engine/CallJournal.h"

void CClient::Disconnect()
{
    RecordCall("CClient::Disconnect");
}
