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

// Declares the value types and constants shared by the graphics layer and its callers. Results are
// signed 32-bit words judged by their sign: zero and positive codes succeed and negative ones
// fail. The vector, quaternion, plane, colour and matrix structs hold only floats and have no
// virtual members, and each conversion to float* returns the address of the first field so the
// fields can be read as one array. The interfaces are only forward declared here, enough for
// pointers in signatures, and D3D9Enums.h supplies the constants and record types.
typedef int32_t  HRESULT;
typedef uint32_t D3DCOLOR;          // 0xAARRGGBB
typedef const char* D3DXHANDLE;

// S_FALSE is positive, so SUCCEEDED accepts it. A caller polling a query's GetData must compare
// against S_OK to know that the data is there.
const HRESULT S_OK = 0;
const HRESULT S_FALSE = 1;
// Each failure code has its top bit set, so as an int32_t it is negative and FAILED reports it.
const HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
const HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
const HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
const HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
const HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
const HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
const HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
const HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
const uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;

// Tests the sign only, so S_FALSE also counts as success.
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// Masks each argument to its low 8 bits, so 256 wraps to 0 and -1 becomes 255. For example, (255,
// 255, 0, 0) gives 0xFFFF0000.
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
    // Reads f[0] and f[1], so f must point at no fewer than two floats.
    explicit D3DXVECTOR2(const float* f) : x(f[0]), y(f[1]) {}

    // Returns &x; treating the result as an array relies on y directly following x in memory.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { x += v.x; y += v.y; return *this; }
    D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { x -= v.x; y -= v.y; return *this; }
    D3DXVECTOR2& operator*=(float f) { x *= f; y *= f; return *this; }
    // Multiplies by the reciprocal; dividing by 0 gives infinities or NaN, not an error.
    D3DXVECTOR2& operator/=(float f) { const float inv = 1.0f / f; x *= inv; y *= inv; return *this; }

    D3DXVECTOR2 operator+() const { return *this; }
    D3DXVECTOR2 operator-() const { return D3DXVECTOR2(-x, -y); }
    D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
    D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
    D3DXVECTOR2 operator*(float f) const { return D3DXVECTOR2(x * f, y * f); }
    D3DXVECTOR2 operator/(float f) const { const float inv = 1.0f / f; return D3DXVECTOR2(x * inv, y * inv); }
    // Lets the scalar stand on the left, as in 2.0f * v.
    friend D3DXVECTOR2 operator*(float f, const D3DXVECTOR2& v) { return v * f; }

    // Exact float comparison, with no tolerance.
    bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

