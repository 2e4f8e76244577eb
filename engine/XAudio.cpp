#include "engine/XAudio.h"
#include "engine/CallJournal.h"

void CXAudio::Shutdown()
{
    RecordCall("CXAudio::Shutdown");
}
