// The sound layer end to end through the loopback device: cues are heard,
// their curves and categories shape the gain, stops and prepared banks are
// notified from the layer's thread, streams play, and without a device the
// engine says so.
#include "platform/audio/XactEngine.h"
#include "tests/platform/audio/AudioFixture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace
{
    // Notifications gathered by Callback and read by the tests; the callback and the test body
    // both touch the vector, so every read and write takes lock first.
    struct Heard
    {
        std::mutex                     lock;
        std::vector<XACT_NOTIFICATION> notifications;

        // Counts entries of one type under the lock, so a WaitFor predicate can poll it while
        // callbacks are still arriving; with two CUESTOP entries and one WAVEBANKPREPARED entry,
        // Count(CUESTOP) returns 2.
        int Count(XACTNOTIFICATIONTYPE type)
        {
            std::lock_guard<std::mutex> guard(lock);
            int count = 0;
            for (const XACT_NOTIFICATION& n : notifications)
                count += n.type == type;
            return count;
        }
    };
    // One global, because Callback is a plain function pointer with no context of its own; SetUp
    // empties it so each test starts counting from zero.
    Heard g_Heard;

    // Stores a copy of *notification, so later reads never go back through the engine's pointer.
    void Callback(const XACT_NOTIFICATION* notification)
    {
        std::lock_guard<std::mutex> guard(g_Heard.lock);
        g_Heard.notifications.push_back(*notification);
    }

    // Declares the Quiet category at volume 1 and the Engine_RPM variable over 0..6000; the Tone
    // cue's curve in kCues reads that variable.
    const char* kSettings = "<GlobalSettings><Category name='Quiet' volume='1'/>"
                            "<Variable name='Engine_RPM' min='0' max='6000'/></GlobalSettings>";
    // The in-memory bank Fx, whose two waves name files that SetUp writes under data.
    const char* kEffects = "<WaveBank name='Fx'><Wave name='tone' file='data\\tone.wav'/>"
                           "<Wave name='blip' file='data\\blip.wav'/></WaveBank>";
    // Written to data/songs.xwb by SetUp; only the streaming test opens it as a bank, so the Song
    // cue has no wave bank in the other tests.
    const char* kStreams = "<WaveBank name='Songs' streaming='1'><Wave name='song' file='data\\song.wav'/></WaveBank>";
    // Tone loops, and its Pitch curve runs from 1 at 0 RPM to 2 at 6000 RPM; Quiet loops under the
    // Quiet category; Blip plays once; Song draws from Songs.
    const char* kCues = R"(<SoundBank>
        <Cue name="Tone" loop="1"><Variation bank="Fx" wave="tone"/>
          <Curve variable="Engine_RPM" parameter="Pitch"><Point x="0" y="1"/><Point x="6000" y="2"/></Curve></Cue>
        <Cue name="Quiet" category="Quiet" loop="1"><Variation bank="Fx" wave="tone"/></Cue>
        <Cue name="Blip"><Variation bank="Fx" wave="blip"/></Cue>
        <Cue name="Song"><Variation bank="Songs" wave="song"/></Cue>
        </SoundBank>)";

    class XactEngineTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            {
                std::lock_guard<std::mutex> guard(g_Heard.lock);
                g_Heard.notifications.clear();
            }
            // The blip lasts 0.05 s, so it ends within the 150 ms rendered in the stop test; the
            // song lasts 0.1 s, so it ends within the 280 ms rendered in the streaming test.
            root.WriteFile("data/tone.wav", audiotest::ToneWave(440, 1.0));
            root.WriteFile("data/blip.wav", audiotest::ToneWave(660, 0.05));
            root.WriteFile("data/song.wav", audiotest::ToneWave(330, 0.1));
            root.WriteFile("data/songs.xwb", kStreams);
            // The wave files and data/songs.xwb are written before the engine and its banks are
            // created, since the bank and cue strings only name them.
            ASSERT_EQ(XACT3CreateEngine(0, &engine), S_OK);
            XACT_RUNTIME_PARAMETERS parameters = {};
            size_t size = strlen(kSettings);
            // The settings go in as a byte buffer of strlen bytes, without the terminating null.
            parameters.pGlobalSettingsBuffer = new uint8_t[size];
            memcpy(parameters.pGlobalSettingsBuffer, kSettings, size);
            parameters.globalSettingsBufferSize = static_cast<uint32_t>(size);
            // Every registered notification reaches the engine through this callback and lands in
            // g_Heard.
            parameters.fnNotificationCallback = Callback;
            ASSERT_EQ(engine->Initialize(&parameters), S_OK);
            ASSERT_EQ(engine->CreateInMemoryWaveBank(kEffects, strlen(kEffects), 0, &effects), S_OK);
            ASSERT_EQ(engine->CreateSoundBank(kCues, strlen(kCues), 0, &sounds), S_OK);
        }
        // The engine is released before the stream file is closed, so the streaming bank that
        // reads streamFile goes first; the bank and cue pointers get no Release of their own here.
        void TearDown() override
        {
            if (engine)
                engine->Release();
            if (streamFile)
                fclose(streamFile);
        }
        // The persist flag keeps the registration for more than one notification, and the tests
        // count stops from several cues with one call; `this` comes back as pvContext, which the
        // stop test checks.
        void Register(XACTNOTIFICATIONTYPE type)
        {
            XACT_NOTIFICATION_DESCRIPTION description = { type, XACT_FLAG_NOTIFICATION_PERSIST, XACTINDEX_INVALID, this };
            ASSERT_EQ(engine->RegisterNotification(&description), S_OK);
        }

        // A member, so it is constructed with the fixture, before SetUp creates the engine.
        audiotest::LoopbackOutput loopback;
        TempRoot                  root;
        IXACT3Engine*             engine = nullptr;
        IXACT3WaveBank*           effects = nullptr;
        IXACT3SoundBank*          sounds = nullptr;
        // Set only by the streaming test; TearDown closes it if it was opened.
        FILE*                     streamFile = nullptr;
    };
}

