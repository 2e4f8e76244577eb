/*
 * Drives two headset paths through the same hmd::Backend(). The first-generation path
 * (gv_use_oculus_vr) fills g_OculusRenderDesc and falls back to a 1280x800 dummy device. The
 * second-generation path (gv_use_oculus_vr_dk2) opens into s_Hmd and is live while g_pOculusHmd
 * points at it. The expected order is InitializeOculus at start-up and ConfigureOculusRendering
 * once the Direct3D device exists. After that, UpdateOculusStatus runs each frame to refresh
 * g_HeadOrientation, SetOculusEyeMatrices runs per eye and RenderFrameOculus submits the frame;
 * ShutdownOculus closes both paths. The globals defined here are the state that callers and the
 * rest of the engine share.
 */
#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GUIServices.h"
#include "engine/Oculus.h"
#include "engine/ViewServices.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const hmd::HeadsetDescription* g_pOculusHmd = nullptr;
IDirect3DTexture9* g_pOculusEyeTexture = nullptr;
OculusEyeViewport  g_OculusEyeViewports[kNumOculusEyes] = {};
float              g_OculusIPD = 0.0f;
float              g_HeadOrientation[3] = {};
OculusRenderDesc   g_OculusRenderDesc = {};

namespace
{
    // 180 / pi, used to turn the radians from asin and atan2 into degrees.
    const float  kRadiansToDegrees = 57.29578f;
    const float  kEyeNearPlane = 0.55f;
    const float  kEyeFarPlane = 60000.0f;
    const float  kMenuNearPlane = 0.065f;
    const float  kMenuFarPlane = 3800.0f;
    // Scales the headset's reported position into world units before it offsets an eye.
    const float  kPoseScale = 8.0f;
    // The status line is printed at most once per this much timer time.
    const double kStatusIntervalMs = 250.0;
    const int    kDummyWidth = 1280;
    const int    kDummyHeight = 800;

    // g_pOculusHmd points here only after a successful second-generation Open. The storage
    // outlives every reader.
    hmd::HeadsetDescription s_Hmd;            // the second-generation headset, once open
    bool                    s_FirstGenerationOpen = false;
    double                  s_LastStatusTime = 0.0;

    CConsole& Console() { return g_Console; }

    // Both the console variable and an open second-generation headset are required; either one
    // alone is not enough.
    bool SecondGenerationOn() { return gv_use_oculus_vr_dk2 >= 1.0f && g_pOculusHmd; }

    // Switches the game to full-screen at the headset's resolution with the fixed headset field of
    // view, then selects the first-person camera.
    void StartHeadsetInGame(int width, int height)
    {
        g_pEngineCore->m_GameSettings.m_ResolutionWidth = width;
        g_pEngineCore->m_GameSettings.m_ResolutionHeight = height;
        g_pEngineCore->m_GameSettings.m_Windowed = 0;
        gv_fov = kOculusFieldOfView;
        g_pEngineCore->m_Windowed = false;
        g_bWindowed = 0;
        g_ViewServices.m_pfnSetFirstPersonCamera();
    }

    void FillDummyDescription()
    {
        g_OculusRenderDesc = OculusRenderDesc{};
        snprintf(g_OculusRenderDesc.manufacturer, sizeof(g_OculusRenderDesc.manufacturer), "%s", "No manufacturer");
        snprintf(g_OculusRenderDesc.displayName, sizeof(g_OculusRenderDesc.displayName), "%s", "Dummy Device");
        snprintf(g_OculusRenderDesc.productName, sizeof(g_OculusRenderDesc.productName), "%s", "Dummy Device");
        g_OculusRenderDesc.resolutionWidth = kDummyWidth;
        g_OculusRenderDesc.resolutionHeight = kDummyHeight;
    }

