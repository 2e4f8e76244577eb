// physics/NavDebugDraw.cpp
//
// The navigation debug drawing and the builder's part of it.
#include "physics/NavDebugDraw.h"

#include "physics/TileNavMesh.h"

LineVertex g_NavDebugLines[kNavDebugLineCapacity];
int32_t    g_NavDebugLineCount = 0;

void RenderNavMeshDebugLines()
{
}

void TileNavMesh::Render()
{
}

void FlushNavDebugLines()
{
}

void AddNavDebugBox(const float* /*boundsMin*/, const float* /*boundsMax*/, const float* /*colour*/)
{
}

void DrawNavOffMeshLinks(const CNavInputGeometry* /*geometry*/, bool /*drawArcs*/)
{
}
