// editor/EditorSprites.h
//
// The editor's own drawing of things in its viewports: the marker sprites and
// the entity models drawn with the editor's model shaders ("editor.shader").
//
// Sprites: small squares cut from the icon atlas "EditorWorldIcons.tga" (16
// cells along u, one per kind) that show the main camera, the saved and
// favourite cameras, the lights, the respawn-zone centres and the resource
// clusters. The queue is rebuilt for every view and holds 511 sprites; a
// sprite's size follows the zoom in an orthographic view and grows with the
// distance (over 350) in the perspective one. In the active orthographic
// view a sprite under the cursor is drawn 1.25 times larger, and a click on
// a saved or favourite camera's sprite puts the main camera there.
//
// Models: every viewport's model pass draws each entity through
// RenderEditorEntityModels, posing and drawing its skinned mesh in one of the
// editor's scene or shaded variants, tinted by a flat lighting colour (green
// for the hovered entity) and scaled (0.405 for humans, 0.225 for all
// others); it is drawn in wireframe unless hovered or drawn as a variant. A
// type without a model is reported once, not every frame.
//
// Threads: main thread only, inside the editor's viewport rendering.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;
struct ID3DXEffect;

const int kMaxEditorSprites = 511;
const int kMaxEditorSpriteVertices = 7000;
const int kEditorIconCells = 16;

enum EditorSpriteKind : uint8_t
{
    EDITOR_SPRITE_MAIN_CAMERA     = 0,
    EDITOR_SPRITE_SAVED_CAMERA    = 1,
    EDITOR_SPRITE_LIGHT           = 2,
    EDITOR_SPRITE_SECOND_RESPAWN  = 3,
    EDITOR_SPRITE_FIRST_RESPAWN   = 4,
    EDITOR_SPRITE_FAVORITE_CAMERA = 5,
    EDITOR_SPRITE_RESOURCE        = 6,
};

struct EditorSprite
{
    uint8_t     kind;
    D3DXVECTOR3 position;
    float       size;
    float       one;
    int32_t     index;   // in its source list
};

struct EditorSpriteQueue
{
    EditorSprite sprites[kMaxEditorSprites];
    int32_t      count;
};
extern EditorSpriteQueue g_EditorSprites;

// The sprite and model effect ("data\shaders\editor.shader"), loaded on
// first use; ReleaseEditorShading lets it go.
ID3DXEffect* GetEditorEffect();
void         ReleaseEditorShading();

void BuildEditorSpriteList(int viewIndex);
// Appends one sprite (dropped when the queue is full); in the perspective
// view the size grows by max(1, distance from the main camera / 350).
void QueueEditorSprite(int viewIndex, float x, float y, float z, float size, int kind, float one, int index);
void RenderEditorSprites(int viewIndex, float left, float top, float width, float height);

// The technique of an entity's model pass.
const char* EditorModelTechnique(bool human, bool sceneVariant, bool shadedVariant);

// The low byte of modelFlags switches the depth test of the drawing.
void RenderEditorEntityModels(CBaseEntity* entity, int modelFlags, bool sceneVariant,
                              bool shadedVariant, D3DXVECTOR3 colour, D3DXVECTOR3 scale);