    void StartFirstGeneration()
    {
        Console().Printf("Initializing Oculus VR...");
        hmd::HeadsetDescription description;
        // The open result is kept in s_FirstGenerationOpen, which IsFirstGenerationHeadsetActive,
        // shutdown and status all test later.
        s_FirstGenerationOpen = hmd::Backend()->Open(&description);
        if (!s_FirstGenerationOpen)
        {
            Console().Printf("    WARNING! NO Oculus Rift VR Headset found - Emulating functionality with Dummy Device!");
            FillDummyDescription();
            // The dummy path sets only the resolution and field of view. It does not force
            // full-screen or the first-person camera as the real-headset path does.
            g_pEngineCore->m_GameSettings.m_ResolutionWidth = kDummyWidth;
            g_pEngineCore->m_GameSettings.m_ResolutionHeight = kDummyHeight;
            gv_fov = kOculusFieldOfView;
            return;
        }
        Console().Printf("    Oculus Rift VR Headset FOUND and INITIALIZED!");
        g_OculusRenderDesc = OculusRenderDesc{};
        snprintf(g_OculusRenderDesc.manufacturer, sizeof(g_OculusRenderDesc.manufacturer), "%s", description.manufacturer);
        snprintf(g_OculusRenderDesc.productName, sizeof(g_OculusRenderDesc.productName), "%s", description.productName);
        snprintf(g_OculusRenderDesc.displayName, sizeof(g_OculusRenderDesc.displayName), "%s",
                 description.displayDeviceName);
        g_OculusRenderDesc.resolutionWidth = description.resolutionWidth;
        g_OculusRenderDesc.resolutionHeight = description.resolutionHeight;
        const OculusRenderDesc& d = g_OculusRenderDesc;
        Console().Printf("    Oculus Rift VR Headset Manufacturer: %s", d.manufacturer);
        Console().Printf("    Oculus Rift VR Headset Product Name: %s", d.productName);
        Console().Printf("    Oculus Rift VR Headset Display Name: %s", d.displayName);
        // Each eye gets half the panel width and the full height, for example 1280x800 giving
        // 640x800 per eye.
        Console().Printf("    Oculus Rift VR Headset Display Resolution: %dx%d ( each eye = %dx%d )", d.resolutionWidth,
                         d.resolutionHeight, d.resolutionWidth / 2, d.resolutionHeight);
        StartHeadsetInGame(d.resolutionWidth, d.resolutionHeight);
    }

    // The sizes are only reported: the eye texture is the whole panel.
    void LogRecommendedEyeSizes(hmd::CHeadsetBackend* headset)
    {
        // The render target size is reported as the two widths added together and the taller of
        // the two heights.
        int32_t left[2] = {}, right[2] = {};
        if (!headset->RecommendedEyeSize(0, &left[0], &left[1]) || !headset->RecommendedEyeSize(1, &right[0], &right[1]))
        {
            Console().Printf("Oculus - the headset recommends no texture sizes");
            return;
        }
        Console().Printf("Oculus Recommended texture sizes (%d %d), (%d, %d) Total Render Target = (%d %d)", left[0],
                         left[1], right[0], right[1], left[0] + right[0], left[1] > right[1] ? left[1] : right[1]);
    }

    bool CreateEyeTexture(IDirect3DDevice9* device, int width, int height)
    {
        // Any earlier eye texture is released first, so calling ConfigureOculusRendering again
        // replaces the texture instead of overwriting the global's only reference to it.
        ReleaseOculusEyeTexture();
        return SUCCEEDED(device->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1,
                                               D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                               &g_pOculusEyeTexture, nullptr));
    }
}

// q is ordered x, y, z, w. For the identity (0,0,0,1), sinPitch is 0 and all three angles are 0.
void QuaternionToYawPitchRoll(const float q[4], float* yaw, float* pitch, float* roll)
{
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    double sinPitch = 2.0 * (w * x - y * z);
    // Near plus or minus 1, asin and the two atan2 forms lose precision, so this branch fixes
    // pitch at plus or minus 90 and folds all rotation into yaw. Example: q = (0.7071, 0, 0,
    // 0.7071) gives sinPitch = 1.0, so pitch is 90, yaw is 2*atan2(0, 0.7071) = 0 and roll is 0.
    if (sinPitch >= 0.999999 || sinPitch <= -0.999999)
    {
        // Looking straight up or down: yaw and roll share one axis.
        *pitch = static_cast<float>((sinPitch > 0 ? M_PI_2 : -M_PI_2) * kRadiansToDegrees);
        *yaw = static_cast<float>(2.0 * std::atan2(y, w) * kRadiansToDegrees);
        *roll = 0.0f;
        return;
    }
    *pitch = static_cast<float>(std::asin(sinPitch) * kRadiansToDegrees);
    *yaw = static_cast<float>(std::atan2(2.0 * (w * y + x * z), 1.0 - 2.0 * (x * x + y * y)) * kRadiansToDegrees);
    *roll = static_cast<float>(std::atan2(2.0 * (w * z + x * y), 1.0 - 2.0 * (x * x + z * z)) * kRadiansToDegrees);
}

