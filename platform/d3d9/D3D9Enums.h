// platform/d3d9/D3D9Enums.h
//
// The constants and plain records of the Direct3D 9 shaped graphics layer:
// formats, pools, usages, render, sampler and texture-stage states, primitive
// types, vertex declarations and FVF codes, and the description records the
// device fills (caps, display modes, surface and buffer descriptions, present
// parameters).
//
// Values that files or saved records carry (surface formats, FVF bits, the
// colour-write bits, the stream-frequency flags) keep their customary numbers;
// the state enumerations are our own dense numbering, so that the device can
// keep each family of states in one fixed-size table indexed by the value.
#pragma once

#include "platform/system/Win32Types.h"

#include <cstdint>

// Built from an unsigned literal because the top bit is set: as a signed HRESULT the value is
// negative, which is what marks a failure code.
const HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866u);

// ---------------------------------------------------------------- formats
inline constexpr uint32_t D3DMakeFourCC(char a, char b, char c, char d)
{
    // Packs the first character into the lowest byte: 'D','X','T','1' gives 0x31545844. Each char
    // goes through uint8_t first so that a negative char cannot sign-extend over the higher bytes.
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Surface formats keep their customary numbers; 0 means no format, and the numbered formats stay
// far below the four-character codes at the end of this list.
const uint32_t D3DFMT_UNKNOWN = 0;
const uint32_t D3DFMT_R8G8B8 = 20;
const uint32_t D3DFMT_A8R8G8B8 = 21;
const uint32_t D3DFMT_X8R8G8B8 = 22;
const uint32_t D3DFMT_R5G6B5 = 23;
const uint32_t D3DFMT_X1R5G5B5 = 24;
const uint32_t D3DFMT_A1R5G5B5 = 25;
const uint32_t D3DFMT_A4R4G4B4 = 26;
const uint32_t D3DFMT_A8 = 28;
const uint32_t D3DFMT_A8B8G8R8 = 32;
const uint32_t D3DFMT_X8B8G8R8 = 33;
const uint32_t D3DFMT_G16R16 = 34;
const uint32_t D3DFMT_A16B16G16R16 = 36;
// L8, A8L8 and A8 are refused as render targets by FormatSupportedBy.
const uint32_t D3DFMT_L8 = 50;
const uint32_t D3DFMT_A8L8 = 51;
const uint32_t D3DFMT_D16_LOCKABLE = 70;
const uint32_t D3DFMT_D32 = 71;
const uint32_t D3DFMT_D24S8 = 75;
const uint32_t D3DFMT_D24X8 = 77;
const uint32_t D3DFMT_D16 = 80;
const uint32_t D3DFMT_D32F_LOCKABLE = 82;
const uint32_t D3DFMT_VERTEXDATA = 100;
// Index buffer formats share one number space with the surface formats.
const uint32_t D3DFMT_INDEX16 = 101;
const uint32_t D3DFMT_INDEX32 = 102;
const uint32_t D3DFMT_R16F = 111;
const uint32_t D3DFMT_G16R16F = 112;
const uint32_t D3DFMT_A16B16G16R16F = 113;
const uint32_t D3DFMT_R32F = 114;
const uint32_t D3DFMT_G32R32F = 115;
const uint32_t D3DFMT_A32B32G32R32F = 116;
// The block-compressed formats are four-character codes, not small numbers; FormatSupportedBy
// refuses them when the backend lacks block compression.
const uint32_t D3DFMT_DXT1 = D3DMakeFourCC('D', 'X', 'T', '1');
const uint32_t D3DFMT_DXT2 = D3DMakeFourCC('D', 'X', 'T', '2');
const uint32_t D3DFMT_DXT3 = D3DMakeFourCC('D', 'X', 'T', '3');
const uint32_t D3DFMT_DXT4 = D3DMakeFourCC('D', 'X', 'T', '4');
const uint32_t D3DFMT_DXT5 = D3DMakeFourCC('D', 'X', 'T', '5');

// ---------------------------------------------------------------- pools, usages, locks
const uint32_t D3DPOOL_DEFAULT = 0;
// A resource has one pool, so these are plain values, not bits to combine.
const uint32_t D3DPOOL_MANAGED = 1;
const uint32_t D3DPOOL_SYSTEMMEM = 2;
const uint32_t D3DPOOL_SCRATCH = 3;

// Usage values are single bits that callers OR together; FormatSupportedBy tests RENDERTARGET,
// DEPTHSTENCIL and QUERY_VERTEXTEXTURE among them.
const uint32_t D3DUSAGE_RENDERTARGET = 0x00000001;
const uint32_t D3DUSAGE_DEPTHSTENCIL = 0x00000002;
const uint32_t D3DUSAGE_WRITEONLY = 0x00000008;
const uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x00000010;
const uint32_t D3DUSAGE_DONOTCLIP = 0x00000020;
const uint32_t D3DUSAGE_POINTS = 0x00000040;
const uint32_t D3DUSAGE_DYNAMIC = 0x00000200;
const uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x00000400;
const uint32_t D3DUSAGE_QUERY_FILTER = 0x00020000;
const uint32_t D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING = 0x00080000;
const uint32_t D3DUSAGE_QUERY_VERTEXTEXTURE = 0x00100000;

// Sampler stages beyond the pixel stages 0..15.
const uint32_t D3DDMAPSAMPLER = 256;
// The vertex samplers follow one by one, so vertex sampler n is D3DVERTEXTEXTURESAMPLER0 + n, 257
// to 260.
const uint32_t D3DVERTEXTEXTURESAMPLER0 = 257;
const uint32_t D3DVERTEXTEXTURESAMPLER1 = 258;
const uint32_t D3DVERTEXTEXTURESAMPLER2 = 259;
const uint32_t D3DVERTEXTEXTURESAMPLER3 = 260;

// Lock flags are bits and may be combined: D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK is 0x2800.
const uint32_t D3DLOCK_READONLY = 0x00000010;
const uint32_t D3DLOCK_DISCARD = 0x00002000;
const uint32_t D3DLOCK_NOOVERWRITE = 0x00001000;
const uint32_t D3DLOCK_NOSYSLOCK = 0x00000800;

// One value per kind of resource; FormatSupportedBy compares it with D3DRTYPE_CUBETEXTURE to keep
// depth formats off cube maps.
typedef uint32_t D3DRESOURCETYPE;
const D3DRESOURCETYPE D3DRTYPE_SURFACE = 1;
const D3DRESOURCETYPE D3DRTYPE_VOLUME = 2;
const D3DRESOURCETYPE D3DRTYPE_TEXTURE = 3;
const D3DRESOURCETYPE D3DRTYPE_VOLUMETEXTURE = 4;
const D3DRESOURCETYPE D3DRTYPE_CUBETEXTURE = 5;
const D3DRESOURCETYPE D3DRTYPE_VERTEXBUFFER = 6;
const D3DRESOURCETYPE D3DRTYPE_INDEXBUFFER = 7;

// From 2 up the value is the sample count, so 4 means four samples, inside the 1 to 8 that
// BackendCapabilities::maxSamples holds.
typedef uint32_t D3DMULTISAMPLE_TYPE;
const D3DMULTISAMPLE_TYPE D3DMULTISAMPLE_NONE = 0;
const D3DMULTISAMPLE_TYPE D3DMULTISAMPLE_NONMASKABLE = 1;
const D3DMULTISAMPLE_TYPE D3DMULTISAMPLE_2_SAMPLES = 2;
const D3DMULTISAMPLE_TYPE D3DMULTISAMPLE_3_SAMPLES = 3;
const D3DMULTISAMPLE_TYPE D3DMULTISAMPLE_4_SAMPLES = 4;
const D3DMULTISAMPLE_TYPE D3DMULTISAMPLE_8_SAMPLES = 8;

typedef uint32_t D3DCUBEMAP_FACES;
// Faces run 0 to 5 as positive/negative pairs per axis, so a face value can index a six-entry
// array and face ^ 1 is the opposite face of the same axis.
const D3DCUBEMAP_FACES D3DCUBEMAP_FACE_POSITIVE_X = 0;
const D3DCUBEMAP_FACES D3DCUBEMAP_FACE_NEGATIVE_X = 1;
const D3DCUBEMAP_FACES D3DCUBEMAP_FACE_POSITIVE_Y = 2;
const D3DCUBEMAP_FACES D3DCUBEMAP_FACE_NEGATIVE_Y = 3;
const D3DCUBEMAP_FACES D3DCUBEMAP_FACE_POSITIVE_Z = 4;
const D3DCUBEMAP_FACES D3DCUBEMAP_FACE_NEGATIVE_Z = 5;

// ---------------------------------------------------------------- adapter and device
typedef uint32_t D3DDEVTYPE;
// FillCapsFrom reports HAL whatever the backend.
const D3DDEVTYPE D3DDEVTYPE_HAL = 1;
const D3DDEVTYPE D3DDEVTYPE_REF = 2;
const D3DDEVTYPE D3DDEVTYPE_SW = 3;
const D3DDEVTYPE D3DDEVTYPE_NULLREF = 4;

const uint32_t D3DADAPTER_DEFAULT = 0;
const uint32_t D3D_SDK_VERSION = 32;

// Creation flags are bits ORed into one word.
const uint32_t D3DCREATE_MULTITHREADED = 0x00000004;
const uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x00000020;
const uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x00000040;
const uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x00000080;
const uint32_t D3DCREATE_DISABLE_DRIVER_MANAGEMENT = 0x00000100;

typedef uint32_t D3DSWAPEFFECT;
// Swap effects start at 1, so 0 is none of them.
const D3DSWAPEFFECT D3DSWAPEFFECT_DISCARD = 1;
const D3DSWAPEFFECT D3DSWAPEFFECT_FLIP = 2;
const D3DSWAPEFFECT D3DSWAPEFFECT_COPY = 3;

// DEFAULT is 0, so a zeroed PresentationInterval asks for the default; IMMEDIATE is the top bit,
// far from the small interval counts.
const uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
const uint32_t D3DPRESENT_INTERVAL_ONE = 0x00000001;
const uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;
const uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x00000001;

typedef uint32_t D3DBACKBUFFER_TYPE;
const D3DBACKBUFFER_TYPE D3DBACKBUFFER_TYPE_MONO = 0;

// Windowed and EnableAutoDepthStencil are held as 32-bit integers, as BOOL is, with any non-zero
// value meaning true.
struct D3DPRESENT_PARAMETERS
{
    uint32_t            BackBufferWidth;
    uint32_t            BackBufferHeight;
    uint32_t            BackBufferFormat;
    uint32_t            BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    uint32_t            MultiSampleQuality;
    D3DSWAPEFFECT       SwapEffect;
    HWND                hDeviceWindow;
    int32_t             Windowed;
    int32_t             EnableAutoDepthStencil;
    uint32_t            AutoDepthStencilFormat;
    uint32_t            Flags;
    uint32_t            FullScreen_RefreshRateInHz;
    uint32_t            PresentationInterval;
};

struct D3DDISPLAYMODE
{
    uint32_t Width;
    uint32_t Height;
    uint32_t RefreshRate;
    uint32_t Format;
};

struct D3DADAPTER_IDENTIFIER9
{
    char     Driver[512];
    char     Description[512];
    char     DeviceName[32];
    uint32_t VendorId;
    uint32_t DeviceId;
    uint32_t SubSysId;
    uint32_t Revision;
};

// The high half tells the stages apart: D3DVS_VERSION(3, 0) is 0xFFFE0300 and D3DPS_VERSION(3, 0)
// is 0xFFFF0300, the values FillCapsFrom reports.
inline constexpr uint32_t D3DVS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
inline constexpr uint32_t D3DPS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }
// Both ignore the high half, so they read either stage's version: (0xFFFF0300 >> 8) & 0xFF is 3.
inline constexpr uint32_t D3DSHADER_VERSION_MAJOR(uint32_t version) { return (version >> 8) & 0xFF; }
inline constexpr uint32_t D3DSHADER_VERSION_MINOR(uint32_t version) { return version & 0xFF; }

