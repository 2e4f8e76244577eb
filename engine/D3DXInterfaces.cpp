/*
 * Creates and releases the device's sprite and line helpers, releases effects and loads a cube
 * texture. Null arguments are refused with E_INVALIDARG before any D3DX call.
 */
#include "engine/D3DXInterfaces.h"

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXLine.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/d3d9/D3DXTexture.h"

namespace
{
    template <class T>
    void ReleaseAndEmpty(T** object)
    {
        // A null slot and an already empty slot are both ignored, so releasing twice does no harm.
        // After a release the slot holds null, ready for the next Create call.
        if (object && *object)
        {
            (*object)->Release();
            *object = nullptr;
        }
    }
}

HRESULT CreateSpriteInterface(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    if (!device || !sprite)
        return E_INVALIDARG;
    return D3DXCreateSprite(device, sprite);
}

void ReleaseSpriteInterface(ID3DXSprite** sprite)
{
    ReleaseAndEmpty(sprite);
}

HRESULT CreateLineInterface(IDirect3DDevice9* device, ID3DXLine** line)
{
    if (!device || !line)
        return E_INVALIDARG;
    return D3DXCreateLine(device, line);
}

void ReleaseLineInterface(ID3DXLine** line)
{
    ReleaseAndEmpty(line);
}

void ReleaseEffectInterface(ID3DXEffect** effect)
{
    ReleaseAndEmpty(effect);
}

HRESULT LoadCubeTextureFile(IDirect3DDevice9* device, const char* path, IDirect3DCubeTexture9** cube)
{
    if (!device || !path || !cube)
        return E_INVALIDARG;
    return D3DXCreateCubeTextureFromFileW(device, path, cube);
}