// Splits the panel side by side. For width 1920 the eyes get x 0 and x 960, each 960 wide. For an
// odd width such as 1281 they get x 0 and x 641, each 640 wide, leaving column 640 unused.
void ComputeOculusEyeViewports(int32_t width, int32_t height, OculusEyeViewport viewports[kNumOculusEyes])
{
    viewports[0] = OculusEyeViewport{ 0, 0, width / 2, height };
    viewports[1] = OculusEyeViewport{ (width + 1) / 2, 0, width / 2, height };
}

bool IsFirstGenerationHeadsetActive()
{
    return s_FirstGenerationOpen && hmd::Backend()->IsOpen();
}

// The second-generation path is detected before the first-generation path starts, and both run
// when both variables are at least 1.
void InitializeOculus(CEngineCore& /*engine*/)
{
    if (gv_use_oculus_vr_dk2 >= 1.0f)
        DetectOculusHeadset();
    if (gv_use_oculus_vr >= 1.0f)
        StartFirstGeneration();
}

void DetectOculusHeadset()
{
    hmd::CHeadsetBackend* backend = hmd::Backend();
    Console().Printf("Initializing Oculus SDK (%s)...", backend->VersionText());
    if (!backend->Open(&s_Hmd))
    {
        g_pOculusHmd = nullptr;
        Console().Printf("Error! No Oculus VR HMD Detected!");
        return;
    }
    g_pOculusHmd = &s_Hmd;
    Console().Printf("Oculus VR HMD Detected (%d)!", 1);
    Console().Printf("Product: %s", s_Hmd.productName);
    Console().Printf("Manufacturer: %s", s_Hmd.manufacturer);
    Console().Printf("Firmware: %d.%d", s_Hmd.firmwareMajor, s_Hmd.firmwareMinor);
    Console().Printf("Resolution: %d x %d", s_Hmd.resolutionWidth, s_Hmd.resolutionHeight);
    Console().Printf("Window Position: %d %d", s_Hmd.windowX, s_Hmd.windowY);
    if (s_Hmd.extendDesktop)
        Console().Printf("Oculus is running in 'Extend Desktop Mode' (%s)", s_Hmd.displayDeviceName);
    else
        Console().Printf("Oculus is running in 'Direct Display Mode'");
    if (gv_oculus_force_direct_display_mode >= 1.0f)
        Console().Printf("Forcing Oculus Direct Display Mode 'gv_oculus_force_direct_display_mode' set to 1.0!");
    gv_fov = kOculusFieldOfView;
    g_pEngineCore->m_Windowed = false;
    g_bWindowed = 0;
    g_ViewServices.m_pfnSetFirstPersonCamera();
    Console().Printf("Oculus Profile Name: %s", "None");
    // The headset reports the eye distance in metres. It is kept in millimetres, so 0.064 becomes
    // 64.
    g_OculusIPD = s_Hmd.ipdMetres * 1000.0f;
    Console().Printf("Oculus IPD: %3.2fmm", g_OculusIPD);
}