// Cap bits ORed into the D3DCAPS9 words; FillCapsFrom sets ALPHA, MIPMAP and CUBEMAP and neither
// POW2 nor NONPOW2CONDITIONAL.
const uint32_t D3DPTEXTURECAPS_POW2 = 0x00000002;
const uint32_t D3DPTEXTURECAPS_ALPHA = 0x00000004;
const uint32_t D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x00000100;
const uint32_t D3DPTEXTURECAPS_MIPMAP = 0x00004000;
const uint32_t D3DPTEXTURECAPS_CUBEMAP = 0x00000800;
const uint32_t D3DDEVCAPS2_STREAMOFFSET = 0x00000001;
const uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
const uint32_t D3DPMISCCAPS_COLORWRITEENABLE = 0x00000080;
const uint32_t D3DPMISCCAPS_INDEPENDENTWRITEMASKS = 0x00004000;

// What the device can do; only the fields the game reads.
struct D3DCAPS9
{
    D3DDEVTYPE DeviceType;
    uint32_t   AdapterOrdinal;
    uint32_t   DevCaps;
    uint32_t   DevCaps2;
    uint32_t   PrimitiveMiscCaps;
    uint32_t   TextureCaps;
    // At most 8192 through FillCapsFrom, and MaxTextureHeight always equals it.
    uint32_t   MaxTextureWidth;
    uint32_t   MaxTextureHeight;
    // At least 1 through FillCapsFrom, even when the backend says 0.
    uint32_t   MaxAnisotropy;
    // FillCapsFrom sets this and MaxSimultaneousTextures to the same kFixedStages.
    uint32_t   MaxTextureBlendStages;
    uint32_t   MaxSimultaneousTextures;
    uint32_t   MaxPrimitiveCount;
    uint32_t   MaxVertexIndex;
    uint32_t   MaxStreams;
    uint32_t   MaxStreamStride;
    uint32_t   VertexShaderVersion;
    uint32_t   MaxVertexShaderConst;
    uint32_t   PixelShaderVersion;
    uint32_t   NumSimultaneousRTs;
    float      MaxPointSize;
    uint32_t   MaxActiveLights;           // fixed-function lights; 0: the layer does no lighting
    uint32_t   MaxVertexBlendMatrices;    // fixed-function vertex blending; 0: none
};

