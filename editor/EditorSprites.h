// editor/EditorSprites.h
//
// The editor's own drawing of things in its viewports: the marker sprites and
// the entity models drawn with the editor's model shaders. Every viewport's
// model pass draws each entity through RenderEditorEntityModels, posing and
// drawing its skinned mesh in one of the editor's scene or shaded variants,
// tinted by a colour and scaled (0.405 for humans, 0.225 for all others).
//
// Threads: main thread only, inside the editor's viewport rendering.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class CBaseEntity;

// The low byte of modelFlags switches the depth test of the drawing.
void RenderEditorEntityModels(CBaseEntity* entity, int modelFlags, bool sceneVariant,
                              bool shadedVariant, D3DXVECTOR3 colour, D3DXVECTOR3 scale);
