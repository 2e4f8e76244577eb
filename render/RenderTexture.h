// render/RenderTexture.h
//
// CRenderTexture is the imposter atlas: one 2048 x 2048 A8R8G8B8 render-target
// texture (32 x 32 cells of 64 pixels, one per entity slot) and its top
// surface, into which the imposter system renders the pictures of far and
// slow-changing entities. The engine object holds it as a member; Init runs
// when the game is entered and after every device reset, Release on device
// loss. The atlas content does not survive a reset: the imposter system marks
// every record for a new picture when it is allocated again.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int kImposterAtlasSize = 2048;

class CRenderTexture
{
public:
    CRenderTexture();   // every field zero

    bool Init();        // creates the texture, takes its surface, clears it to 0
    void Release();     // releases surface and texture, clears the size

    IDirect3DTexture9* m_pTexture;
    IDirect3DSurface9* m_pTextureSurf;
    int32_t            m_iWidth;
    int32_t            m_iHeight;
};
