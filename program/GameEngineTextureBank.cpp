#include "engine/GameEngine.h"
#include "models/TextureBank.h"

// Registers a texture in the bank, or merges the levels asked for into its
// existing entry; the bank index, or -1 when it cannot be registered.
int32_t CGameEngine::AddTextureBankEntry(const char* name, int32_t highLevel, int32_t lowLevel, float p0, float p1)
{
    return m_TextureBank.AddEntry(name, highLevel, lowLevel, p0, p1);
}
