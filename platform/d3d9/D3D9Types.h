// platform/d3d9/D3D9Types.h
//
// The Direct3D 9 and D3DX names that declarations across the game need: the
// result codes, the colour word, the plain value types of D3DX mathematics
// (row vectors, left-handed; a matrix keeps its translation in the fourth
// row) and the interface types, declared here and defined by the graphics
// layer. Nothing here draws; the functions over these types live beside the
// graphics layer.
#pragma once

#include <cstdint>

typedef int32_t  HRESULT;
typedef uint32_t D3DCOLOR;          // 0xAARRGGBB
typedef const char* D3DXHANDLE;

const HRESULT S_OK = 0;
const HRESULT S_FALSE = 1;
const HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
const HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
const HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
const HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
const HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
const HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
const HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
const HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
const uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

inline D3DCOLOR D3DCOLOR_ARGB(int a, int r, int g, int b)
{
    return (static_cast<D3DCOLOR>(a & 0xFF) << 24) | (static_cast<D3DCOLOR>(r & 0xFF) << 16) |
           (static_cast<D3DCOLOR>(g & 0xFF) << 8) | static_cast<D3DCOLOR>(b & 0xFF);
}

struct D3DXVECTOR2
{
    float x, y;
    D3DXVECTOR2() : x(0), y(0) {}
    D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
};

struct D3DXVECTOR3
{
    float x, y, z;
    D3DXVECTOR3() : x(0), y(0), z(0) {}
    D3DXVECTOR3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct D3DXVECTOR4
{
    float x, y, z, w;
    D3DXVECTOR4() : x(0), y(0), z(0), w(0) {}
    D3DXVECTOR4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct D3DXQUATERNION
{
    float x, y, z, w;
    D3DXQUATERNION() : x(0), y(0), z(0), w(1) {}
    D3DXQUATERNION(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct D3DXPLANE
{
    float a, b, c, d;
};

struct D3DXCOLOR
{
    float r, g, b, a;
    D3DXCOLOR() : r(0), g(0), b(0), a(0) {}
    D3DXCOLOR(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

struct D3DXMATRIX
{
    float m[4][4];
    D3DXMATRIX() : m{} {}
    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }
};
typedef D3DXMATRIX D3DMATRIX;

struct D3DVIEWPORT9
{
    uint32_t X, Y, Width, Height;
    float    MinZ, MaxZ;
};

typedef uint32_t D3DFORMAT;
typedef uint32_t D3DPOOL;

struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DBaseTexture9;
struct IDirect3DTexture9;
struct IDirect3DCubeTexture9;
struct IDirect3DVolumeTexture9;
struct IDirect3DSurface9;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DVertexDeclaration9;
struct IDirect3DQuery9;
struct IDirect3DSwapChain9;
struct IDirect3DPixelShader9;
struct IDirect3DVertexShader9;
struct IDirect3DStateBlock9;
struct ID3DXEffect;
struct ID3DXEffectPool;
struct ID3DXSprite;
struct ID3DXFont;
struct ID3DXLine;
struct ID3DXMesh;
struct ID3DXBuffer;
struct ID3DXRenderToEnvMap;
