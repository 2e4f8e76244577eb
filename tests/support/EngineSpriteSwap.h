#pragma once
// A recording sprite batch in the engine's sprite slot for as long as the
// swap lives; the engine's own batch goes back when it ends, so a fixture
// holding one leaves the engine as it found it.
#include "engine/GameEngine.h"
#include "tests/platform/d3d9/RecordingSprite.h"

class CEngineSpriteSwap
{
public:
    explicit CEngineSpriteSwap(CGraphicsJournal* journal) : m_Sprite(journal), m_pSaved(g_Engine.m_pSprite)
    {
        g_Engine.m_pSprite = &m_Sprite;
    }
    ~CEngineSpriteSwap() { g_Engine.m_pSprite = m_pSaved; }
    CEngineSpriteSwap(const CEngineSpriteSwap&) = delete;
    CEngineSpriteSwap& operator=(const CEngineSpriteSwap&) = delete;

    CRecordingSprite*       operator->() { return &m_Sprite; }
    const CRecordingSprite* operator->() const { return &m_Sprite; }

private:
    CRecordingSprite m_Sprite;
    ID3DXSprite*     m_pSaved;
};
