#include "entities/EntityModels.h"

#include "engine/CallJournal.h"
#include "world/SavedWorldState.h"

IDirect3DVertexDeclaration9* g_pEntityVertexDeclaration;

void LoadAllGPUEntityModels()
{
    RecordCall("LoadAllGPUEntityModels");
}

void ReleaseEntityModels()
{
    RecordCall("ReleaseEntityModels");
}

void CreateEntityVertexDeclaration()
{
    RecordCall("CreateEntityVertexDeclaration");
}

void PlaceCityEntities(SavedWorldState /*state*/)
{
    RecordCall("PlaceCityEntities");
}

void PlaceEnvironmentEntities(SavedWorldState /*state*/)
{
    RecordCall("PlaceEnvironmentEntities");
}
