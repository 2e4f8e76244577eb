// The bank files: cues with their variations and curves, the default
// distance fade, and files refused whole when a count or value is wrong.
#include "platform/audio/SoundManifest.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Passes the text with its explicit length rather than relying on a terminator, and names the
    // source as "test bank"; the result is only the boolean, with the bank filled on success.
    bool ParseBank(const std::string& text, audio::SoundBankDesc* bank)
    {
        return audio::ParseSoundBank(text.data(), text.size(), "test bank", bank);
    }
}

TEST(SoundManifest, ReadsCuesWithVariationsCurvesAndTheDefaultDistanceFade)
{
    audio::SoundBankDesc bank;
    // The first cue sets every optional attribute and a Pitch curve on Engine_RPM, while the
    // second gives only a variation and its own Distance curve, so the two cues show how the
    // default fade is added or left out.
    ASSERT_TRUE(ParseBank(R"(<SoundBank name="B">
        <Cue name="Engine" category="Music" loop="1" volume="0.5">
          <Variation bank="Fx" wave="a" weight="2"/><Variation bank="Fx" wave="b"/>
          <Curve variable="Engine_RPM" parameter="Pitch"><Point x="0" y="0.5"/><Point x="1000" y="2"/></Curve>
        </Cue>
        <Cue name="Near"><Variation bank="Fx" wave="c"/>
          <Curve variable="Distance"><Point x="0" y="1"/><Point x="10" y="0"/></Curve></Cue>
        </SoundBank>)", &bank));
    ASSERT_EQ(bank.cues.size(), 2u);
    const audio::CueDesc& engine = bank.cues[0];
    EXPECT_EQ(engine.category, "Music");
    EXPECT_TRUE(engine.loop);
    EXPECT_FLOAT_EQ(engine.volume, 0.5f);
    ASSERT_EQ(engine.variations.size(), 2u);
    EXPECT_FLOAT_EQ(engine.variations[0].weight, 2.0f);
    ASSERT_EQ(engine.curves.size(), 2u);   // its pitch curve and the default fade
    // Points (0, 0.5) and (1000, 2) interpolate linearly: halfway at x = 500 gives 0.5 + 0.5 × 1.5
    // = 1.25.
    EXPECT_FLOAT_EQ(engine.curves[0].Evaluate(500.0f), 1.25f);
    // Inputs outside the points clamp to the end values, 0.5 below the first and 2 above the last,
    // rather than extrapolating.
    EXPECT_FLOAT_EQ(engine.curves[0].Evaluate(-5.0f), 0.5f);
    EXPECT_FLOAT_EQ(engine.curves[0].Evaluate(9000.0f), 2.0f);
    EXPECT_EQ(engine.curves[1].variable, "Distance");
    // The default distance fade gives half volume at 600 and nothing at 1200.
    EXPECT_FLOAT_EQ(engine.curves[1].Evaluate(600.0f), 0.5f);
    EXPECT_FLOAT_EQ(engine.curves[1].Evaluate(1200.0f), 0.0f);
    ASSERT_EQ(bank.cues[1].curves.size(), 1u);   // its own fade replaces the default
    // The cue's own points (0, 1) and (10, 0) give 0.5 at the midpoint x = 5.
    EXPECT_FLOAT_EQ(bank.cues[1].curves[0].Evaluate(5.0f), 0.5f);
}

TEST(SoundManifest, RefusesBrokenFilesWhole)
{
    // Apart from the empty and malformed texts, each case breaks one rule: the root must be
    // SoundBank, a cue needs a name and at least one variation, volume must be numeric, pitch
    // nonzero, weight not negative, curve points ascending in x, a curve needs at least one point,
    // and Pan is not an accepted curve parameter.
    const char* cases[] = {
        "",
        "<SoundBank>",                                                        // not well formed
        "<WaveBank name='x'/>",                                               // wrong root
        "<SoundBank><Cue name='a'/></SoundBank>",                             // no variation
        "<SoundBank><Cue><Variation wave='w'/></Cue></SoundBank>",            // no name
        "<SoundBank><Cue name='a' volume='loud'><Variation wave='w'/></Cue></SoundBank>",
        "<SoundBank><Cue name='a' pitch='0'><Variation wave='w'/></Cue></SoundBank>",
        "<SoundBank><Cue name='a'><Variation wave='w' weight='-1'/></Cue></SoundBank>",
        "<SoundBank><Cue name='a'><Variation wave='w'/><Curve variable='D'><Point x='5' y='1'/>"
        "<Point x='1' y='0'/></Curve></Cue></SoundBank>",                    // points out of order
        "<SoundBank><Cue name='a'><Variation wave='w'/><Curve variable='D'/></Cue></SoundBank>",
        "<SoundBank><Cue name='a'><Variation wave='w'/><Curve variable='D' parameter='Pan'>"
        "<Point x='0' y='1'/></Curve></Cue></SoundBank>",
    };
    for (const char* text : cases)
    {
        audio::SoundBankDesc bank;
        // Streaming the text into the failure message identifies which case was accepted.
        EXPECT_FALSE(ParseBank(text, &bank)) << text;
    }
    std::string many = "<SoundBank><Cue name='a'>";
    // The inclusive bound builds kMaxVariations + 1 variations, one past the limit, so the whole
    // bank is refused.
    for (size_t i = 0; i <= audio::kMaxVariations; ++i)
        many += "<Variation wave='w'/>";
    audio::SoundBankDesc bank;
    EXPECT_FALSE(ParseBank(many + "</Cue></SoundBank>", &bank));
}

TEST(SoundManifest, ReadsGlobalSettingsAndWaveBanks)
{
    std::string settings = "<GlobalSettings><Category name='Music' volume='0.5'/>"
                           "<Variable name='SpeedOfSound' scope='global' value='2061'/>"
                           "<Variable name='Engine_RPM' min='0' max='10000'/></GlobalSettings>";
    audio::GlobalSettingsDesc global;
    ASSERT_TRUE(audio::ParseGlobalSettings(settings.data(), settings.size(), "settings", &global));
    ASSERT_EQ(global.categories.size(), 1u);
    EXPECT_FLOAT_EQ(global.categories[0].volume, 0.5f);
    ASSERT_EQ(global.variables.size(), 2u);
    // scope='global' sets the flag, and a variable without a scope attribute is left non-global.
    EXPECT_TRUE(global.variables[0].global);
    EXPECT_FALSE(global.variables[1].global);
    EXPECT_FLOAT_EQ(global.variables[1].maximum, 10000.0f);

    std::string waves = "<WaveBank name='Music' streaming='1'><Wave name='a' file='data\\a.wav'/></WaveBank>";
    audio::WaveBankDesc bank;
    ASSERT_TRUE(audio::ParseWaveBank(waves.data(), waves.size(), "waves", &bank));
    EXPECT_TRUE(bank.streaming);
    ASSERT_EQ(bank.waves.size(), 1u);
    // The backslash in the file attribute is stored exactly as written.
    EXPECT_EQ(bank.waves[0].file, "data\\a.wav");
    std::string nameless = "<WaveBank><Wave name='a' file='x'/></WaveBank>";
    // A wave bank without a name attribute is refused even though its waves are well formed.
    EXPECT_FALSE(audio::ParseWaveBank(nameless.data(), nameless.size(), "waves", &bank));
}
