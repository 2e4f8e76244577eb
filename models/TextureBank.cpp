#include "models/TextureBank.h"

#include "engine/CallJournal.h"

TextureLoadRequest   g_TextureLoadRequest;
std::atomic<int32_t> g_TextureLoaderIdle(1);
TextureBankStats     g_TextureBankStats;

const char* const kNonStreamingNames[kNumNonStreamingNames] = {
    "ExitSign", "exitsign", "GangHQ_Lamp", "ganghq_lamp",
};

const TeamSkin kTeamSkins[kNumTeamSkins] = {
    { 4, "Setting Blue Soldier skin (texture index %d)...", "HiResSoldier_c.tga" },
    { 5, "Setting Red Soldier skin (texture index %d)...", "rebelSoldier_c.tga" },
    { 11, "Setting Hummer skin (texture index %d)...", "Hummer_c.tga" },
    { 10, "Setting Tank skin (texture index %d)...", "Tank_c.tga" },
    { 12, "Setting Cargo Truck skin (texture index %d)...", "CargoTruck_c.tga" },
    { 13, "Setting Dune Buggy skin (texture index %d)...", "DuneBuggy_c.tga" },
    { 37, "Setting Turret skin (texture index %d)...", "Turret_c.tga" },
};

int32_t CTextureBank::FindEntry(const char* /*name*/)
{
    return -1;
}

IDirect3DTexture9* CTextureBank::GetTexture(int32_t /*index*/, int32_t /*owner*/,
                                            bool /*lowOnly*/, int32_t /*tag*/)
{
    return nullptr;
}

void CTextureBank::Update()
{
    RecordCall("CTextureBank::Update");
}

void CTextureBank::UnloadHighTexture(int32_t /*index*/)
{
}

void CTextureBank::ReleaseAll(bool /*defaultPool*/)
{
    RecordCall("CTextureBank::ReleaseAll");
}

void CTextureBank::Reset()
{
    RecordCall("CTextureBank::Reset");
}

void CTextureBank::SetEntryInterior(const char* /*text*/)
{
}

void CTextureBank::SetEntryMaterial(const char* /*text*/, int32_t /*materialType*/)
{
}

void CTextureBank::SetTeamSkins()
{
}

int32_t CTextureBank::CountLoadedTextures()
{
    return 0;
}

int32_t CTextureBank::GetMemoryUsed()
{
    return 0;
}

void CTextureBank::GetTextureSize(IDirect3DTexture9* /*pTexture*/, float* /*pWidth*/,
                                  float* /*pHeight*/, int32_t* /*pBytes*/)
{
}

bool CTextureBank::IsStreamingEnabled(int32_t /*index*/)
{
    return false;
}

bool CTextureBank::IsInterior(int32_t /*index*/)
{
    return false;
}

void CTextureBank::DrawDebugInfo()
{
}
