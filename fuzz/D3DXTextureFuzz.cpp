// Texture files from memory are outside input: any bytes must make a texture
// whose levels match what the file describes, or be refused, without reading
// or writing past a buffer. The device is a recording one, so the texels are
// written into its system-memory levels.
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/system/Log.h"

#include <cstddef>
#include <cstdint>

// DevIL's PNG reader leaks a few bytes of its own on some damaged files; the
// leak is inside the system library, not in our code.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libIL.so\n";
}

namespace
{
    void Quiet(const char*) {}

    IDirect3DDevice9* Device()
    {
        static IDirect3DDevice9* device = [] {
            sys::SetLogSink(&Quiet);
            IDirect3D9* d3d = Direct3DCreate9On(EGraphicsBackend::kRecording);
            D3DPRESENT_PARAMETERS params = {};
            params.BackBufferWidth = 16;
            params.BackBufferHeight = 16;
            params.BackBufferFormat = D3DFMT_X8R8G8B8;
            params.BackBufferCount = 1;
            params.Windowed = 1;
            IDirect3DDevice9* created = nullptr;
            if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &created)))
                __builtin_trap();
            return created;
        }();
        return device;
    }

    void CheckLevels(IDirect3DTexture9* texture, const D3DXIMAGE_INFO& info)
    {
        D3DSURFACE_DESC desc;
        if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width != info.Width || desc.Height != info.Height)
            __builtin_trap();
        texture->Release();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IDirect3DDevice9* device = Device();
    uint32_t length = static_cast<uint32_t>(size);
    D3DXIMAGE_INFO info = {};
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, data, length, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                                      0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                      0, &info, nullptr, &texture)))
        CheckLevels(texture, info);
    texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, data, length, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                      D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                                      0xFFFF00FFu, &info, nullptr, &texture)))
        CheckLevels(texture, info);
    IDirect3DCubeTexture9* cube = nullptr;
    if (SUCCEEDED(D3DXCreateCubeTextureFromFileInMemory(device, data, length, &cube)))
        cube->Release();
    return 0;
}
