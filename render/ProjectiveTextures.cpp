#include "render/ProjectiveTextures.h"

#include "engine/CallJournal.h"

int32_t g_ShadowMapFilteringMode = 0;

void ReleaseProjectiveTextures(CGameEngine* /*engine*/)
{
    RecordCall("ReleaseProjectiveTextures");
}

void HDRRenderNearShadowMap()
{
    RecordCall("HDRRenderNearShadowMap");
}
