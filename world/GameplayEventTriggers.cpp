#include "world/GameplayEventTriggers.h"

#include "engine/CallJournal.h"


GameplayEventTrigger::GameplayEventTrigger()
    : m_Type(-1),
      m_Value(-1),
      m_LastUsed(0.0),
      m_SourceEntity(-1),
      m_Text{},
      m_Flags(0)
{
    m_Box.transform(0, 0) = m_Box.transform(1, 1) = m_Box.transform(2, 2) = m_Box.transform(3, 3) = 1.0f;
    m_Box.halfExtents = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
}

GameplayEventTriggerList::GameplayEventTriggerList()
{
}

GameplayEventTriggerList::~GameplayEventTriggerList()
{
    ClearGameplayEventTriggers();
}

void AddGameplayEventTriggers(CGameEngine* /*engine*/)
{
    RecordCall("AddGameplayEventTriggers");
}

void ClearGameplayEventTriggers()
{
    g_GameplayEventTriggers.m_Triggers.clear();
}
