#include "terrain/Terrain.h"
#include "engine/CallJournal.h"


HRESULT Terrain::InitializeEffect()
{
    RecordCall("Terrain::InitializeEffect");
    return S_OK;
}

void Terrain::OnDestroyDevice()
{
    RecordCall("Terrain::OnDestroyDevice");
}

bool Terrain::GenerateTerrainSelfShadowMap()
{
    RecordCall("Terrain::GenerateTerrainSelfShadowMap");
    return false;
}
