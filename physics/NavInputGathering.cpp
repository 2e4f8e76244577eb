// physics/NavInputGathering.cpp
#include "physics/NavInputGathering.h"

NavInputBuffers g_NavInputBuffers = {};

void BuildNavInputGeometry(bool /*showLoadingScreen*/)
{
}

bool AddEntityToNavInputGeometry(CBaseEntity* /*entity*/, float /*scale*/, int /*pass*/, int* /*triangleCounter*/)
{
    return false;
}

void AddFenceSegmentToNavInputGeometry(float /*startX*/, float /*startY*/, float /*startZ*/, float /*endX*/,
                                       float /*endY*/, float /*endZ*/, float /*widthScale*/,
                                       float /*heightScale*/, int /*pass*/, int* /*triangleCounter*/)
{
}
