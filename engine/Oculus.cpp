#include "engine/Oculus.h"

#include "engine/CallJournal.h"

const ovrHmdDesc*  g_pOculusHmd = nullptr;
IDirect3DTexture9* g_pOculusEyeTexture = nullptr;
OculusEyeViewport  g_OculusEyeViewports[kNumOculusEyes] = {};
float              g_OculusIPD = 0.0f;
float              g_HeadOrientation[3] = {};

void InitializeOculus(CGameEngine& /*engine*/)
{
    RecordCall("InitializeOculus");
}

void DetectOculusHeadset()
{
}

void ConfigureOculusRendering()
{
    RecordCall("ConfigureOculusRendering");
}

void ShutdownOculus()
{
    RecordCall("ShutdownOculus");
}

bool IsVRActive()
{
    return false;
}

void GetViewportSize(int32_t* pWidth, int32_t* pHeight)
{
    if (pWidth)
        *pWidth = 0;
    if (pHeight)
        *pHeight = 0;
}

const char* GetOculusDisplayName()
{
    return nullptr;
}

void UpdateOculusStatus()
{
    RecordCall("UpdateOculusStatus");
}

void ReadOculusTracking()
{
}

bool SetOculusEyeMatrices(int /*eye*/, D3DXMATRIX* /*pViewOut*/, D3DXMATRIX* /*pProjectionOut*/,
                          D3DXMATRIX /*view*/, D3DXMATRIX /*projection*/)
{
    RecordCall("SetOculusEyeMatrices");
    return false;
}

void ComputeOculusEyePose(int /*eye*/, D3DXMATRIX* /*pView*/)
{
}

void RenderFrameOculus()
{
    RecordCall("RenderFrameOculus");
}

void SetDefaultOculusWarpParams(int /*eye*/)
{
}

bool SetOculusWarpParams(int /*eye*/)
{
    return false;
}

bool ResetOculusOrientation()
{
    return false;
}

const char* GetOculusHmdDisplayName()
{
    return nullptr;
}

void GetOculusHmdResolution(int32_t* pWidth, int32_t* pHeight)
{
    if (pWidth)
        *pWidth = 0;
    if (pHeight)
        *pHeight = 0;
}

bool IsOculusHmdOpen()
{
    return false;
}

void ShutdownOculusHmd()
{
}

void ReleaseOculusEyeTexture()
{
}
