// city/RoadMeshPieces.h
//
// What the two mesh builders share (city/RoadMeshes.h): the piece models,
// the turn about the vertical axis that every stamp uses, and the opening,
// guarded writing and closing of a mesh buffer.
//
// The turn by an angle a maps (x, y, z) to (x cos a + z sin a, y,
// -x sin a + z cos a), the row-vector rotation about y of the Direct3D
// platform. A piece facing a direction D is turned by -(theta + 90 degrees),
// theta = atan2(D.z, D.x): its local +z then runs along -D.
#pragma once

#include "city/RoadMeshes.h"

class CD3DSkinnedMesh;

struct TurnXZ
{
    float c;
    float s;
};

const CD3DSkinnedMesh* GetPieceModel(int model);   // level 0 with vertices, or null
IDirect3DDevice9*      RoadMeshDevice();           // the engine's device, or null

TurnXZ      MakeTurn(float degrees);
TurnXZ      MakeTurnRadians(float radians);
D3DXVECTOR3 Turn(const TurnXZ& turn, const D3DXVECTOR3& v);
float       HeadingDegrees(const D3DXVECTOR3& direction);      // atan2(z, x) in degrees
TurnXZ      FacingTurn(const D3DXVECTOR3& direction);
D3DXVECTOR3 GroundUnit(const D3DXVECTOR3& from, const D3DXVECTOR3& to);   // y dropped; zero when equal
D3DXVECTOR3 TurnedRight(const D3DXVECTOR3& v);                           // (x, z) to (z, -x)

// A vertex with the flat normal (0, 1, 0) and tangent (1, 0, 0, 0).
RoadVertex MakeRoadVertex(const D3DXVECTOR3& position, float u, float v);
// Writes one vertex unless the buffer is not locked or already holds its
// reservation (then counted in `refused`); true when written.
bool       PutRoadVertex(int buffer, const RoadVertex& vertex);

// Between the passes: logs the creation line and creates and locks the
// buffer when it has a reservation and there is a device, else logs the
// warning; a failed creation logs "ERROR! " and the failure text and leaves
// the buffer out. After the writing pass: unlocks and reports refused
// vertices.
bool OpenRoadMeshBuffer(int buffer, const char* created, const char* warning, const char* failure);
void CloseRoadMeshBuffer(int buffer, const char* name);
void ReleaseRoadMeshBuffer(int buffer);
