/*
 * Texture-bank registration for the engine; AddTextureBankEntry returns -1 for every call.
 */
#include "engine/GameEngine.h"

int32_t CGameEngine::AddTextureBankEntry(const char*, int32_t, int32_t, float, float)
{
    return -1;
}
