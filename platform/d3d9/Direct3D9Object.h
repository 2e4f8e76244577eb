// platform/d3d9/Direct3D9Object.h
//
// The Direct3D object: one adapter (the first display), its modes (SDL's on
// the gl backend, a fixed list on the recording backend), the caps and format
// checks of its backend (Caps9.h), and device creation.
#pragma once

#include "platform/d3d9/Caps9.h"
#include "platform/d3d9/Direct3D9.h"

#include <atomic>

// Implements IDirect3D9 for one backend, fixed when the object is constructed. The reference count
// starts at one because the creator already holds a reference. AddRef and Release change that
// count atomically. The destructor is private, so code outside the class cannot delete the object
// directly. It always reports exactly one adapter. The caps and format-check methods can use the
// backend's capability table through Capabilities().
class CDirect3D9 : public IDirect3D9
{
public:
    explicit CDirect3D9(EGraphicsBackend backend);

    // Returns the count after the increment. The counter is atomic, so references may be taken and
    // dropped on different threads.
    uint32_t AddRef() override { return ++m_Refs; }
    uint32_t Release() override;
    uint32_t GetAdapterCount() override { return 1; }
    HRESULT  GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override;
    HRESULT  EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* pMode) override;
    HRESULT  GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT  CheckDeviceType(uint32_t adapter, D3DDEVTYPE devType, D3DFORMAT adapterFormat,
                             D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT  CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, uint32_t usage,
                               D3DRESOURCETYPE rType, D3DFORMAT checkFormat) override;
    HRESULT  CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat,
                                        BOOL windowed, D3DMULTISAMPLE_TYPE multiSampleType,
                                        uint32_t* pQualityLevels) override;
    HRESULT  CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                    D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT  GetDeviceCaps(uint32_t adapter, D3DDEVTYPE deviceType, D3DCAPS9* pCaps) override;
    HRESULT  CreateDevice(uint32_t adapter, D3DDEVTYPE deviceType, HWND focusWindow, uint32_t behaviorFlags,
                          D3DPRESENT_PARAMETERS* pPresentationParameters,
                          IDirect3DDevice9** ppReturnedDeviceInterface) override;

    EGraphicsBackend Backend() const { return m_Backend; }

private:
    // Private so that only the class's own members can destroy the object; outside code compiles
    // neither a delete nor a stack instance.
    ~CDirect3D9() = default;
    bool ModeAt(uint32_t index, D3DDISPLAYMODE* mode) const;
    const BackendCapabilities& Capabilities() const;

    EGraphicsBackend      m_Backend;
    // Begins at one because the object returned to its creator already counts as one reference.
    std::atomic<uint32_t> m_Refs{ 1 };
};

