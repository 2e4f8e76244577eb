#include "render/ScreenSpacePasses.h"

#include "engine/CallJournal.h"

void SetupHeatBlur(CGameEngine* /*engine*/)
{
    RecordCall("SetupHeatBlur");
}

void ReleaseHeatBlur(CGameEngine* /*engine*/)
{
    RecordCall("ReleaseHeatBlur");
}

void ReleaseScreenSpaceShadows(CGameEngine* /*engine*/)
{
    RecordCall("ReleaseScreenSpaceShadows");
}

void ReleasePostProcessResources()
{
    RecordCall("ReleasePostProcessResources");
}
