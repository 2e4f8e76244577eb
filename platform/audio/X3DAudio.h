// platform/audio/X3DAudio.h
//
// 3D positioning for the sound layer: from one listener and one emitter it
// computes the output matrix (how each source channel spreads over the
// output channels), the Doppler pitch factor, the emitter-to-listener
// distance and the angle between the emitter's front and the listener.
//
// The matrix only pans: it keeps unit power at every distance, and loudness
// over distance is the cue's own curve over the variable "Distance" (see
// SoundManifest.h). Panning is constant-power between the first two output
// channels (left, right); further channels get nothing.
//
// Coordinates are left-handed (x right, y up, z ahead); front and top must be
// non-zero and not parallel (they are orthonormalised here).
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct X3DAUDIO_LISTENER
{
    D3DXVECTOR3 OrientFront;
    D3DXVECTOR3 OrientTop;
    D3DXVECTOR3 Position;
    D3DXVECTOR3 Velocity;   // units per second
};

struct X3DAUDIO_EMITTER
{
    D3DXVECTOR3 OrientFront;
    D3DXVECTOR3 OrientTop;
    D3DXVECTOR3 Position;
    D3DXVECTOR3 Velocity;
    uint32_t    ChannelCount;
    float       CurveDistanceScaler;   // kept for the callers' settings; panning ignores it
    float       DopplerScaler;
};

struct X3DAUDIO_DSP_SETTINGS
{
    float*   pMatrixCoefficients;   // SrcChannelCount x DstChannelCount, source-major
    uint32_t SrcChannelCount;
    uint32_t DstChannelCount;
    float    DopplerFactor;
    float    EmitterToListenerDistance;
    float    EmitterToListenerAngle;   // radians, 0 when the emitter faces the listener
};

struct X3DAUDIO_HANDLE
{
    uint32_t channelMask = 0;
    float    speedOfSound = 0.0f;
};

const uint32_t X3DAUDIO_CALCULATE_MATRIX  = 0x01;
const uint32_t X3DAUDIO_CALCULATE_DOPPLER = 0x02;
const uint32_t X3DAUDIO_CALCULATE_EMITTER_ANGLE = 0x04;
const uint32_t X3DAUDIO_MAX_CHANNELS = 8;

// E_INVALIDARG for a zero channel mask or a speed of sound not above 0.
HRESULT X3DAudioInitialize(uint32_t channelMask, float speedOfSound, X3DAUDIO_HANDLE* instance);
void    X3DAudioCalculate(const X3DAUDIO_HANDLE& instance, const X3DAUDIO_LISTENER* listener,
                          const X3DAUDIO_EMITTER* emitter, uint32_t flags, X3DAUDIO_DSP_SETTINGS* dsp);

// The stereo pan (-1 left .. 1 right) that a matrix row sum stands for.
float X3DAudioPanFromMatrix(const float* coefficients, uint32_t srcChannels, uint32_t dstChannels);