// ---------------------------------------------------------------- descriptions
struct D3DSURFACE_DESC
{
    uint32_t            Format;
    D3DRESOURCETYPE     Type;
    uint32_t            Usage;
    uint32_t            Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    uint32_t            MultiSampleQuality;
    uint32_t            Width;
    uint32_t            Height;
};

struct D3DVERTEXBUFFER_DESC
{
    uint32_t        Format;
    D3DRESOURCETYPE Type;
    uint32_t        Usage;
    uint32_t        Pool;
    uint32_t        Size;
    uint32_t        FVF;
};

struct D3DINDEXBUFFER_DESC
{
    uint32_t        Format;
    D3DRESOURCETYPE Type;
    uint32_t        Usage;
    uint32_t        Pool;
    uint32_t        Size;
};

struct D3DLOCKED_RECT
{
    int32_t Pitch;
    void*   pBits;
};

struct D3DMATERIAL9
{
    D3DXCOLOR Diffuse;
    D3DXCOLOR Ambient;
    D3DXCOLOR Specular;
    D3DXCOLOR Emissive;
    float     Power;
};

struct D3DRECT
{
    // Two corners, not a position and a size.
    int32_t x1, y1, x2, y2;
};

// ---------------------------------------------------------------- clear, primitives
const uint32_t D3DCLEAR_TARGET = 0x00000001;
// Clear flags are bits: D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER is 3.
const uint32_t D3DCLEAR_ZBUFFER = 0x00000002;
const uint32_t D3DCLEAR_STENCIL = 0x00000004;

