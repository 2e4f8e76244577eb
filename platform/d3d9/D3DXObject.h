// platform/d3d9/D3DXObject.h
//
// What every D3DX helper object (sprite, line, font, effect) does alike: it
// is made on a device the caller gives, and hands that device out again with
// a reference of its own. Kept here so the objects agree on the failures.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/system/Log.h"

inline HRESULT HandOutDevice(IDirect3DDevice9* device, IDirect3DDevice9** ppDevice)
{
    if (!ppDevice)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *ppDevice = device;
    return S_OK;
}

// A new Object on the device, or a null result and D3DERR_INVALIDCALL (logged
// when the device is missing).
template <class Object, class Interface>
HRESULT CreateOnDevice(IDirect3DDevice9* device, Interface** ppObject, const char* entry)
{
    if (!ppObject)
        return D3DERR_INVALIDCALL;
    *ppObject = nullptr;
    if (!device)
    {
        sys::LogError("D3DX::[%s without a device]", entry);
        return D3DERR_INVALIDCALL;
    }
    *ppObject = new Object(device);
    return S_OK;
}
