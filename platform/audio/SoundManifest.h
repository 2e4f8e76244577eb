// platform/audio/SoundManifest.h
//
// The sound layer's bank files are XML of our own, read with TinyXML:
//
//   global settings  <GlobalSettings>
//                      <Category name="Music" volume="1"/>
//                      <Variable name="SpeedOfSound" scope="global" value="343.5"/>
//                      <Variable name="Engine_RPM" value="0" min="0" max="10000"/>
//   wave bank        <WaveBank name="Effects" streaming="0">
//                      <Wave name="Tone_A" file="data\audio\waves\Tone_A.wav"/>
//   sound bank       <SoundBank name="GameAudio">
//                      <Cue name="Horn" category="Default" loop="1" volume="1" pitch="1">
//                        <Variation bank="Effects" wave="Tone_A" weight="1"/>
//                        <Curve variable="Engine_RPM" parameter="Pitch">
//                          <Point x="0" y="0.5"/> <Point x="6000" y="2"/>
//                        </Curve>
//
// A cue plays one of its variations (chosen by weight) and scales its gain
// and pitch by the product of its curves, each a piecewise-linear function
// of one cue variable, flat beyond the end points. A cue without a volume
// curve over "Distance" gets the default one: 1 at 0 falling linearly to 0
// at kDefaultDistanceRange units.
//
// Every count is checked against the named limits; a file that breaks one is
// refused whole, with one log line saying why.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace audio
{
    const size_t kMaxCategories = 64;
    const size_t kMaxVariables = 64;
    const size_t kMaxWaves = 4096;
    const size_t kMaxCues = 4096;
    const size_t kMaxVariations = 32;
    const size_t kMaxCurves = 8;
    const size_t kMaxCurvePoints = 16;
    const size_t kMaxManifestBytes = 4u << 20;
    const float  kDefaultDistanceRange = 1200.0f;

    struct CategoryDesc
    {
        std::string name;
        float       volume = 1.0f;
    };

    struct VariableDesc
    {
        std::string name;
        bool        global = false;
        float       value = 0.0f;
        float       minimum = -1e30f;
        float       maximum = 1e30f;
    };

    struct GlobalSettingsDesc
    {
        std::vector<CategoryDesc> categories;
        std::vector<VariableDesc> variables;
    };

    struct WaveDesc
    {
        std::string name;
        std::string file;   // Windows-style, from the data root
    };

    struct WaveBankDesc
    {
        std::string           name;
        bool                  streaming = false;
        std::vector<WaveDesc> waves;
    };

    enum CurveParameter { kCurveVolume, kCurvePitch };

    struct CurvePoint
    {
        float x, y;
    };

    struct CurveDesc
    {
        std::string             variable;
        CurveParameter          parameter = kCurveVolume;
        std::vector<CurvePoint> points;   // x ascending

        float Evaluate(float x) const;
    };

    struct VariationDesc
    {
        std::string bank;
        std::string wave;
        float       weight = 1.0f;
    };

    struct CueDesc
    {
        std::string                name;
        std::string                category = "Default";
        bool                       loop = false;
        float                      volume = 1.0f;
        float                      pitch = 1.0f;
        std::vector<VariationDesc> variations;
        std::vector<CurveDesc>     curves;
    };

    struct SoundBankDesc
    {
        std::string          name;
        std::vector<CueDesc> cues;
    };

    // Each reads one file image (not necessarily terminated); false with a
    // log line naming `what` when the image is refused.
    bool ParseGlobalSettings(const void* image, size_t size, const char* what, GlobalSettingsDesc* out);
    bool ParseWaveBank(const void* image, size_t size, const char* what, WaveBankDesc* out);
    bool ParseSoundBank(const void* image, size_t size, const char* what, SoundBankDesc* out);
}
