// 3D positioning: panning follows the listener's right-hand side at unit
// power, the distance and angle are geometric, Doppler rises when closing in.
#include "platform/audio/X3DAudio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The listener sits at the origin facing +z with +y up, and a mono emitter feeds a 1-in, 2-out
    // matrix, so matrix[0] and matrix[1] are the left and right gains.
    struct Scene
    {
        X3DAUDIO_HANDLE       handle;
        X3DAUDIO_LISTENER     listener = {};
        X3DAUDIO_EMITTER      emitter = {};
        float                 matrix[4] = {};
        X3DAUDIO_DSP_SETTINGS dsp = {};

        Scene()
        {
            // Channel mask 0x3 is front left plus front right, a stereo output, with a speed of
            // sound of 343.5 units per second.
            X3DAudioInitialize(0x3, 343.5f, &handle);
            listener.OrientFront = D3DXVECTOR3(0, 0, 1);
            listener.OrientTop = D3DXVECTOR3(0, 1, 0);
            emitter.OrientFront = D3DXVECTOR3(0, 0, 1);
            emitter.ChannelCount = 1;
            emitter.DopplerScaler = 1.0f;
            dsp.pMatrixCoefficients = matrix;
            dsp.SrcChannelCount = 1;
            dsp.DstChannelCount = 2;
        }
        void Place(float x, float y, float z)
        {
            emitter.Position = D3DXVECTOR3(x, y, z);
            X3DAudioCalculate(handle, &listener, &emitter, X3DAUDIO_CALCULATE_MATRIX | X3DAUDIO_CALCULATE_DOPPLER |
                              X3DAUDIO_CALCULATE_EMITTER_ANGLE, &dsp);
        }
    };
}

TEST(X3DAudio, PansByTheListenersRightHandAtUnitPower)
{
    struct Case { D3DXVECTOR3 front; D3DXVECTOR3 at; float pan; };
    const Case cases[] = {
        { D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(100, 0, 0), 1.0f },     // right
        { D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(-100, 0, 0), -1.0f },   // left
        { D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 0, 100), 0.0f },     // ahead
        { D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0, 100), -1.0f },    // facing +x, +z is on the left
        { D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 0, 0), 0.0f },       // at the listener
    };
    for (const Case& c : cases)
    {
        // A fresh Scene for each case keeps one case's orientation from carrying into the next.
        Scene scene;
        scene.listener.OrientFront = c.front;
        scene.Place(c.at.x, c.at.y, c.at.z);
        // Unit power means the squared left and right gains sum to 1 at every position, including
        // straight ahead and at the listener.
        EXPECT_NEAR(scene.matrix[0] * scene.matrix[0] + scene.matrix[1] * scene.matrix[1], 1.0f, 1e-4f);
        // Pan runs from −1 fully left to 1 fully right.
        EXPECT_NEAR(X3DAudioPanFromMatrix(scene.matrix, 1, 2), c.pan, 1e-4f) << c.at.x << " " << c.at.z;
    }
}

TEST(X3DAudio, ReportsDistanceAngleAndDoppler)
{
    Scene scene;
    scene.Place(30, 40, 0);
    // (30, 40, 0) is a 3-4-5 triangle scaled by 10, so the distance is 50; with both still,
    // Doppler stays at 1.
    EXPECT_FLOAT_EQ(scene.dsp.EmitterToListenerDistance, 50.0f);
    EXPECT_FLOAT_EQ(scene.dsp.DopplerFactor, 1.0f);
    // Placed at +z and facing −z, the emitter points straight at the listener, so the angle is 0.
    scene.emitter.OrientFront = D3DXVECTOR3(0, 0, -1);   // facing the listener
    scene.Place(0, 0, 100);
    EXPECT_NEAR(scene.dsp.EmitterToListenerAngle, 0.0f, 1e-4f);
    scene.emitter.Velocity = D3DXVECTOR3(0, 0, -50);     // closing in
    scene.Place(0, 0, 100);
    // Velocity −50 along z moves the emitter toward the listener, raising the factor; +50 below
    // lowers it.
    EXPECT_GT(scene.dsp.DopplerFactor, 1.1f);
    scene.emitter.Velocity = D3DXVECTOR3(0, 0, 50);      // going away
    scene.Place(0, 0, 100);
    EXPECT_LT(scene.dsp.DopplerFactor, 0.9f);
    X3DAUDIO_HANDLE handle;
    // A speed of sound of zero is refused with E_INVALIDARG.
    EXPECT_EQ(X3DAudioInitialize(0x3, 0.0f, &handle), E_INVALIDARG);
}
