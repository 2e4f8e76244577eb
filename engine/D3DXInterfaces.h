// engine/D3DXInterfaces.h
//
// The D3DX helper objects the engine keeps on its device, reached through
// these few calls so that the engine's sequences read as one call per step:
// the sprite batch (GUI, loading screen, console), the line drawer, and the
// environment cube map from a file.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/system/Win32Types.h"

HRESULT CreateSpriteInterface(IDirect3DDevice9* device, ID3DXSprite** sprite);
void    ReleaseSpriteInterface(ID3DXSprite** sprite);
HRESULT CreateLineInterface(IDirect3DDevice9* device, ID3DXLine** line);
void    ReleaseLineInterface(ID3DXLine** line);

// Releases an effect and empties the pointer.
void    ReleaseEffectInterface(ID3DXEffect** effect);

HRESULT LoadCubeTextureFile(IDirect3DDevice9* device, const char* path, IDirect3DCubeTexture9** cube);
