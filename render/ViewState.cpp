#include "render/ViewState.h"

#include "engine/CallJournal.h"

float g_fFreeLookSpeed = 0.0f;

void SetupViewFrustum(float /*headingDegrees*/)
{
    RecordCall("SetupViewFrustum");
}

void ResetDefaultView()
{
    RecordCall("ResetDefaultView");
}

void UpdateFreeLookCamera()
{
    RecordCall("UpdateFreeLookCamera");
}
