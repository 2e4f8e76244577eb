/*
 * Render-group and vertex-buffer methods of the engine. Creation and lookup return -1, several
 * methods pass their qualified name to RecordCall, and CreateVertexBuffer nulls the out buffer
 * before it reports false.
 */
#include "engine/GameEngine.h"
#include "engine/CallJournal.h"

int CGameEngine::CreateRenderGroup(const char*, int, bool, bool)
{
    return -1;
}

void CGameEngine::CreateRenderGroups()
{
    RecordCall("CGameEngine::CreateRenderGroups");
}

int CGameEngine::FindRenderGroup(const char*)
{
    return -1;
}

void CGameEngine::ResetRenderGroups()
{
}

void CGameEngine::ReleaseRenderGroups()
{
    RecordCall("CGameEngine::ReleaseRenderGroups");
}

void CGameEngine::ReloadRenderGroupTextures()
{
    RecordCall("CGameEngine::ReloadRenderGroupTextures");
}

bool CGameEngine::CreateVertexBuffer(uint32_t, uint32_t, uint32_t, D3DPOOL, IDirect3DVertexBuffer9** buffer)
{
    if (buffer)
        *buffer = nullptr;
    return false;
}
