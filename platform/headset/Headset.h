// platform/headset/Headset.h
//
// The head-mounted display under the game's headset support: open the
// headset, read its description (panel size, names, display), ask the image
// size it recommends per eye, set up its own lens distortion, attach it to
// the game window, read the head's pose, and hand it a finished frame. Each
// call says whether it happened, so the game logs only what did. Two
// backends: "none" (the default: no headset is ever found, every call
// answers that plainly) and a fake that reports a headset with a fixed
// description and a pose the test sets, and whose set-up calls a test may
// make fail, so that the per-eye paths of the game run without hardware.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

namespace hmd
{
    const int kHeadsetTextLength = 128;

    struct HeadsetDescription
    {
        char    productName[kHeadsetTextLength];
        char    manufacturer[kHeadsetTextLength];
        char    displayDeviceName[kHeadsetTextLength];   // the monitor the headset shows on
        int32_t firmwareMajor, firmwareMinor;
        int32_t resolutionWidth, resolutionHeight;       // the whole panel, both eyes
        int32_t windowX, windowY;
        bool    extendDesktop;                           // shows as a monitor of the desktop
        float   ipdMetres;
    };

    struct HeadsetPose
    {
        float orientation[4];   // quaternion x, y, z, w
        float position[3];      // metres
    };

    class CHeadsetBackend
    {
    public:
        virtual ~CHeadsetBackend() = default;
        virtual const char* VersionText() = 0;
        // The description of the opened headset; false when there is none.
        virtual bool        Open(HeadsetDescription* description) = 0;
        virtual void        Close() = 0;
        virtual bool        IsOpen() = 0;
        // The size the headset recommends for one eye's image (0 left, 1 right).
        virtual bool        RecommendedEyeSize(int eye, int32_t* width, int32_t* height) = 0;
        // The headset's own lens distortion for eye images of the given size.
        virtual bool        ConfigureRendering(int32_t width, int32_t height) = 0;
        // The headset shows its frames over this window.
        virtual bool        AttachToWindow(const void* window) = 0;
        virtual bool        ReadPose(HeadsetPose* pose) = 0;
        // True when the headset took the frame (and shows it).
        virtual bool        SubmitFrame() = 0;
    };

    // The backend in use: "none" unless a test installed another.
    CHeadsetBackend* Backend();
    void             SetBackend(CHeadsetBackend* backend);   // null: back to "none"

    // A headset that is always there, for tests.
    class CFakeHeadset : public CHeadsetBackend
    {
    public:
        CFakeHeadset();
        const char* VersionText() override { return "fake"; }
        bool        Open(HeadsetDescription* description) override;
        void        Close() override { m_Open = false; }
        bool        IsOpen() override { return m_Open; }
        bool        RecommendedEyeSize(int eye, int32_t* width, int32_t* height) override;
        bool        ConfigureRendering(int32_t width, int32_t height) override;
        bool        AttachToWindow(const void* window) override;
        bool        ReadPose(HeadsetPose* pose) override;
        bool        SubmitFrame() override;

        HeadsetDescription m_Description;
        HeadsetPose        m_Pose;
        int32_t            m_RecommendedEye[2][2] = { { 1182, 1461 }, { 1182, 1461 } };   // width, height
        bool               m_GivesRecommendedSizes = true;   // false: the headset recommends nothing
        bool               m_RenderingWorks = true;          // false: ConfigureRendering fails
        bool               m_AttachWorks = true;             // false: AttachToWindow fails
        int32_t            m_ConfiguredSize[2] = {};         // the last ConfigureRendering's size
        const void*        m_AttachedWindow = nullptr;
        int                m_SubmittedFrames = 0;
        bool               m_Open = false;
    };
}