TEST_F(XactEngineTest, ACueIsHeardAndItsCurvesAndCategoryShapeIt)
{
    // An unknown name gives XACTINDEX_INVALID rather than failing the call.
    EXPECT_EQ(sounds->GetCueIndex("Nothing"), XACTINDEX_INVALID);
    // Before any cue plays, the loopback output stays below the silence threshold.
    EXPECT_LT(audiotest::Render(50).Both(), audiotest::kSilent);
    IXACT3Cue* cue = nullptr;
    ASSERT_EQ(sounds->Play(sounds->GetCueIndex("Tone"), 0, 0, &cue), S_OK);
    EXPECT_GT(audiotest::Render(100).Both(), audiotest::kAudible);

    XACTVARIABLEINDEX rpm = cue->GetVariableIndex("Engine_RPM");
    // 3000 is half of the 0..6000 range, so the curve gives halfway between 1 and 2, a pitch of
    // 1.5.
    ASSERT_EQ(cue->SetVariable(rpm, 3000.0f), S_OK);
    EXPECT_FLOAT_EQ(cue->Pitch(), 1.5f);
    EXPECT_EQ(cue->SetVariable(XACTVARIABLEINDEX_INVALID, 1.0f), XACTENGINE_E_INVALIDVARIABLEINDEX);

    // The default fade over Distance: half way at 600 units, silent at 1200.
    ASSERT_EQ(cue->SetVariable(cue->GetVariableIndex("Distance"), 600.0f), S_OK);
    EXPECT_FLOAT_EQ(cue->Gain(), 0.5f);
    ASSERT_EQ(cue->SetVariable(cue->GetVariableIndex("Distance"), 1200.0f), S_OK);
    // The 20 ms render lets the gain change reach the output before the 100 ms that is measured;
    // the same settle step comes before every later quiet check.
    audiotest::Render(20);
    EXPECT_LT(audiotest::Render(100).Both(), audiotest::kSilent);

    IXACT3Cue* quiet = nullptr;
    ASSERT_EQ(sounds->Play(sounds->GetCueIndex("Quiet"), 0, 0, &quiet), S_OK);
    EXPECT_GT(audiotest::Render(100).Both(), audiotest::kAudible);
    // The looping Tone is still faded out by Distance 1200, so silence here shows the category
    // volume also reached the Quiet cue.
    ASSERT_EQ(engine->SetVolume(engine->GetCategory("Quiet"), 0.0f), S_OK);
    audiotest::Render(20);
    EXPECT_LT(audiotest::Render(100).Both(), audiotest::kSilent);
    EXPECT_EQ(engine->SetVolume(XACTCATEGORY_INVALID, 1.0f), XACTENGINE_E_INVALIDCATEGORY);
}