typedef uint32_t D3DPRIMITIVETYPE;
// Primitive types start at 1, so 0 is none of them.
const D3DPRIMITIVETYPE D3DPT_POINTLIST = 1;
const D3DPRIMITIVETYPE D3DPT_LINELIST = 2;
const D3DPRIMITIVETYPE D3DPT_LINESTRIP = 3;
const D3DPRIMITIVETYPE D3DPT_TRIANGLELIST = 4;
const D3DPRIMITIVETYPE D3DPT_TRIANGLESTRIP = 5;
const D3DPRIMITIVETYPE D3DPT_TRIANGLEFAN = 6;

typedef uint32_t D3DTEXTUREFILTERTYPE;
const D3DTEXTUREFILTERTYPE D3DTEXF_NONE = 0;
const D3DTEXTUREFILTERTYPE D3DTEXF_POINT = 1;
const D3DTEXTUREFILTERTYPE D3DTEXF_LINEAR = 2;
const D3DTEXTUREFILTERTYPE D3DTEXF_ANISOTROPIC = 3;

// Instancing: the top bits of a stream frequency say which stream is indexed
// geometry (with the instance count below) and which carries instance data.
const uint32_t D3DSTREAMSOURCE_INDEXEDDATA = 1u << 30;
// A flag and its count share one value, the flag in the top two bits and the count in the low 30:
// D3DSTREAMSOURCE_INDEXEDDATA | 100 is 0x40000064.
const uint32_t D3DSTREAMSOURCE_INSTANCEDATA = 2u << 30;

