// render/UnitMarkers.h
//
// The markers over units: a picture standing upright over each unit of
// interest, turned to the camera, telling friend from foe, the dead, the
// selected, grenades, rocket launchers and control points apart. The pass
// runs 17 sweeps, one per marker kind 0..16; each sweep writes every
// entity of its kind into the marker vertex array (render/WorldSprites.h)
// and draws it with technique "UnitMarker", the kind's picture and the
// kind's colour. Control points (kind 7) are drawn through walls: the depth
// test is off for their draw.
//
// Which kind and size a unit gets, and where its marker stands, follow from
// a few facts about it (UnitMarkerEntity) and about the frame
// (UnitMarkerFrame); the program gathers both from the entity table, since
// the renderer sits below the entities. ChooseUnitMarker holds every rule.
// The kind for an owner that is not allied is 11 ("UnitMarkerTeam"), as the
// interface has always shown it.
//
// Markers grow with distance so that they stay readable: the size is
// multiplied by 25 x h + 0.3, h = (distance - 400) / 20000 clamped to 0..1.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/WorldCrosshair.h"

#include <cstdint>

const int32_t kUnitMarkerKinds    = 17;
const int32_t kUnitMarkerEntities = 1024;
const int32_t kMarkerNone         = -1;   // the entity gets no marker

// Marker kinds with a rule of their own.
enum UnitMarkerKind : int32_t
{
    MARKER_KIND_FRIEND       = 0,
    MARKER_KIND_RPG          = 4,
    MARKER_KIND_GRENADE      = 5,
    MARKER_KIND_CONTROL      = 7,
    MARKER_KIND_SELECTED     = 8,
    MARKER_KIND_TEAM         = 11,
    MARKER_KIND_ENEMY        = 12,
    MARKER_KIND_DEAD         = 13,
};

struct UnitMarkerEntity
{
    bool        present = false;
    bool        controlled = false;            // the controlled entity itself
    int32_t     physicsType = 1;
    int32_t     entityType = -1;
    int32_t     team = -1;                     // -1 none
    bool        attachedToControlled = false;
    bool        drawFlag = true;               // the root's draw flag
    bool        ownerAllied = true;
    bool        dead = false;
    int32_t     health = 100;
    bool        selected = false;
    bool        targeted = false;
    bool        underCursor = false;
    float       cameraDistance = 0.0f;
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float       modelHeight = 0.0f;
    float       modelScale = 0.225f;
    D3DXVECTOR3 head = D3DXVECTOR3(0.0f, 0.0f, 0.0f);       // soldiers: the head position
    D3DXVECTOR3 bone7 = D3DXVECTOR3(0.0f, 0.0f, 0.0f);      // soldiers: bone 7 in the world
    float       bone0Height = 0.0f;                          // vehicles: bone 0's height
};

struct UnitMarkerFrame
{
    bool    hidden = false;             // free look, no interface, or a flag that hides world markers
    int32_t localTeam = -1;
    bool    controlledExists = false;
    bool    practiceDrawFlagRule = false;   // the practice mode that skips undrawn entities
    bool    controlPointsHidden = false;    // either flag that hides type-41 control points
    bool    strategyTargetShown = false;    // one of the strategy-view flags
    float   pulseClock = 0.0f;              // 0..32
};

struct UnitMarker
{
    int32_t     kind = kMarkerNone;
    float       size = 0.0f;
    D3DXVECTOR3 point = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
};

// The marker of one entity; kind kMarkerNone when it gets none.
UnitMarker  ChooseUnitMarker(const UnitMarkerEntity& e, const UnitMarkerFrame& frame);
float       UnitMarkerDistanceFactor(float cameraDistance);
D3DXVECTOR4 UnitMarkerColour(int32_t kind, int32_t localTeam, float pulseClock);
// The GUI picture slot of a kind (an index into UnitMarkerPictures), -1 none.
int32_t     UnitMarkerPicture(int32_t kind);

enum UnitMarkerPictureSlot : int32_t
{
    MARKER_PICTURE_UNIT, MARKER_PICTURE_DEAD, MARKER_PICTURE_RPG, MARKER_PICTURE_GRENADE, MARKER_PICTURE_LANDMINE,
    MARKER_PICTURE_CONTROL_POINT, MARKER_PICTURE_TEAM, MARKER_PICTURE_MEDIC_KIT, MARKER_PICTURE_COUNT,
};

struct UnitMarkerInputs
{
    UnitMarkerFrame        frame;
    D3DXVECTOR3            eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    IDirect3DBaseTexture9* pictures[MARKER_PICTURE_COUNT] = {};
    UnitMarkerEntity       entities[kUnitMarkerEntities];
};
extern UnitMarkerInputs g_UnitMarkerInputs;

// Every entity's marker, chosen once per frame for all the sweeps.
void    ChooseUnitMarkers(const UnitMarkerInputs& in, UnitMarker out[kUnitMarkerEntities]);
// One sweep's quads into `out`; returns the vertex count.
int32_t BuildUnitMarkerSweep(const UnitMarker markers[kUnitMarkerEntities], int32_t kind, const D3DXVECTOR3& eye,
                             SpriteVertex* out);
void    RenderUnitMarkers();
