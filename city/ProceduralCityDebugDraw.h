// city/ProceduralCityDebugDraw.h
//
// The debug drawing of the procedural city: coloured lines over the scene,
// in this order, each group under its console variable (all 0 by default):
//   gv_debug_dynamic_traffic >= 1            the traffic population rings
//                                            about the viewer (the vehicle
//                                            and civilian distances, and 0.925
//                                            and 0.9 of them)
//   gv_debug_traffic_light_controllers >= 1  every controller's junction, its
//                                            lights' lines to their lamps and
//                                            their stop zones, in the lights'
//                                            colours
//   gv_debug_human_and_vehicle_nodes         1 or 3: node crosses; 2 or more:
//                                            the nodes' links (pedestrian
//                                            nodes first, then vehicle nodes,
//                                            their links in the lane side's
//                                            colour)
//   gv_debug_procedural_city                 1 or 2: lot outlines; 2: outline
//                                            points and the lot under the
//                                            cursor (bounds, cross streets);
//                                            3: sub-lots; 4: lot triangles;
//                                            5: building footprints
// The land outside the roads (LargestLotIndex) is never drawn. In the world
// editor's city window two check boxes also switch groups: "Visualize City
// Lots" the lot outlines and sub-lots, "Visualize Building Footprints" the
// buildings (there, and only there, the check box alone decides).
//
// The lines gather in the shared line array (city/CityDebugLines.h) under
// this drawing's own count, which starts at 0; the list is drawn and emptied
// after every group and every lot, and inside the long loops whenever it holds
// kCityDebugFlushVertices, so a large city never overflows it. A link or an
// intersection index that points outside its table is not drawn.
//
// What the drawing reads of its neighbours (the viewer, the cursor's ground
// point, the editor's window and check boxes) goes through
// g_ProceduralCityDebugServices, which the program fills in
// (program/GameHooksMarkers.cpp); tests replace it and put
// kGameProceduralCityDebugServices back.
//
// Threads: main thread, inside the frame's render (the world overlay pass and
// the editor's scene), while a scene is open.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int32_t kCityDebugFlushVertices   = 20000;
const float   kCityDebugGroundHeight    = 1523.5f;
const float   kCityDebugCursorHeight    = 1522.5f;
const int     kCityDebugCircleChords    = 90;      // one every 4 degrees
const float   kCityDebugVehicleRimShare = 0.925f;
const float   kCityDebugCivilianRimShare = 0.9f;
const float   kCityDebugStreetHalfWidth = 30.0f;   // the cross-street strip's edges

struct ProceduralCityDebugServices
{
    // The viewer's position in the world (the centre of the traffic rings).
    void (*m_pfnGetViewerPosition)(D3DXVECTOR3* position);
    // The ground point under the cursor (x, z); false when there is none.
    bool (*m_pfnGetCursorGroundPoint)(float* x, float* z);
    // The world editor is active and its procedural-city window is open.
    bool (*m_pfnIsEditorCityWindowOpen)();
    // The city window's check boxes.
    bool (*m_pfnIsVisualizeCityLotsSet)();
    bool (*m_pfnIsVisualizeBuildingFootprintsSet)();
};
extern ProceduralCityDebugServices       g_ProceduralCityDebugServices;
extern const ProceduralCityDebugServices kGameProceduralCityDebugServices;   // what the program fills in

// The drawing's vertex count on the shared line array; 0 between calls.
extern int32_t g_CityDebugLineCount;

void DrawProceduralCityDebug();

// A colour from four components (0..1): each clamped, then the integer part
// of c x 255 + 0.5; packed as ARGB.
D3DCOLOR CityDebugColour(float red, float green, float blue, float alpha);