// ---------------------------------------------------------------- transforms
typedef uint32_t D3DTRANSFORMSTATETYPE;
// Transform types are sparse customary values, not indexes into one small table.
const D3DTRANSFORMSTATETYPE D3DTS_VIEW = 2;
const D3DTRANSFORMSTATETYPE D3DTS_PROJECTION = 3;
const D3DTRANSFORMSTATETYPE D3DTS_TEXTURE0 = 16;
const D3DTRANSFORMSTATETYPE D3DTS_WORLD = 256;
// D3DTS_WORLDMATRIX(0) is D3DTS_WORLD, 256, and world matrix n follows at 256 + n.
inline constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLDMATRIX(uint32_t index) { return 256 + index; }

// ---------------------------------------------------------------- render states (dense, our own numbering)
typedef uint32_t D3DRENDERSTATETYPE;
// Dense from 0 so that each value indexes the device's per-state table and kD3DRenderStateCount is
// that table's size; a state value written in the customary numbering means a different state
// here.
enum : uint32_t
{
    D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC, D3DRS_DITHERENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE, D3DRS_SPECULARENABLE,
    D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE, D3DRS_STENCILENABLE, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK, D3DRS_TEXTUREFACTOR,
    D3DRS_WRAP0, D3DRS_CLIPPING, D3DRS_LIGHTING, D3DRS_AMBIENT, D3DRS_FOGVERTEXMODE, D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER, D3DRS_NORMALIZENORMALS, D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_VERTEXBLEND, D3DRS_CLIPPLANEENABLE,
    D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN, D3DRS_POINTSPRITEENABLE, D3DRS_POINTSCALEENABLE,
    D3DRS_MULTISAMPLEANTIALIAS, D3DRS_MULTISAMPLEMASK, D3DRS_COLORWRITEENABLE, D3DRS_BLENDOP,
    D3DRS_SCISSORTESTENABLE, D3DRS_SLOPESCALEDEPTHBIAS, D3DRS_ANTIALIASEDLINEENABLE, D3DRS_TWOSIDEDSTENCILMODE,
    D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS, D3DRS_CCW_STENCILFUNC,
    // Render targets 1 to 3 have consecutive states, so target n's mask is D3DRS_COLORWRITEENABLE1
    // + n - 1; target 0 uses D3DRS_COLORWRITEENABLE, which sits earlier in the list.
    D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3, D3DRS_BLENDFACTOR,
    D3DRS_SRGBWRITEENABLE, D3DRS_DEPTHBIAS, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA,
    D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA,
    // The table size; ZENABLE is 0 and BLENDOPALPHA the last, so this is 71. A new state goes just
    // above it, because putting one earlier renumbers every state after it.
    kD3DRenderStateCount
};

const uint32_t D3DZB_FALSE = 0;
const uint32_t D3DZB_TRUE = 1;

