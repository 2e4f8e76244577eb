#include "engine/MonitorNames.h"

#include "engine/Direct3D.h"

void CDirect3D::GetMonitorName(UINT /*adapter*/, char* /*line*/, char* /*name*/)
{
}

std::string GetMonitorFriendlyName(MonitorRecord* /*monitor*/)
{
    return std::string();
}

std::string QueryMonitorDescriptions(int /*n*/)
{
    return std::string();
}
