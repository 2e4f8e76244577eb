#include "city/Traffic.h"
#include "engine/CallJournal.h"

double               g_TrafficLastPassTime = 0.0;

void GenerateTraffic(int, bool)
{
    RecordCall("GenerateTraffic");
}

void UpdateCityTraffic()
{
    RecordCall("UpdateCityTraffic");
}