// The values the states take keep customary numbers: FILL, SHADE, CULL, CMP, BLEND, BLENDOP and
// STENCILOP start at 1, so 0 is none of them, while ZB, FOG and MCS start at 0.
const uint32_t D3DFILL_POINT = 1;
const uint32_t D3DFILL_WIREFRAME = 2;
const uint32_t D3DFILL_SOLID = 3;

const uint32_t D3DSHADE_FLAT = 1;
const uint32_t D3DSHADE_GOURAUD = 2;

const uint32_t D3DCULL_NONE = 1;
const uint32_t D3DCULL_CW = 2;
const uint32_t D3DCULL_CCW = 3;

// NEVER to ALWAYS run 1 to 8 in order.
const uint32_t D3DCMP_NEVER = 1;
const uint32_t D3DCMP_LESS = 2;
const uint32_t D3DCMP_EQUAL = 3;
const uint32_t D3DCMP_LESSEQUAL = 4;
const uint32_t D3DCMP_GREATER = 5;
const uint32_t D3DCMP_NOTEQUAL = 6;
const uint32_t D3DCMP_GREATEREQUAL = 7;
const uint32_t D3DCMP_ALWAYS = 8;

const uint32_t D3DBLEND_ZERO = 1;
const uint32_t D3DBLEND_ONE = 2;
const uint32_t D3DBLEND_SRCCOLOR = 3;
const uint32_t D3DBLEND_INVSRCCOLOR = 4;
const uint32_t D3DBLEND_SRCALPHA = 5;
const uint32_t D3DBLEND_INVSRCALPHA = 6;
const uint32_t D3DBLEND_DESTALPHA = 7;
const uint32_t D3DBLEND_INVDESTALPHA = 8;
const uint32_t D3DBLEND_DESTCOLOR = 9;
const uint32_t D3DBLEND_INVDESTCOLOR = 10;
const uint32_t D3DBLEND_SRCALPHASAT = 11;
const uint32_t D3DBLEND_BLENDFACTOR = 14;
const uint32_t D3DBLEND_INVBLENDFACTOR = 15;

const uint32_t D3DBLENDOP_ADD = 1;
const uint32_t D3DBLENDOP_SUBTRACT = 2;
const uint32_t D3DBLENDOP_REVSUBTRACT = 3;
const uint32_t D3DBLENDOP_MIN = 4;
const uint32_t D3DBLENDOP_MAX = 5;

const uint32_t D3DFOG_NONE = 0;
const uint32_t D3DFOG_EXP = 1;
const uint32_t D3DFOG_EXP2 = 2;
const uint32_t D3DFOG_LINEAR = 3;

const uint32_t D3DMCS_MATERIAL = 0;
const uint32_t D3DMCS_COLOR1 = 1;
const uint32_t D3DMCS_COLOR2 = 2;

const uint32_t D3DSTENCILOP_KEEP = 1;
const uint32_t D3DSTENCILOP_ZERO = 2;
const uint32_t D3DSTENCILOP_REPLACE = 3;
const uint32_t D3DSTENCILOP_INCRSAT = 4;
const uint32_t D3DSTENCILOP_DECRSAT = 5;
const uint32_t D3DSTENCILOP_INVERT = 6;
const uint32_t D3DSTENCILOP_INCR = 7;
const uint32_t D3DSTENCILOP_DECR = 8;

// Bits for the COLORWRITEENABLE states; all four channels together is 0xF.
const uint32_t D3DCOLORWRITEENABLE_RED = 1;
const uint32_t D3DCOLORWRITEENABLE_GREEN = 2;
const uint32_t D3DCOLORWRITEENABLE_BLUE = 4;
const uint32_t D3DCOLORWRITEENABLE_ALPHA = 8;

