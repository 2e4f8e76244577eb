/*
 * Holds the process-wide headset backend, which is either a built-in one that reports no headset
 * by failing every call or a backend a test installed, and implements the test headset whose
 * answers come from its public fields. The game reaches the backend through Backend(). The fake
 * must be opened before its other calls succeed, and each set-up call can be made to fail through
 * its flag.
 */
#include "platform/headset/Headset.h"

#include <cstdio>
#include <cstring>

namespace
{
    class CNoHeadset : public hmd::CHeadsetBackend
    {
    public:
        const char* VersionText() override { return "no headset support"; }
        bool        Open(hmd::HeadsetDescription*) override { return false; }
        void        Close() override {}
        bool        IsOpen() override { return false; }
        bool        RecommendedEyeSize(int, int32_t*, int32_t*) override { return false; }
        bool        ConfigureRendering(int32_t, int32_t) override { return false; }
        bool        AttachToWindow(const void*) override { return false; }
        bool        ReadPose(hmd::HeadsetPose*) override { return false; }
        bool        SubmitFrame() override { return false; }
    };

    CNoHeadset              s_NoHeadset;
    // Holds the pointer without owning it, so an installed backend must outlive its installation.
    hmd::CHeadsetBackend*   s_Backend = &s_NoHeadset;
}

hmd::CHeadsetBackend* hmd::Backend()
{
    return s_Backend;
}

void hmd::SetBackend(CHeadsetBackend* backend)
{
    s_Backend = backend ? backend : &s_NoHeadset;
}

// Value-initialising both structs zeroes every field not set below; a w of 1 makes the pose's
// orientation the identity rotation.
hmd::CFakeHeadset::CFakeHeadset() : m_Description(), m_Pose()
{
    snprintf(m_Description.productName, sizeof(m_Description.productName), "%s", "Fake Headset");
    snprintf(m_Description.manufacturer, sizeof(m_Description.manufacturer), "%s", "Test Bench");
    snprintf(m_Description.displayDeviceName, sizeof(m_Description.displayDeviceName), "%s", "FAKE-HMD #1");
    m_Description.firmwareMajor = 1;
    m_Description.resolutionWidth = 1920;
    m_Description.resolutionHeight = 1080;
    m_Description.ipdMetres = 0.064f;
    m_Pose.orientation[3] = 1.0f;
}

bool hmd::CFakeHeadset::Open(HeadsetDescription* description)
{
    // Opening always succeeds and may be repeated; a null description only skips the copy.
    m_Open = true;
    if (description)
        *description = m_Description;
    return true;
}

bool hmd::CFakeHeadset::RecommendedEyeSize(int eye, int32_t* width, int32_t* height)
{
    // Eye must be 0 or 1, the rows of m_RecommendedEye.
    if (!m_Open || !m_GivesRecommendedSizes || eye < 0 || eye > 1 || !width || !height)
        return false;
    *width = m_RecommendedEye[eye][0];
    *height = m_RecommendedEye[eye][1];
    return true;
}

bool hmd::CFakeHeadset::ConfigureRendering(int32_t width, int32_t height)
{
    if (!m_Open || !m_RenderingWorks)
        return false;
    m_ConfiguredSize[0] = width;
    m_ConfiguredSize[1] = height;
    return true;
}

bool hmd::CFakeHeadset::AttachToWindow(const void* window)
{
    if (!m_Open || !m_AttachWorks)
        return false;
    m_AttachedWindow = window;
    return true;
}

bool hmd::CFakeHeadset::ReadPose(HeadsetPose* pose)
{
    if (!m_Open || !pose)
        return false;
    *pose = m_Pose;
    return true;
}

bool hmd::CFakeHeadset::SubmitFrame()
{
    if (!m_Open)
        return false;
    // Counts only frames taken while open, so a test can check how many the game handed over.
    ++m_SubmittedFrames;
    return true;
}
