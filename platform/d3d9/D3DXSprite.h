// platform/d3d9/D3DXSprite.h
//
// The sprite batch: textured, colour-modulated rectangles drawn through the
// device, the way the GUI, the loading screen and the fonts draw everything.
//
// Begin opens a batch and prepares the device (states below); Draw queues one
// sprite; Flush draws what is queued; End flushes and puts back the states
// Begin changed. Begin is re-entrant: a Begin inside an open batch only counts
// a level, its End only flushes, and the outermost End restores the device.
// So a helper that opens and closes its own batch per sprite may be called
// inside a caller's batch without ending it.
//
// A queued sprite is drawn at Flush (or End) with the device states of that
// moment, not those of its Draw: a state the caller sets and puts back between
// Draw and Flush has no effect on it.
//
// Geometry: a sprite is its source rectangle (the whole texture when none) laid
// out from (0,0) to (width,height) in pixels, moved by -center and then by
// +position, then multiplied by the batch transform (SetTransform). Without
// D3DXSPRITE_OBJECTSPACE the result is in render-target pixels: a sprite at an
// integer position maps its texels one to one onto pixels, and the device
// viewport clips it without moving it (panels "clip" by setting a smaller
// viewport and drawing at absolute positions). With D3DXSPRITE_OBJECTSPACE
// the result goes through the device's world, view and projection.
//
// What Begin sets unless D3DXSPRITE_DONOTMODIFY_RENDERSTATE: lighting, fog,
// stencil and culling off, solid fill, all colour channels written, stage 0
// modulating texture by diffuse (colour and alpha), stage 1 off, sampler 0
// clamped and linearly filtered, and the target's alpha blended apart from
// its colour: one and inverse source alpha, so alpha gathers coverage (a
// texture the batch draws into holds alpha once, not squared, and is laid
// over a frame with one and inverse source alpha). D3DXSPRITE_ALPHABLEND adds
// source-alpha colour blending and an alpha test that drops fully transparent
// texels; without it blending on or off and the colour factors are the
// device's. End restores every state Begin changed
// and the FVF, declaration and texture of stage 0 as they were at Begin,
// unless D3DXSPRITE_DONOTSAVESTATE.
//
// Lost device: OnLostDevice drops what is queued and closes an open batch;
// the sprite holds no device resource, so OnResetDevice has nothing to do.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

const uint32_t D3DXSPRITE_DONOTSAVESTATE = 1u << 0;
const uint32_t D3DXSPRITE_DONOTMODIFY_RENDERSTATE = 1u << 1;
const uint32_t D3DXSPRITE_OBJECTSPACE = 1u << 2;
const uint32_t D3DXSPRITE_BILLBOARD = 1u << 3;
const uint32_t D3DXSPRITE_ALPHABLEND = 1u << 4;
const uint32_t D3DXSPRITE_SORT_TEXTURE = 1u << 5;
const uint32_t D3DXSPRITE_SORT_DEPTH_FRONTTOBACK = 1u << 6;
const uint32_t D3DXSPRITE_SORT_DEPTH_BACKTOFRONT = 1u << 7;

struct ID3DXSprite : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT GetTransform(D3DXMATRIX* pTransform) = 0;
    virtual HRESULT SetTransform(const D3DXMATRIX* pTransform) = 0;
    virtual HRESULT Begin(uint32_t flags) = 0;
    virtual HRESULT Draw(IDirect3DTexture9* pTexture, const RECT* pSrcRect, const D3DXVECTOR3* pCenter,
                         const D3DXVECTOR3* pPosition, D3DCOLOR color) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

HRESULT D3DXCreateSprite(IDirect3DDevice9* pDevice, ID3DXSprite** ppSprite);
