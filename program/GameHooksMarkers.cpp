// The program's answers to what the city markers and the procedural city's
// debug drawing ask of the engine, the editor and the traffic lights. Each
// table is constant-initialised, so it holds before any code runs; tests
// replace a table and put the game's back.
//
// Answers that stand in for an owner not built yet say so: the traffic-light
// controllers are gathered by the traffic lights once they publish their
// builder. The lot under the cursor is the one under the mouse pass's world
// point. The editor's procedural-city window counts as open while it is the tool
// window on top (it names the buildings tool).
#include "city/CityMarkers.h"
#include "city/ProceduralCityDebugDraw.h"
#include "city/TrafficLights.h"

#include "editor/WorldEditor.h"
#include "engine/GameEngine.h"
#include "world/WorldPicking.h"

namespace
{
    bool IsWorldEditor() { return g_WorldEditorActive != 0; }

    // The engine keeps the view position negated.
    void ViewerPosition(D3DXVECTOR3* position) { *position = -g_Engine.m_vViewPosition; }

    // The mouse pass's world point, when it found one.
    bool CursorGroundPoint(float* x, float* z)
    {
        const D3DXVECTOR3& point = g_CursorPick.m_vPoint;
        if (point.x == kPickNoPoint && point.y == kPickNoPoint && point.z == kPickNoPoint)
            return false;
        *x = g_CursorPick.m_vPoint.x;
        *z = g_CursorPick.m_vPoint.z;
        return true;
    }
    bool IsEditorCityWindowOpen() { return g_WorldEditorActive != 0 && editorTool == EDITOR_TOOL_BUILDINGS; }
    bool IsVisualizeCityLotsSet() { return g_EditorSwitches.visualizeCityLots != 0; }
    bool IsVisualizeBuildingFootprintsSet() { return g_EditorSwitches.visualizeBuildingFootprints != 0; }
}

constexpr CityMarkerServices kGameCityMarkerServices = {
    &IsWorldEditor,
    &GenerateTrafficLightControllers,
};
constinit CityMarkerServices g_CityMarkerServices = kGameCityMarkerServices;

constexpr ProceduralCityDebugServices kGameProceduralCityDebugServices = {
    &ViewerPosition,
    &CursorGroundPoint,
    &IsEditorCityWindowOpen,
    &IsVisualizeCityLotsSet,
    &IsVisualizeBuildingFootprintsSet,
};
constinit ProceduralCityDebugServices g_ProceduralCityDebugServices = kGameProceduralCityDebugServices;
