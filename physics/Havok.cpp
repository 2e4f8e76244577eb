#include "physics/Havok.h"
#include "engine/CallJournal.h"

void CHavok::Shutdown()
{
    RecordCall("CHavok::Shutdown");
}
