#include "net/MasterClient.h"
#include "engine/CallJournal.h"

uint8_t MasterLoginState = 0;

void CMasterClient::Update()
{
    RecordCall("CMasterClient::Update");
}

void CMasterClient::RequestServerList()
{
    RecordCall("CMasterClient::RequestServerList");
}
