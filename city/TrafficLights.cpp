#include "city/TrafficLights.h"
#include "engine/CallJournal.h"


void UpdateTrafficLights()
{
    RecordCall("UpdateTrafficLights");
}
