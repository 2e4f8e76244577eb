// tests/ui/GUIDeviceTest.h
//
// A GUI test drawn on a real GL device of a given size: the engine's device
// and sprite batch are the test's, its flat pieces take a white reference
// texture, and the screen mode is the device's size. Device, batch and
// reference texture go back to what they were when the test ends.
#pragma once

#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/ui/GUITestSupport.h"

#include "platform/d3d9/D3DXSprite.h"
#include "ui/GUIFrame.h"

#include <functional>
#include <vector>

class GUIDeviceTest : public GUITest
{
protected:
    GUIDeviceTest(int width, int height) : m_Width(width), m_Height(height) {}

    void SetUp() override
    {
        GUITest::SetUp();
        ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, m_Width, m_Height)) << m_Device.Error();
        IDirect3DDevice9* device = m_Device.Device();
        g_DisplayModes[0] = DisplayMode{ m_Width, m_Height };
        m_SavedDevice = g_Engine.m_D3D.m_pDevice;
        m_SavedSprite = g_Engine.m_pSprite;
        m_SavedReference = g_pReferenceTexture;
        ASSERT_EQ(D3DXCreateSprite(device, &m_pSprite), S_OK);
        g_Engine.m_D3D.m_pDevice = device;
        g_Engine.m_pSprite = m_pSprite;
        g_pReferenceTexture = m_Device.MakeTexture(1, 1, [](int, int) { return 0xFFFFFFFFu; });
    }

    void TearDown() override
    {
        Release(g_pReferenceTexture);
        Release(m_pSprite);
        g_pReferenceTexture = m_SavedReference;
        g_Engine.m_pSprite = m_SavedSprite;
        g_Engine.m_D3D.m_pDevice = m_SavedDevice;
        GUITest::TearDown();
    }

    template <typename T>
    static void Release(T*& object)
    {
        if (object)
            object->Release();
        object = nullptr;
    }

    IDirect3DTexture9* Plain(int width, int height, const std::function<D3DCOLOR(int, int)>& colour)
    {
        return m_Device.MakeTexture(width, height, colour);
    }

    // One frame of the game's GUI pass over a plain background, drawn as
    // while a round runs (windows are drawn then); the GUI texture is
    // refreshed in it.
    std::vector<D3DCOLOR> DrawGUIFrame(D3DCOLOR background)
    {
        IDirect3DDevice9* device = m_Device.Device();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        device->BeginScene();
        g_dLastGUIRenderMs = -1.0e9;
        g_GUIFrameServices.m_pfnIsGameOver = [] { return false; };
        g_Engine.RenderGUI();
        g_GUIFrameServices.m_pfnIsGameOver = [] { return true; };
        device->EndScene();
        return m_Device.ReadColours();
    }

    CGraphicsTestDevice m_Device;
    ID3DXSprite*        m_pSprite = nullptr;

private:
    const int          m_Width, m_Height;
    IDirect3DDevice9*  m_SavedDevice = nullptr;
    ID3DXSprite*       m_SavedSprite = nullptr;
    IDirect3DTexture9* m_SavedReference = nullptr;
};
