#include "models/ModelOwner.h"

bool ReadModelOwner(int32_t slot, ModelOwner* out)
{
    if (slot < 0 || slot >= kMaxModelOwners)
        return false;
    return g_ModelOwnerServices.m_pfnReadOwner(slot, out);
}

// Without the game (the models' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit ModelOwnerServices g_ModelOwnerServices = {
    [](int32_t, ModelOwner*) { return false; }, [](int32_t, int32_t, D3DXVECTOR3*) {},
    [](int32_t, int32_t, D3DXMATRIX*, D3DXVECTOR3*) {}, [](int32_t) -> int32_t { return -1; },
    [](int32_t) { return false; }, [](int32_t) { return 0.0f; }, [](int32_t, float, bool) { return false; },
    []() -> int32_t { return -1; }, [](int32_t) { return false; },
};