// ---------------------------------------------------------------- sampler states
typedef uint32_t D3DSAMPLERSTATETYPE;
enum : uint32_t
{
    // ADDRESSU, ADDRESSV and ADDRESSW are 0, 1 and 2, so the address state for axis a is
    // D3DSAMP_ADDRESSU + a.
    D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW, D3DSAMP_BORDERCOLOR, D3DSAMP_MAGFILTER,
    D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, D3DSAMP_MIPMAPLODBIAS, D3DSAMP_MAXMIPLEVEL,
    D3DSAMP_MAXANISOTROPY, D3DSAMP_SRGBTEXTURE,
    // Size of each sampler's table: 11, from ADDRESSU at 0 to SRGBTEXTURE at 10.
    kD3DSamplerStateCount
};

// Address modes start at 1, so 0 is none of them.
const uint32_t D3DTADDRESS_WRAP = 1;
const uint32_t D3DTADDRESS_MIRROR = 2;
const uint32_t D3DTADDRESS_CLAMP = 3;
const uint32_t D3DTADDRESS_BORDER = 4;

// ---------------------------------------------------------------- texture stage states
typedef uint32_t D3DTEXTURESTAGESTATETYPE;
enum : uint32_t
{
    D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1,
    D3DTSS_ALPHAARG2, D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0,
    D3DTSS_ALPHAARG0, D3DTSS_RESULTARG, D3DTSS_CONSTANT,
    // Size of each texture stage's table: 12. The same rule as for render states holds, a new
    // state going just above the count.
    kD3DTextureStageStateCount
};

// DISABLE is 1, so a stage op of 0 is none of these values.
const uint32_t D3DTOP_DISABLE = 1;
const uint32_t D3DTOP_SELECTARG1 = 2;
const uint32_t D3DTOP_SELECTARG2 = 3;
const uint32_t D3DTOP_MODULATE = 4;
const uint32_t D3DTOP_MODULATE2X = 5;
const uint32_t D3DTOP_MODULATE4X = 6;
const uint32_t D3DTOP_ADD = 7;
const uint32_t D3DTOP_ADDSIGNED = 8;
const uint32_t D3DTOP_SUBTRACT = 10;

// Argument sources fill the low four bits that D3DTA_SELECTMASK keeps; DIFFUSE is 0, so an
// argument of 0 selects the diffuse colour.
const uint32_t D3DTA_DIFFUSE = 0;
const uint32_t D3DTA_CURRENT = 1;
const uint32_t D3DTA_TEXTURE = 2;
const uint32_t D3DTA_TFACTOR = 3;
const uint32_t D3DTA_SPECULAR = 4;
const uint32_t D3DTA_TEMP = 5;
const uint32_t D3DTA_SELECTMASK = 0x0000000F;

const uint32_t D3DTTFF_DISABLE = 0;

// ---------------------------------------------------------------- vertex formats (customary bits)
const uint32_t D3DFVF_XYZ = 0x002;
// Position is a field, not one bit each: compare fvf & D3DFVF_POSITION_MASK with a value, because
// XYZW (0x4002) contains the XYZ bit, and fvf & D3DFVF_XYZ is non-zero for both.
const uint32_t D3DFVF_XYZRHW = 0x004;
const uint32_t D3DFVF_XYZW = 0x4002;
const uint32_t D3DFVF_POSITION_MASK = 0x400E;
const uint32_t D3DFVF_NORMAL = 0x010;
const uint32_t D3DFVF_PSIZE = 0x020;
const uint32_t D3DFVF_DIFFUSE = 0x040;
const uint32_t D3DFVF_SPECULAR = 0x080;
// The number of texture coordinate sets is a count in bits 8 to 11, read as (fvf &
// D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT; D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 is
// 0x142 and holds one set.
const uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
const uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
const uint32_t D3DFVF_TEX0 = 0x000;
const uint32_t D3DFVF_TEX1 = 0x100;
const uint32_t D3DFVF_TEX2 = 0x200;
const uint32_t D3DFVF_TEX3 = 0x300;
const uint32_t D3DFVF_TEX4 = 0x400;

