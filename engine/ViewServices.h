// engine/ViewServices.h
//
// What the engine's services (the device's projection, the headset, the
// free camera) read of the player's view and the world, which the
// subsystems above them own: who the camera follows and how, the editor and
// the camera confinement flags. The
// program fills the table with functions that ask the real owners
// (kGameViewServices); a test that wants another answer assigns a table of
// its own to g_ViewServices and puts kGameViewServices back when it ends.
#pragma once

// The camera as the projection sees it.
struct ProjectionView
{
    bool  followsEntity;   // the player controls an entity
    bool  firstPerson;
    bool  cinematic;
    float vehiclePitch;    // radians
    bool  zoomed;
    float firingZoom;      // degrees taken off the field of view while the soldier fires
};

struct ViewServices
{
    void  (*m_pfnGetProjectionView)(ProjectionView* view);
    void  (*m_pfnSetFirstPersonCamera)();      // the headset looks through the eyes
    bool  (*m_pfnIsEditorActive)();
    int   (*m_pfnConfinedCameraFlag)();        // 1: the free camera stays in its sphere
    int   (*m_pfnScenarioCameraFlag)();        // 1: the free camera stays over the scenario
};

extern ViewServices       g_ViewServices;
extern const ViewServices kGameViewServices;
