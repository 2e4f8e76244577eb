#include "models/ModelOwner.h"

bool ReadModelOwner(int32_t slot, ModelOwner* out)
{
    if (slot < 0 || slot >= kMaxModelOwners)
        return false;
    return g_ModelOwnerServices.m_pfnReadOwner(slot, out);
}