TEST_F(XactEngineTest, TheMatrixPansTheCue)
{
    IXACT3Cue* cue = nullptr;
    ASSERT_EQ(sounds->Play(sounds->GetCueIndex("Tone"), 0, 0, &cue), S_OK);
    const float right[2] = { 0.0f, 1.0f };
    // One source channel into two outputs, 0 to the left and 1 to the right.
    ASSERT_EQ(cue->SetMatrixCoefficients(1, 2, right), S_OK);
    audiotest::Render(20);
    audiotest::Loudness heard = audiotest::Render(100);
    EXPECT_GT(heard.right, audiotest::kAudible);
    // The left side must be under a quarter of the right.
    EXPECT_LT(heard.left, heard.right / 4);
}

TEST_F(XactEngineTest, StopsAreNotifiedAndHandlelessCuesFreeThemselves)
{
    Register(XACTNOTIFICATIONTYPE_CUESTOP);
    // Played without a handle, yet this cue must still end and notify.
    ASSERT_EQ(sounds->Play(sounds->GetCueIndex("Blip"), 0, 0, nullptr), S_OK);
    IXACT3Cue* held = nullptr;
    ASSERT_EQ(sounds->Play(sounds->GetCueIndex("Blip"), 0, 0, &held), S_OK);
    audiotest::Render(150);   // both blips end
    // Notifications arrive asynchronously, so the test polls until it has one stop for each blip,
    // including the one without a handle.
    ASSERT_TRUE(audiotest::WaitFor([] { return g_Heard.Count(XACTNOTIFICATIONTYPE_CUESTOP) == 2; }));
    uint32_t state = 0;
    held->GetState(&state);
    EXPECT_EQ(state, XACT_CUESTATE_STOPPED);
    EXPECT_EQ(held->Destroy(), S_OK);   // a stopped cue does not notify again

    IXACT3Cue* looping = nullptr;
    ASSERT_EQ(sounds->Play(sounds->GetCueIndex("Tone"), 0, 0, &looping), S_OK);
    looping->Destroy();                  // destroying a playing cue notifies its stop
    ASSERT_TRUE(audiotest::WaitFor([] { return g_Heard.Count(XACTNOTIFICATIONTYPE_CUESTOP) == 3; }));
    std::lock_guard<std::mutex> guard(g_Heard.lock);
    // The last stop is Tone's, and it carries the context Register passed.
    EXPECT_EQ(g_Heard.notifications.back().cueIndex, sounds->GetCueIndex("Tone"));
    EXPECT_EQ(g_Heard.notifications.back().pvContext, this);
}

