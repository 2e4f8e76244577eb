/*
 * Frees the shared animated human model and each human slot's device resources.
 */
#include "render/InstancedHumans.h"

#include "models/MS3DAnimatedModel.h"

void ReleaseInstancedHumanResources()
{
    g_AnimatedHumanModel.Clear();
    for (int32_t slot = 0; slot < kMaxAnimatedHumans; ++slot)
        ReleaseAnimatedHumanResources(slot);
}
