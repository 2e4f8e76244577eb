// physics/NavMesh.cpp
//
// The navigation layer's globals and its life: creation, the whole build,
// the per-frame update and deletion.
#include "physics/NavMesh.h"

#include "engine/CallJournal.h"

TileNavMesh*       g_pTileNavMesh = nullptr;
CNavInputGeometry* g_pNavInputGeometry = nullptr;
NavBuildSettings   g_NavBuildSettings;
NavStatistics      g_NavStatistics = {};
NavStatus          NavStatusText = {};

void CreateNavMesh()
{
    RecordCall("CreateNavMesh");
}

void DeleteNavMesh()
{
    RecordCall("DeleteNavMesh");
}

void ComputeNavMesh(CGameEngine* /*engine*/, bool /*showLoadingScreen*/)
{
}

void UpdateNavMesh()
{
    RecordCall("UpdateNavMesh");
}

void SetNavStatusText(const char* /*text*/, const D3DXCOLOR& /*colour*/)
{
}
