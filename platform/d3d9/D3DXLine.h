// platform/d3d9/D3DXLine.h
//
// Wide lines drawn through the device: the engine's line interface, made with
// the device and remade after every reset.
//
// Draw takes a strip of points in render-target pixels; DrawTransform takes a
// strip of 3D points and a matrix that carries them to clip space (world,
// view and projection together), and places them with the device viewport.
// Each segment becomes a quad of the line width (in pixels) centred on it,
// with no caps, in one flat colour; a one-pixel line between pixel centres
// covers exactly the pixels it passes. Segments are clipped at the near
// plane, so a strip that passes behind the eye draws only its visible part.
//
// Begin prepares the device (lighting, fog, culling and the depth test off,
// source-alpha blending, stage 0 taking the diffuse colour, no texture) and
// End puts back what Begin changed. A Draw outside Begin and End does both
// around itself. The pattern, its scale, antialiasing and the GL-lines switch
// are kept and reported but lines are always drawn solid and unsmoothed.
//
// The line holds no device resource: OnLostDevice closes an open Begin,
// OnResetDevice has nothing to do.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

struct ID3DXLine : public IUnknown
{
    virtual HRESULT  GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT  Begin() = 0;
    virtual HRESULT  Draw(const D3DXVECTOR2* pVertexList, uint32_t vertexCount, D3DCOLOR color) = 0;
    virtual HRESULT  DrawTransform(const D3DXVECTOR3* pVertexList, uint32_t vertexCount, const D3DXMATRIX* pTransform,
                                   D3DCOLOR color) = 0;
    virtual HRESULT  SetPattern(uint32_t pattern) = 0;
    virtual uint32_t GetPattern() = 0;
    virtual HRESULT  SetPatternScale(float patternScale) = 0;
    virtual float    GetPatternScale() = 0;
    virtual HRESULT  SetWidth(float width) = 0;
    virtual float    GetWidth() = 0;
    virtual HRESULT  SetAntialias(BOOL antialias) = 0;
    virtual BOOL     GetAntialias() = 0;
    virtual HRESULT  SetGLLines(BOOL glLines) = 0;
    virtual BOOL     GetGLLines() = 0;
    virtual HRESULT  End() = 0;
    virtual HRESULT  OnLostDevice() = 0;
    virtual HRESULT  OnResetDevice() = 0;
};

HRESULT D3DXCreateLine(IDirect3DDevice9* pDevice, ID3DXLine** ppLine);