TEST_F(XactEngineTest, AStreamingBankIsPreparedOnceRegisteredAndStreams)
{
    streamFile = fopen(root.Native("data/songs.xwb").c_str(), "rb");
    ASSERT_NE(streamFile, nullptr);
    XACT_STREAMING_PARAMETERS parameters = { streamFile, 0, 0, 64 };
    IXACT3WaveBank* songs = nullptr;
    ASSERT_EQ(engine->CreateStreamingWaveBank(&parameters, &songs), S_OK);
    Register(XACTNOTIFICATIONTYPE_WAVEBANKPREPARED);   // after the bank is ready: still told
    // Registration came after the banks were ready, yet both Fx and Songs are reported; the loop
    // below requires exactly one of the two to name songs.
    ASSERT_TRUE(audiotest::WaitFor([] { return g_Heard.Count(XACTNOTIFICATIONTYPE_WAVEBANKPREPARED) == 2; }));
    {
        std::lock_guard<std::mutex> guard(g_Heard.lock);
        int songsPrepared = 0;
        for (const XACT_NOTIFICATION& n : g_Heard.notifications)
            songsPrepared += n.pWaveBank == songs;
        EXPECT_EQ(songsPrepared, 1);
    }
    Register(XACTNOTIFICATIONTYPE_CUESTOP);
    IXACT3Cue* song = nullptr;
    ASSERT_EQ(sounds->Play(sounds->GetCueIndex("Song"), 0, 0, &song), S_OK);
    // Song plays only because the Songs bank now exists (see the NOWAVEBANK case below).
    EXPECT_GT(audiotest::Render(80).Both(), audiotest::kAudible);
    // This renders past the song's 0.1 s end, so exactly one stop follows.
    audiotest::Render(200);
    EXPECT_TRUE(audiotest::WaitFor([] { return g_Heard.Count(XACTNOTIFICATIONTYPE_CUESTOP) == 1; }));
}

TEST_F(XactEngineTest, RefusesWhatItCannotPlay)
{
    IXACT3Cue* cue = nullptr;
    EXPECT_EQ(sounds->Play(XACTINDEX_INVALID, 0, 0, &cue), XACTENGINE_E_INVALIDCUEINDEX);
    // Song's wave bank Songs was never created in this test, so preparing the cue fails.
    EXPECT_EQ(sounds->Prepare(sounds->GetCueIndex("Song"), 0, 0, &cue), XACTENGINE_E_NOWAVEBANK);
    // A cue with no Variation is refused as invalid data.
    const char* broken = "<SoundBank><Cue name='x'/></SoundBank>";
    IXACT3SoundBank* bank = nullptr;
    EXPECT_EQ(engine->CreateSoundBank(broken, strlen(broken), 0, &bank), XACTENGINE_E_INVALIDDATA);
    XACT_NOTIFICATION_DESCRIPTION description = { XACTNOTIFICATIONTYPE_CUESTOP, 0, XACTINDEX_INVALID, nullptr };
    EXPECT_EQ(engine->RegisterNotification(&description), S_OK);
    // A second, identical registration is refused.
    EXPECT_EQ(engine->RegisterNotification(&description), XACTENGINE_E_NOTIFICATIONREGISTERED);
}

TEST(XactEngineWithoutDevice, InitializeReportsNoAudioDevice)
{
    audiotest::DeviceFailure failure;
    IXACT3Engine* engine = nullptr;
    ASSERT_EQ(XACT3CreateEngine(0, &engine), S_OK);
    // Starts at 9, so a write of 0 shows that the call really set it.
    uint16_t count = 9;
    engine->GetRendererCount(&count);
    EXPECT_EQ(count, 0);
    XACT_RUNTIME_PARAMETERS parameters = {};
    EXPECT_EQ(engine->Initialize(&parameters), XACTENGINE_E_NOAUDIODEVICE);
    IXACT3WaveBank* bank = nullptr;
    // After a failed Initialize, creating a bank reports that the engine is not initialized.
    EXPECT_EQ(engine->CreateInMemoryWaveBank(kEffects, strlen(kEffects), 0, &bank), XACTENGINE_E_NOTINITIALIZED);
    engine->Release();
}