struct D3DXVECTOR3
{
    float x, y, z;
    D3DXVECTOR3() : x(0), y(0), z(0) {}
    D3DXVECTOR3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit D3DXVECTOR3(const float* f) : x(f[0]), y(f[1]), z(f[2]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    D3DXVECTOR3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    D3DXVECTOR3& operator/=(float f) { const float inv = 1.0f / f; x *= inv; y *= inv; z *= inv; return *this; }

    D3DXVECTOR3 operator+() const { return *this; }
    D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
    D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
    D3DXVECTOR3 operator*(float f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
    D3DXVECTOR3 operator/(float f) const { const float inv = 1.0f / f; return D3DXVECTOR3(x * inv, y * inv, z * inv); }
    friend D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return v * f; }

    bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

struct D3DXVECTOR4
{
    float x, y, z, w;
    D3DXVECTOR4() : x(0), y(0), z(0), w(0) {}
    D3DXVECTOR4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Widens a 3-vector, for example to the point form (x, y, z, 1).
    D3DXVECTOR4(const D3DXVECTOR3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    explicit D3DXVECTOR4(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    D3DXVECTOR4& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
    // Reuses *= with the reciprocal, so it keeps the same divide-by-zero behaviour as the other
    // vectors.
    D3DXVECTOR4& operator/=(float f) { const float inv = 1.0f / f; return *this *= inv; }

    D3DXVECTOR4 operator+() const { return *this; }
    D3DXVECTOR4 operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }
    D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const { return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w); }
    D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const { return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w); }
    D3DXVECTOR4 operator*(float f) const { return D3DXVECTOR4(x * f, y * f, z * f, w * f); }
    D3DXVECTOR4 operator/(float f) const { const float inv = 1.0f / f; return *this * inv; }
    friend D3DXVECTOR4 operator*(float f, const D3DXVECTOR4& v) { return v * f; }

    bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// A rotation quaternion (x, y, z vector part, w scalar part). q1 * q2 is the
// rotation q1 followed by q2, the order in which row-vector matrices chain.
struct D3DXQUATERNION
{
    float x, y, z, w;
    // Defaults to the identity rotation (0, 0, 0, 1), unlike the vectors, which default to zero.
    D3DXQUATERNION() : x(0), y(0), z(0), w(1) {}
    D3DXQUATERNION(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit D3DXQUATERNION(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w); }
    D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w); }
    D3DXQUATERNION operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
    D3DXQUATERNION operator*(float f) const { return D3DXQUATERNION(x * f, y * f, z * f, w * f); }
    friend D3DXQUATERNION operator*(float f, const D3DXQUATERNION& q) { return q * f; }
    // The rotation *this followed by q.
    D3DXQUATERNION operator*(const D3DXQUATERNION& q) const
    {
        // Computes the Hamilton product q times *this. Tracing q = (1, 0, 0, 0) on an identity
        // *this gives (1, 0, 0, 0), since the identity leaves the other factor unchanged.
        return D3DXQUATERNION(q.w * x + q.x * w + q.y * z - q.z * y,
                              q.w * y - q.x * z + q.y * w + q.z * x,
                              q.w * z + q.x * y - q.y * x + q.z * w,
                              q.w * w - q.x * x - q.y * y - q.z * z);
    }
    // q is applied after the current rotation.
    D3DXQUATERNION& operator*=(const D3DXQUATERNION& q) { return *this = *this * q; }

    bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// The plane a x + b y + c z + d = 0; (a, b, c) is its normal.
struct D3DXPLANE
{
    // Has no constructors, so a plain declaration leaves the fields uninitialised, while D3DXPLANE
    // p{} zeroes them and {a, b, c, d} sets them in order.
    float a, b, c, d;

    operator float*() { return &a; }
    operator const float*() const { return &a; }

    bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// A colour of four floats, usually 0..1. Converts from and to the 0xAARRGGBB
// word, each channel clamped to 0..1 and rounded to the nearest step of 1/255.
struct D3DXCOLOR
{
    float r, g, b, a;
    // Defaults to all zeros, which includes an alpha of 0.
    D3DXCOLOR() : r(0), g(0), b(0), a(0) {}
    D3DXCOLOR(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Divides each byte by 255, reading them in r, g, b, a order although the word holds them as
    // A, R, G, B. 0x80FF0000 gives r = 1, g = 0, b = 0 and a = 128/255, about 0.502.
    explicit D3DXCOLOR(D3DCOLOR argb)
        : r(static_cast<float>((argb >> 16) & 0xFF) / 255.0f), g(static_cast<float>((argb >> 8) & 0xFF) / 255.0f),
          b(static_cast<float>(argb & 0xFF) / 255.0f), a(static_cast<float>((argb >> 24) & 0xFF) / 255.0f)
    {
    }

    operator float*() { return &r; }
    operator const float*() const { return &r; }
    // Explicit, so converting to the packed word needs a static_cast<D3DCOLOR>.
    explicit operator D3DCOLOR() const
    {
        return D3DCOLOR_ARGB(ToByte(a), ToByte(r), ToByte(g), ToByte(b));
    }

    D3DXCOLOR& operator+=(const D3DXCOLOR& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    D3DXCOLOR& operator-=(const D3DXCOLOR& c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
    D3DXCOLOR& operator*=(float f) { r *= f; g *= f; b *= f; a *= f; return *this; }
    D3DXCOLOR operator+(const D3DXCOLOR& c) const { return D3DXCOLOR(r + c.r, g + c.g, b + c.b, a + c.a); }
    D3DXCOLOR operator-(const D3DXCOLOR& c) const { return D3DXCOLOR(r - c.r, g - c.g, b - c.b, a - c.a); }
    D3DXCOLOR operator*(float f) const { return D3DXCOLOR(r * f, g * f, b * f, a * f); }
    friend D3DXCOLOR operator*(float f, const D3DXCOLOR& c) { return c * f; }

    bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }

private:
    // Clamps, then adds 0.5 before truncating, which rounds to the nearest byte: 0.5 gives 127.5 +
    // 0.5 = 128, 1.2 gives 255 and -0.3 gives 0.
    static int ToByte(float f)
    {
        const float clamped = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        return static_cast<int>(clamped * 255.0f + 0.5f);
    }
};

// A 4x4 matrix; m[row][column], a vector is a row multiplied from the left,
// so A * B applies A first, then B.
struct D3DXMATRIX
{
    float m[4][4];
    // The default is the zero matrix, not the identity.
    D3DXMATRIX() : m{} {}
    D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}}
    {
    }
    // Reads 16 floats row by row: f[0..3] go to row 0 and f[12..15] to the fourth row.
    explicit D3DXMATRIX(const float* f)
    {
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = f[i];
    }
    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }

