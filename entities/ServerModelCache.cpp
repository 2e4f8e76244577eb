#include "entities/ServerModelCache.h"

#include "engine/CallJournal.h"

void SaveServerModelCache()
{
    RecordCall("SaveServerModelCache");
}
