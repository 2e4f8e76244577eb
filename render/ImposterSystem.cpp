#include "render/ImposterSystem.h"

#include "engine/CallJournal.h"

void CImposterSystem::AllocImposters()
{
    RecordCall("CImposterSystem::AllocImposters");
}

bool CImposterSystem::InitVertexBuffer()
{
    RecordCall("CImposterSystem::InitVertexBuffer");
    return false;
}

void CImposterSystem::Reset()
{
    RecordCall("CImposterSystem::Reset");
}

ImposterRecord* CImposterSystem::GetImposter(int /*index*/)
{
    RecordCall("CImposterSystem::GetImposter");
    return nullptr;
}

void CImposterSystem::Release()
{
    RecordCall("CImposterSystem::Release");
}