// ---------------------------------------------------------------- vertex declarations
typedef uint8_t D3DDECLTYPE;
const D3DDECLTYPE D3DDECLTYPE_FLOAT1 = 0;
const D3DDECLTYPE D3DDECLTYPE_FLOAT2 = 1;
const D3DDECLTYPE D3DDECLTYPE_FLOAT3 = 2;
const D3DDECLTYPE D3DDECLTYPE_FLOAT4 = 3;
const D3DDECLTYPE D3DDECLTYPE_D3DCOLOR = 4;
const D3DDECLTYPE D3DDECLTYPE_UBYTE4 = 5;
const D3DDECLTYPE D3DDECLTYPE_SHORT2 = 6;
const D3DDECLTYPE D3DDECLTYPE_SHORT4 = 7;
const D3DDECLTYPE D3DDECLTYPE_UBYTE4N = 8;
const D3DDECLTYPE D3DDECLTYPE_SHORT2N = 9;
const D3DDECLTYPE D3DDECLTYPE_SHORT4N = 10;
const D3DDECLTYPE D3DDECLTYPE_UDEC3 = 13;
const D3DDECLTYPE D3DDECLTYPE_DEC3N = 14;
const D3DDECLTYPE D3DDECLTYPE_FLOAT16_2 = 15;
const D3DDECLTYPE D3DDECLTYPE_FLOAT16_4 = 16;
const D3DDECLTYPE D3DDECLTYPE_UNUSED = 17;

typedef uint8_t D3DDECLMETHOD;
const D3DDECLMETHOD D3DDECLMETHOD_DEFAULT = 0;

typedef uint8_t D3DDECLUSAGE;
const D3DDECLUSAGE D3DDECLUSAGE_POSITION = 0;
const D3DDECLUSAGE D3DDECLUSAGE_BLENDWEIGHT = 1;
const D3DDECLUSAGE D3DDECLUSAGE_BLENDINDICES = 2;
const D3DDECLUSAGE D3DDECLUSAGE_NORMAL = 3;
const D3DDECLUSAGE D3DDECLUSAGE_PSIZE = 4;
const D3DDECLUSAGE D3DDECLUSAGE_TEXCOORD = 5;
const D3DDECLUSAGE D3DDECLUSAGE_TANGENT = 6;
const D3DDECLUSAGE D3DDECLUSAGE_BINORMAL = 7;
const D3DDECLUSAGE D3DDECLUSAGE_POSITIONT = 9;
const D3DDECLUSAGE D3DDECLUSAGE_COLOR = 10;
const D3DDECLUSAGE D3DDECLUSAGE_FOG = 11;
const D3DDECLUSAGE D3DDECLUSAGE_DEPTH = 12;

// Eight bytes per element, two 16-bit fields then four single bytes, with no padding.
struct D3DVERTEXELEMENT9
{
    uint16_t Stream;       // 0xFF ends the list
    uint16_t Offset;
    uint8_t  Type;
    uint8_t  Method;
    uint8_t  Usage;
    uint8_t  UsageIndex;
};

// The element a declaration array ends with: Stream 0xFF, Type UNUSED and every other field 0.
inline constexpr D3DVERTEXELEMENT9 D3DDECL_END() { return D3DVERTEXELEMENT9{ 0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0 }; }
const int MAXD3DDECLLENGTH = 64;

// ---------------------------------------------------------------- queries
typedef uint32_t D3DQUERYTYPE;
// Query types are customary sparse values, not indexes.
const D3DQUERYTYPE D3DQUERYTYPE_EVENT = 8;
const D3DQUERYTYPE D3DQUERYTYPE_OCCLUSION = 9;

// Issue flags are bits in one word, so BEGIN | END is 3; D3DGETDATA_FLUSH is a separate bit for
// the data call.
const uint32_t D3DISSUE_END = 1u << 0;
const uint32_t D3DISSUE_BEGIN = 1u << 1;
const uint32_t D3DGETDATA_FLUSH = 1u << 0;

// ---------------------------------------------------------------- texture stage argument modifiers
const uint32_t D3DTA_COMPLEMENT = 0x00000010;
// Modifiers sit above D3DTA_SELECTMASK, so they OR onto a source: D3DTA_TEXTURE |
// D3DTA_ALPHAREPLICATE is 0x22, and masking that with D3DTA_SELECTMASK gives back 2, the texture.
const uint32_t D3DTA_ALPHAREPLICATE = 0x00000020;
