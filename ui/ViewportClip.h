// ui/ViewportClip.h
//
// ClipBox saves the device's viewport, narrows it to a box in screen pixels
// and puts the saved one back when it goes. The sprite and font layer treats
// the viewport as a scissor rectangle, so a panel draws at its usual screen
// positions and only what falls inside the box shows. Without a device it
// does nothing. Main thread only.
#pragma once

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <cstdint>

class ClipBox
{
public:
    ClipBox(float x, float y, float width, float height) : m_Device(g_Engine.m_D3D.m_pDevice)
    {
        if (!m_Device || FAILED(m_Device->GetViewport(&m_Saved)))
        {
            m_Device = nullptr;
            return;
        }
        D3DVIEWPORT9 box = m_Saved;
        box.X = static_cast<uint32_t>(std::max(0.0f, x));
        box.Y = static_cast<uint32_t>(std::max(0.0f, y));
        box.Width = static_cast<uint32_t>(std::max(0.0f, width));
        box.Height = static_cast<uint32_t>(std::max(0.0f, height));
        m_Device->SetViewport(&box);
    }
    ~ClipBox()
    {
        if (m_Device)
            m_Device->SetViewport(&m_Saved);
    }
    ClipBox(const ClipBox&) = delete;
    ClipBox& operator=(const ClipBox&) = delete;

private:
    IDirect3DDevice9* m_Device;
    D3DVIEWPORT9      m_Saved = {};
};
