#include "engine/Package.h"
#include "engine/CallJournal.h"

// The archive's directory records are 136 bytes in the file; the record in
// memory keeps the same fields in the same order.
static_assert(sizeof(PackageEntry) == 136, "a directory record is 136 bytes");

void CPackage::Reset()
{
}

bool CPackage::Load()
{
    RecordCall("CPackage::Load");
    return false;
}

int CPackage::FindEntry(const char* name)
{
    (void)name;
    return -1;
}

bool CPackage::ExtractFile(const char* name, FILE* openFile)
{
    (void)name;
    (void)openFile;
    return false;
}

bool CPackage::LoadTexture(const char* name, IDirect3DTexture9** outTexture, UINT mipLevels, D3DPOOL pool,
                           D3DCOLOR colorKey)
{
    RecordCall("CPackage::LoadTexture");
    (void)name;
    (void)outTexture;
    (void)mipLevels;
    (void)pool;
    (void)colorKey;
    return false;
}

void CPackage::LoadEffect(const char* name, ID3DXEffect** outEffect)
{
    RecordCall("CPackage::LoadEffect");
    (void)name;
    (void)outEffect;
}

void CPackage::LoadModel(const char* name, CModel* model)
{
    RecordCall("CPackage::LoadModel");
    (void)name;
    (void)model;
}

void CPackage::Generate()
{
}

void CPackage::AddDirectory(const char* pattern)
{
    (void)pattern;
}

void CPackage::AddFile(const char* path)
{
    (void)path;
}

bool CPackage::Save()
{
    return false;
}

void CPackage::DeleteTempFile()
{
    RecordCall("CPackage::DeleteTempFile");
}
