/*
 * Computes, for one listener and one emitter, their distance, a constant-power stereo matrix taken
 * from which side of the listener the emitter lies on, a clamped Doppler factor and the emitter's
 * facing angle. X3DAudioCalculate derives the unit direction from listener to emitter once and
 * feeds it to each part selected by the flags. X3DAudioPanFromMatrix inverts FillMatrix to recover
 * the pan, and the handle filled by X3DAudioInitialize supplies the speed of sound that Doppler
 * uses.
 */
#include "platform/audio/X3DAudio.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Maps the pan range -1..1 onto the angle range 0..pi/2.
    const float kQuarterPi = 0.785398163f;

    D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return D3DXVECTOR3(a.x - b.x, a.y - b.y, a.z - b.z); }
    float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    float Length(const D3DXVECTOR3& v) { return std::sqrt(Dot(v, v)); }
    D3DXVECTOR3 Scale(const D3DXVECTOR3& v, float s) { return D3DXVECTOR3(v.x * s, v.y * s, v.z * s); }

    // The listener's right-hand axis (left-handed: top x front).
    D3DXVECTOR3 RightAxis(const X3DAUDIO_LISTENER& listener)
    {
        // With top (0,1,0) and front (0,0,1) the cross product is (1,0,0), so +x is right as in a
        // left-handed frame.
        D3DXVECTOR3 right = Cross(listener.OrientTop, listener.OrientFront);
        float length = Length(right);
        // Parallel or zero front and top give a near-zero cross product, and +x is used instead.
        return length > 1e-6f ? Scale(right, 1.0f / length) : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    }

    void FillMatrix(float pan, X3DAUDIO_DSP_SETTINGS* dsp)
    {
        // Pan -1 gives angle 0 (left 1, right 0); pan 0 gives pi/4 (both about 0.707, power sum
        // 1); pan 1 gives pi/2 (right only).
        float angle = (pan + 1.0f) * kQuarterPi;
        for (uint32_t s = 0; s < dsp->SrcChannelCount; ++s)
            for (uint32_t d = 0; d < dsp->DstChannelCount; ++d)
            {
                float gain = 0.0f;
                // A single output channel gets full gain from every source channel.
                if (dsp->DstChannelCount == 1)
                    gain = 1.0f;
                else if (d == 0)
                    gain = std::cos(angle);
                else if (d == 1)
                    gain = std::sin(angle);
                dsp->pMatrixCoefficients[s * dsp->DstChannelCount + d] = gain;
            }
    }

    float DopplerFactor(const X3DAUDIO_HANDLE& instance, const X3DAUDIO_LISTENER& listener,
                        const X3DAUDIO_EMITTER& emitter, const D3DXVECTOR3& toEmitter)
    {
        float c = instance.speedOfSound;
        float scaler = emitter.DopplerScaler;
        // toEmitter points from listener to emitter, so a positive dot means the listener moves
        // toward it. Capping both speeds at c/2 keeps the denominator at least c/2. Example: c =
        // 343, still listener, emitter approaching at 34.3 gives 343 / 308.7, about 1.11.
        float listenerToward = std::min(Dot(listener.Velocity, toEmitter) * scaler, c * 0.5f);
        float emitterToward = std::min(-Dot(emitter.Velocity, toEmitter) * scaler, c * 0.5f);
        float factor = (c + listenerToward) / (c - emitterToward);
        // Extreme speeds, including a listener moving away faster than sound, end up within 0.25
        // to 4.
        return std::clamp(factor, 0.25f, 4.0f);
    }
}

HRESULT X3DAudioInitialize(uint32_t channelMask, float speedOfSound, X3DAUDIO_HANDLE* instance)
{
    // The negated comparison also rejects a NaN speed of sound.
    if (!instance || channelMask == 0 || !(speedOfSound > 0.0f))
        return E_INVALIDARG;
    instance->channelMask = channelMask;
    instance->speedOfSound = speedOfSound;
    return S_OK;
}

// listener, emitter and dsp are dereferenced without checks and must be non-null; only a null
// matrix pointer is tolerated, and it just skips the matrix.
void X3DAudioCalculate(const X3DAUDIO_HANDLE& instance, const X3DAUDIO_LISTENER* listener,
                       const X3DAUDIO_EMITTER* emitter, uint32_t flags, X3DAUDIO_DSP_SETTINGS* dsp)
{
    D3DXVECTOR3 offset = Sub(emitter->Position, listener->Position);
    float distance = Length(offset);
    // Coincident positions give a zero direction: the pan comes out 0, and the Doppler and angle
    // parts are skipped.
    D3DXVECTOR3 toEmitter = distance > 1e-6f ? Scale(offset, 1.0f / distance) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    dsp->EmitterToListenerDistance = distance;

    if ((flags & X3DAUDIO_CALCULATE_MATRIX) && dsp->pMatrixCoefficients)
        FillMatrix(std::clamp(Dot(toEmitter, RightAxis(*listener)), -1.0f, 1.0f), dsp);

    // Both outputs are reset on every call, so parts not requested read 1 and 0 rather than stale
    // values.
    dsp->DopplerFactor = 1.0f;
    if ((flags & X3DAUDIO_CALCULATE_DOPPLER) && instance.speedOfSound > 0.0f && distance > 1e-6f)
        dsp->DopplerFactor = DopplerFactor(instance, *listener, *emitter, toEmitter);

    dsp->EmitterToListenerAngle = 0.0f;
    if ((flags & X3DAUDIO_CALCULATE_EMITTER_ANGLE) && distance > 1e-6f)
    {
        float frontLength = Length(emitter->OrientFront);
        if (frontLength > 1e-6f)
        {
            // Measured against the direction from emitter to listener, hence the minus sign;
            // dividing by the front's length lets it be unnormalised.
            float cosine = -Dot(emitter->OrientFront, toEmitter) / frontLength;
            dsp->EmitterToListenerAngle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
        }
    }
}

float X3DAudioPanFromMatrix(const float* coefficients, uint32_t srcChannels, uint32_t dstChannels)
{
    if (!coefficients || dstChannels < 2)
        return 0.0f;
    float left = 0.0f, right = 0.0f;
    for (uint32_t s = 0; s < srcChannels; ++s)
    {
        // Sums the first two output columns over all source rows.
        left += coefficients[s * dstChannels];
        right += coefficients[s * dstChannels + 1];
    }
    if (left <= 0.0f && right <= 0.0f)
        return 0.0f;
    // Equal sums of 0.707 give atan2 = pi/4 and pan 0; right-only gives pi/2 and pan 1.
    return std::clamp(std::atan2(right, left) / kQuarterPi - 1.0f, -1.0f, 1.0f);
}
