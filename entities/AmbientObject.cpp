#include "entities/AmbientObject.h"

#include "engine/CallJournal.h"


AmbientObject::AmbientObject()
{
    RecordCall("AmbientObject::AmbientObject");
}

AmbientObject::~AmbientObject()
{
    RecordCall("AmbientObject::~AmbientObject");
}
