#include "engine/Oculus.h"
#include "engine/CallJournal.h"

void ShutdownOculus()
{
    RecordCall("ShutdownOculus");
}
