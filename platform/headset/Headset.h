// platform/headset/Headset.h
//
// The head-mounted display under the game's headset support: open the
// headset, read its description (panel size, names, display), read the head's
// pose, and hand it a finished frame. Two backends: "none" (the default: no
// headset is ever found, every call answers that plainly) and a fake that
// reports a headset with a fixed description and a pose the test sets, so
// that the per-eye paths of the game run without hardware.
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
        bool        ReadPose(HeadsetPose* pose) override;
        bool        SubmitFrame() override;

        HeadsetDescription m_Description;
        HeadsetPose        m_Pose;
        int                m_SubmittedFrames = 0;
        bool               m_Open = false;
    };
}
