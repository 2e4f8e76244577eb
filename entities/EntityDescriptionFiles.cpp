// The entity description file reader until the description record's own
// source brings it: this least body only records its call, so that the
// entity model loading can call the reader by its real name. The reader's
// own definition comes first in the library and is the one linked once it
// is there; this file then goes.
#include "engine/CallJournal.h"

class CGameEngine;

void LoadEntityDescriptions(CGameEngine* /*engine*/, const char* /*path*/)
{
    RecordCall("LoadEntityDescriptions");
}