void ConfigureOculusRendering()
{
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    // Needs an open second-generation headset, its variable switched on and a device. Otherwise
    // nothing is configured.
    if (!g_pOculusHmd || gv_use_oculus_vr_dk2 < 1.0f || !device)
        return;
    hmd::CHeadsetBackend* headset = hmd::Backend();
    int width = g_pOculusHmd->resolutionWidth;
    int height = g_pOculusHmd->resolutionHeight;
    Console().Printf("Initializing Oculus VR 0.4.1 Direct3D Render settings...");
    LogRecommendedEyeSizes(headset);
    // The viewports are set before any step that can fail, so they hold the panel halves even when
    // a later step returns early.
    ComputeOculusEyeViewports(width, height, g_OculusEyeViewports);
    if (gv_oculus_do_custom_distortion <= 0.0f)
    {
        Console().Printf("Oculus - SDK-Distortion is ENABLED!");
        if (!headset->ConfigureRendering(width, height))
        {
            Console().Printf("ERROR! ovrHmd_ConfigureRendering() - Oculus VR Init FAILED!");
            return;
        }
        Console().Printf("ovrHmd_ConfigureRendering() - Initialized OculusVR Direct3D render settings successfully!");
        if (!CreateEyeTexture(device, width, height))
        {
            Console().Printf("ERROR! CreateTexture() - Oculus VR Init FAILED!");
            return;
        }
        Console().Printf("CreateTexture() for Oculus Rift VR sucessfully (%d, %d)!", width, height);
    }
    else
    {
        // The game's own distortion has no meshes: nothing is set up for it.
        Console().Printf("Oculus - Client-Distortion is ENABLED!");
        Console().Printf("Oculus - no distortion meshes: the client distortion is not configured");
    }
    // Also runs on the client-distortion branch. A failure on the SDK branch returns before this
    // point, so the window is never attached after a failed texture.
    if (!headset->AttachToWindow(g_pEngineCore->m_hWnd))
    {
        Console().Printf("ERROR! ovrHmd_AttachToWindow() - Oculus VR Init FAILED!");
        return;
    }
    Console().Printf("ovrHmd_AttachToWindow() - Attached OculusVR to window successfully!");
    Console().Printf("Oculus Init FINISHED!");
}

void ShutdownOculus()
{
    // The second-generation path is closed first, which also releases the eye texture, and then
    // the first-generation path is closed.
    if (gv_use_oculus_vr_dk2 >= 1.0f)
        ShutdownOculusHmd();
    if (gv_use_oculus_vr >= 1.0f)
    {
        Console().Printf("Shutting Down Oculus VR...");
        if (s_FirstGenerationOpen)
            hmd::Backend()->Close();
        s_FirstGenerationOpen = false;
    }
}

bool IsVRActive()
{
    return SecondGenerationOn() || (gv_use_oculus_vr >= 1.0f && IsFirstGenerationHeadsetActive());
}

void GetViewportSize(int32_t* pWidth, int32_t* pHeight)
{
    // Prefers the second-generation headset's panel. Otherwise it uses g_OculusRenderDesc, which
    // is the dummy 1280x800, the real first-generation panel, or zeros if neither path ran.
    int32_t width = g_pOculusHmd ? g_pOculusHmd->resolutionWidth : g_OculusRenderDesc.resolutionWidth;
    int32_t height = g_pOculusHmd ? g_pOculusHmd->resolutionHeight : g_OculusRenderDesc.resolutionHeight;
    if (pWidth)
        *pWidth = width;
    if (pHeight)
        *pHeight = height;
}

const char* GetOculusDisplayName()
{
    if (g_pOculusHmd)
        return g_pOculusHmd->displayDeviceName;
    // Null when neither headset path is open. The dummy device's name is never returned.
    return IsFirstGenerationHeadsetActive() ? g_OculusRenderDesc.displayName : nullptr;
}

