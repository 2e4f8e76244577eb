// engine/Direct3DErrors.h
//
// The names of the Direct3D and D3DX result codes, for log lines and message
// boxes: a player or a developer reading "D3DXERR_INVALIDDATA" knows the
// file is damaged, where "-2005529767" says nothing.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstddef>

// The code's name ("D3DERR_DEVICELOST"), or null for a code not in the table.
const char* Direct3DErrorName(HRESULT result);

// The name, or the code in hexadecimal ("0x88760B60") when it has none;
// written into buffer, which is returned.
const char* DescribeDirect3DError(HRESULT result, char* buffer, size_t size);
