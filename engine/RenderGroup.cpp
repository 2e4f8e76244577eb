#include "engine/RenderGroup.h"

int32_t     g_RenderGroupBufferSlot = 0;
D3DXVECTOR3 g_RenderGroupLastViewPosition;
float       g_RenderGroupLastViewYaw = 0.0f;
double      g_RenderGroupLastRebuildTime = 0.0;
uint8_t     g_ForceRenderGroupRebuild = 0;