void UpdateOculusStatus()
{
    if (gv_use_oculus_vr_dk2 >= 1.0f)
        ReadOculusTracking();
    // Second-generation tracking is read above even when first-generation handling stops here.
    if (gv_use_oculus_vr < 1.0f)
        return;
    hmd::HeadsetPose pose;
    bool active = IsFirstGenerationHeadsetActive() && hmd::Backend()->ReadPose(&pose);
    // The orientation is updated only on a successful pose read, so a lost read leaves the last
    // angles in place.
    if (active)
        QuaternionToYawPitchRoll(pose.orientation, &g_HeadOrientation[0], &g_HeadOrientation[1], &g_HeadOrientation[2]);
    double now = GetTimerTime();
    // The status line prints only at gv_use_oculus_vr of 2 or more, and only when more than
    // kStatusIntervalMs has passed since the last print. The timestamp advances even when the line
    // reports no headset.
    if (gv_use_oculus_vr < 2.0f || now - s_LastStatusTime <= kStatusIntervalMs)
        return;
    s_LastStatusTime = now;
    if (!active)
    {
        Console().Printf("No Oculus VR Headset Detected!");
        return;
    }
    // Printed after each angle by the %c fields. The three acceleration fields are always printed
    // as zero.
    const char degree = static_cast<char>(0xB0);
    Console().Printf("Oculus VR Headset - Rot[X/Yaw:%0.2f%c, Y/Pitch:%0.2f%c, Z/Roll:%0.2f%c] Accel[X:%0.2fGs, Y:%0.2fGs, "
                     "Z:%0.2fGs]", g_HeadOrientation[0], degree, g_HeadOrientation[1], degree, g_HeadOrientation[2],
                     degree, 0.0, 0.0, 0.0);
}

void ReadOculusTracking()
{
    hmd::HeadsetPose pose;
    if (!g_pOculusHmd || !hmd::Backend()->ReadPose(&pose))
        return;
    QuaternionToYawPitchRoll(pose.orientation, &g_HeadOrientation[0], &g_HeadOrientation[1], &g_HeadOrientation[2]);
}

bool SetOculusEyeMatrices(int eye, D3DXMATRIX* pViewOut, D3DXMATRIX* pProjectionOut, D3DXMATRIX view,
                          D3DXMATRIX projection)
{
    if (!IsVRActive() || !pViewOut || !pProjectionOut)
        return false;
    if (gv_use_oculus_vr >= 1.0f)
    {
        // The wrapper's eye matrices: the view moved by half the eye distance,
        // the projection of one eye's half of the panel.
        bool menu = g_GUIServices.m_pfnIsMenuScreen();
        float nearPlane = menu ? kMenuNearPlane : kEyeNearPlane;
        float farPlane = menu ? kMenuFarPlane : kEyeFarPlane;
        // The eye distance is in millimetres, so 64 becomes 0.032 units. Eye 0 is shifted by
        // +0.032 and eye 1 by -0.032.
        float halfIpd = (eye == 0 ? 0.5f : -0.5f) * g_OculusIPD * 0.001f;
        D3DXMATRIX shift;
        D3DXMatrixTranslation(&shift, halfIpd, 0.0f, 0.0f);
        *pViewOut = view * shift;
        int32_t width = 0, height = 0;
        GetViewportSize(&width, &height);
        // One eye sees half the panel, so 1920x1080 gives an aspect of 960/1080, about 0.889. A
        // zero height falls back to 1.
        float aspect = height > 0 ? (width * 0.5f) / height : 1.0f;
        D3DXMatrixPerspectiveFovLH(pProjectionOut, kOculusFieldOfView * 3.14159265f / 180.0f, aspect, nearPlane, farPlane);
        return true;
    }
    *pViewOut = view;
    *pProjectionOut = projection;
    if (gv_use_oculus_vr_dk2 >= 1.0f)
        ComputeOculusEyePose(eye, pViewOut);
    return false;
}

void ComputeOculusEyePose(int eye, D3DXMATRIX* pView)
{
    if (!pView || !g_pOculusHmd || gv_use_oculus_vr_dk2 < 1.0f)
        return;
    D3DXVECTOR3 offset(0.0f, 0.0f, 0.0f);
    hmd::HeadsetPose pose = {};
    if (!g_GUIServices.m_pfnIsMenuScreen() && hmd::Backend()->ReadPose(&pose))
    {
        // The eye-distance term is signed per eye the same way as the first-generation shift. The
        // pose position is scaled by kPoseScale, with its x and y negated.
        float s = g_OculusIPD * gv_oculus_ipd_world_scale * (eye == 0 ? 1.0f : -1.0f);
        D3DXVECTOR3 eyeOffset(s - pose.position[0] * kPoseScale, -pose.position[1] * kPoseScale,
                              pose.position[2] * kPoseScale);
        D3DXMATRIX rotation = *pView;
        // Clearing the translation row leaves only the view's rotation. Its transpose undoes that
        // rotation when the rotation is orthonormal, turning the view-space offset into world
        // space.
        rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
        D3DXMATRIX inverse;
        D3DXMatrixTranspose(&inverse, &rotation);
        D3DXVECTOR4 moved;
        D3DXVec3Transform(&moved, &eyeOffset, &inverse);
        // Guards the perspective divide against a zero w. With an affine view matrix, w is 1.
        float w = moved.w != 0.0f ? moved.w : 1.0f;
        offset = D3DXVECTOR3(moved.x / w, moved.y / w, moved.z / w);
    }
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, offset.x, offset.y, offset.z);
    *pView = translation * *pView;
}

