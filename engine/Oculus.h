// engine/Oculus.h
//
// Headset support. Two console variables choose the path:
//   gv_use_oculus_vr_dk2 >= 1  the second-generation headset on its SDK: head
//                              tracking, per-eye poses, the SDK's lens
//                              distortion onto one shared eye texture, and
//                              presentation through the SDK;
//   gv_use_oculus_vr >= 1      the first-generation headset through its
//                              wrapper library: orientation in degrees, eye
//                              matrices and lens parameters for the game's own
//                              distortion shader; without a headset a dummy
//                              device of 1280 x 800 stands in.
// With both at 0 nothing here does anything.
//
// InitializeOculus runs once at start-up, before the window and the device
// exist, so that the adapter choice and the resolution it forces come before
// device creation. ConfigureOculusRendering runs after every device creation
// and reset; the eye texture is in the default pool and goes in the reset's
// release phase. UpdateOculusStatus runs each frame; the render step asks
// SetOculusEyeMatrices for eye 0 then eye 1 and submits through
// RenderFrameOculus. ShutdownOculus runs once from the program's exit path.
//
// IsVRActive and GetViewportSize are the two queries the rest of the game uses
// everywhere (projection, HDR frame, GUI layouts).
//
// Both paths run over the headset layer (platform/headset): without a headset
// nothing is found, and a test may install the fake headset so that the
// per-eye code runs. RenderFrameOculus says whether the headset really took
// the frame; when it did not, the render step presents through the device.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

#include "platform/headset/Headset.h"

class CEngineCore;

const int   kNumOculusEyes = 2;
const float kOculusFieldOfView = 100.0f;   // copied into gv_fov when a headset starts

// One eye's part of the eye texture, in pixels.
struct OculusEyeViewport
{
    int32_t x, y, width, height;
};

// Start-up, configuration and shutdown.
void        InitializeOculus(CEngineCore& engine);
void        DetectOculusHeadset();
void        ConfigureOculusRendering();
void        ShutdownOculus();

// Queries.
bool        IsVRActive();
void        GetViewportSize(int32_t* pWidth, int32_t* pHeight);   // only while IsVRActive holds
const char* GetOculusDisplayName();                               // nullptr when none

// Per frame and per eye.
void        UpdateOculusStatus();
void        ReadOculusTracking();
bool        SetOculusEyeMatrices(int eye, D3DXMATRIX* pViewOut, D3DXMATRIX* pProjectionOut,
                                 D3DXMATRIX view, D3DXMATRIX projection);
void        ComputeOculusEyePose(int eye, D3DXMATRIX* pView);
bool        RenderFrameOculus();   // true when the headset took the frame

// Lens distortion parameters on the HDR final-pass effect.
void        SetDefaultOculusWarpParams(int eye);
bool        SetOculusWarpParams(int eye);

bool        ResetOculusOrientation();   // console command oculus_reset
// The first-generation path's status report (console command oculus_status):
// one text a line, handed to the printer with the context; verbose adds the
// head's angles.
void        OutputOculusStatus(bool verbose, void (*printer)(void* context, const char* text), void* context);

// Second-generation helpers that nothing calls.
const char* GetOculusHmdDisplayName();
void        GetOculusHmdResolution(int32_t* pWidth, int32_t* pHeight);   // 1920 x 1080 when none
bool        IsOculusHmdOpen();
void        ShutdownOculusHmd();
void        ReleaseOculusEyeTexture();

// The first-generation path's description of its headset.
struct OculusRenderDesc
{
    char    displayName[128];
    char    manufacturer[128];
    char    productName[256];
    int32_t resolutionWidth, resolutionHeight;
    int32_t spare[2];
};

// Whether the first-generation path's headset answers.
bool IsFirstGenerationHeadsetActive();

// Head angles in degrees (yaw about y, pitch about x, roll about z, applied
// in that order) from an orientation quaternion; at the poles roll is 0.
void QuaternionToYawPitchRoll(const float quaternion[4], float* yaw, float* pitch, float* roll);

// The two eyes' parts of a panel of the given size.
void ComputeOculusEyeViewports(int32_t width, int32_t height, OculusEyeViewport viewports[kNumOculusEyes]);

extern const hmd::HeadsetDescription* g_pOculusHmd;                   // empty when none was created
extern IDirect3DTexture9* g_pOculusEyeTexture;                        // both eyes side by side
extern OculusEyeViewport  g_OculusEyeViewports[kNumOculusEyes];
extern float              g_OculusIPD;                                // millimetres
extern float              g_HeadOrientation[3];                       // yaw, pitch, roll, degrees
extern OculusRenderDesc   g_OculusRenderDesc;
