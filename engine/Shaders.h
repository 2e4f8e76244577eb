// engine/Shaders.h
//
// Effects, shader helpers and the engine's two vertex declarations.
//
// Every effect of the game ("data\shaders\<name>.shader") is compiled by
// LoadEffectFile; the asset archive's effect loader hands it either the file
// in the data tree or a temporary file unpacked from the archive. The caller
// owns the effect it gets and releases it; a failure is printed with the
// compiler's text and leaves the caller with an empty pointer.
//
// The engine object holds two vertex declarations, made by
// CreateVertexDeclarations when the game is entered and again after every
// device reset (so a declaration taken before a reset must not be used after
// it): the 52-byte basic vertex below, drawn by the render groups, water, the
// territory texture and the debug lines, and a 64-byte skinned vertex
// (position, three blend weights, four blend index bytes, normal, texture
// coordinates, a float4 tangent frame) that no current pass draws with. The
// declarations are a format: the buffers drawn with them match them byte for
// byte.
//
// The engine also keeps five shader slots for shaders assembled from files;
// DeleteAllShaders empties them at teardown. The graphics layer runs on
// OpenGL and cannot assemble Direct3D shader code, so both assembly helpers
// fail (logged) and the slots stay empty.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstddef>

class CEngineCore;
struct IDirect3DPixelShader9;
struct IDirect3DVertexShader9;

// The element lists of the two declarations, each ending with the end marker.
extern const D3DVERTEXELEMENT9 kBasicVertexElements[7];
extern const D3DVERTEXELEMENT9 kSkinnedVertexElements[7];

// The basic vertex: the fixed-function format XYZ | NORMAL | DIFFUSE | TEX3.
struct BasicVertex
{
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    D3DCOLOR    diffuse;        // ARGB
    D3DXVECTOR2 texCoords[3];
};

static_assert(sizeof(BasicVertex) == 52, "the basic vertex is 52 bytes");
static_assert(offsetof(BasicVertex, normal) == 12, "normal at byte 12");
static_assert(offsetof(BasicVertex, diffuse) == 24, "colour at byte 24");
static_assert(offsetof(BasicVertex, texCoords) == 28, "first texture pair at byte 28");

// 1 on success, 0 on failure (printed, with the compiler's text when there is one).
int LoadEffectFile(const char* path, ID3DXEffect** ppEffect);
// The same compile over the bytes of an effect file (an archive entry);
// `name` stands for the path in the log lines.
int LoadEffectFromMemory(const char* name, const void* data, size_t size, ID3DXEffect** ppEffect);

HRESULT AssemblePixelShaderFromFile(IDirect3DDevice9* pDevice, const char* path,
                                    IDirect3DPixelShader9** ppShader);
HRESULT AssembleVertexShaderFromFile(IDirect3DDevice9* pDevice, const char* path,
                                     IDirect3DVertexShader9** ppShader);

void DeleteAllShaders(CEngineCore& engine);
void LoadAllShaders();

void CreateVertexDeclarations(CEngineCore& engine);
void ReleaseVertexDeclarations(CEngineCore& engine);