bool RenderFrameOculus()
{
    if (!g_pOculusHmd || gv_use_oculus_vr_dk2 < 1.0f || !g_pEngineCore->m_D3D.m_pDevice)
        return false;
    // Needs the same three conditions as ConfigureOculusRendering; otherwise it returns false
    // without touching the backend.
    return hmd::Backend()->SubmitFrame();
}

// The lens parameters go on the HDR final effect once it exists.
void SetDefaultOculusWarpParams(int /*eye*/)
{
}

bool SetOculusWarpParams(int /*eye*/)
{
    return false;
}

bool ResetOculusOrientation()
{
    return gv_use_oculus_vr >= 1.0f && IsFirstGenerationHeadsetActive();
}

// The caller's printer receives each finished line together with context. Five lines are always
// sent, and the orientation line is added only when verbose is set and a first-generation headset
// is active.
void OutputOculusStatus(bool verbose, void (*printer)(void* context, const char* text), void* context)
{
    if (!printer)
        return;
    // Holds one formatted line at a time; each snprintf overwrites it before the next printer
    // call.
    char line[1024];   // longer than the description whole, so no field is cut
    const OculusRenderDesc& d = g_OculusRenderDesc;
    bool active = IsFirstGenerationHeadsetActive();
    snprintf(line, sizeof(line), "Oculus VR Status: %s", active ? "headset active" : "no headset, emulating the dummy device");
    printer(context, line);
    snprintf(line, sizeof(line), "    Product: %s", d.productName);
    printer(context, line);
    snprintf(line, sizeof(line), "    Manufacturer: %s", d.manufacturer);
    printer(context, line);
    snprintf(line, sizeof(line), "    Display: %s", d.displayName);
    printer(context, line);
    snprintf(line, sizeof(line), "    Resolution: %dx%d ( each eye = %dx%d )", d.resolutionWidth, d.resolutionHeight,
             d.resolutionWidth / 2, d.resolutionHeight);
    printer(context, line);
    if (!verbose || !active)
        return;
    snprintf(line, sizeof(line), "    Orientation: yaw %0.2f, pitch %0.2f, roll %0.2f", g_HeadOrientation[0],
             g_HeadOrientation[1], g_HeadOrientation[2]);
    printer(context, line);
}

const char* GetOculusHmdDisplayName()
{
    return g_pOculusHmd ? g_pOculusHmd->displayDeviceName : nullptr;
}

// Falls back to 1920x1080 without a second-generation headset, unlike GetViewportSize, which falls
// back to g_OculusRenderDesc.
void GetOculusHmdResolution(int32_t* pWidth, int32_t* pHeight)
{
    if (pWidth)
        *pWidth = g_pOculusHmd ? g_pOculusHmd->resolutionWidth : 1920;
    if (pHeight)
        *pHeight = g_pOculusHmd ? g_pOculusHmd->resolutionHeight : 1080;
}

bool IsOculusHmdOpen()
{
    return g_pOculusHmd != nullptr;
}

void ShutdownOculusHmd()
{
    // The eye texture is released before the backend is closed. g_pOculusHmd is cleared either
    // way, which ends SecondGenerationOn and every second-generation path.
    ReleaseOculusEyeTexture();
    if (g_pOculusHmd)
        hmd::Backend()->Close();
    g_pOculusHmd = nullptr;
}

void ReleaseOculusEyeTexture()
{
    ReleaseDeviceObject(g_pOculusEyeTexture);
}