    operator float*() { return &m[0][0]; }
    operator const float*() const { return &m[0][0]; }

    // Each result entry is a row of this matrix times a column of b. A translation whose m[3][0]
    // is 5 sends the point (1, 0, 0, 1) to x = 1·1 + 1·5 = 6.
    D3DXMATRIX operator*(const D3DXMATRIX& b) const
    {
        D3DXMATRIX out;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                out.m[row][column] = m[row][0] * b.m[0][column] + m[row][1] * b.m[1][column] +
                                     m[row][2] * b.m[2][column] + m[row][3] * b.m[3][column];
        return out;
    }
    // M *= B appends B, so B applies after what M already held.
    D3DXMATRIX& operator*=(const D3DXMATRIX& b) { return *this = *this * b; }
    // Only matrix * float is defined; there is no float * matrix form.
    D3DXMATRIX operator*(float f) const
    {
        D3DXMATRIX out;
        for (int i = 0; i < 16; ++i)
            out.m[i / 4][i % 4] = m[i / 4][i % 4] * f;
        return out;
    }
    D3DXMATRIX operator+(const D3DXMATRIX& b) const
    {
        D3DXMATRIX out;
        for (int i = 0; i < 16; ++i)
            out.m[i / 4][i % 4] = m[i / 4][i % 4] + b.m[i / 4][i % 4];
        return out;
    }
    D3DXMATRIX operator-(const D3DXMATRIX& b) const
    {
        D3DXMATRIX out;
        for (int i = 0; i < 16; ++i)
            out.m[i / 4][i % 4] = m[i / 4][i % 4] - b.m[i / 4][i % 4];
        return out;
    }

    // Compares every entry exactly, with no tolerance.
    bool operator==(const D3DXMATRIX& b) const
    {
        for (int i = 0; i < 16; ++i)
            if (m[i / 4][i % 4] != b.m[i / 4][i % 4])
                return false;
        return true;
    }
    bool operator!=(const D3DXMATRIX& b) const { return !(*this == b); }
};
// Lets the device's transform calls take D3DX matrices directly.
typedef D3DXMATRIX D3DMATRIX;

struct D3DVIEWPORT9
{
    uint32_t X, Y, Width, Height;
    float    MinZ, MaxZ;
};

// Both are plain words, so the compiler does not stop a pool being passed where a format is
// expected; their values come from D3D9Enums.h.
typedef uint32_t D3DFORMAT;
typedef uint32_t D3DPOOL;

// Forward declarations only, enough for pointer parameters; the layer's own interface headers
// define the ones it implements.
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

// The layer's constants and description records.
#include "platform/d3d9/D3D9Enums.h"
