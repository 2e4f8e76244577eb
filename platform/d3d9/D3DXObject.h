// platform/d3d9/D3DXObject.h
//
// What the D3DX helper objects (sprite, line, font) do alike: each counts
// its references, is made on a device the caller gives, and hands that device
// out again with a reference of its own. Kept here so the objects agree.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/system/Log.h"

#include <atomic>

// The reference count of a helper object: it is deleted with its last Release.
template <class Interface>
class CD3DXObject : public Interface
{
public:
    uint32_t AddRef() override { return ++m_Refs; }
    uint32_t Release() override
    {
        uint32_t refs = --m_Refs;
        if (refs == 0)
            delete this;
        return refs;
    }

private:
    std::atomic<uint32_t> m_Refs{ 1 };
};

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
