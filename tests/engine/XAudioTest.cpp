// The game's sound engine over the loopback device: flat and 3D cues are
// heard, the 1200-unit limit, gv_disable_sounds, one impact a frame, the
// playlist's natural end and stop, the category volume rules, and a run
// without an audio device.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/GUIServices.h"
#include "engine/GameEngine.h"
#include "engine/XAudio.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/audio/XactEngine.h"
#include "platform/system/Paths.h"
#include "tests/platform/audio/AudioFixture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>

namespace
{
    const char* kSettings = "<GlobalSettings><Category name='Music'/><Category name='Voiceovers'/>"
                            "<Category name='Footsteps'/><Variable name='SpeedOfSound' scope='global' value='2061'/>"
                            "</GlobalSettings>";
    const char* kEffects = "<WaveBank name='Effects'><Wave name='tone' file='data\\audio\\tone.wav'/></WaveBank>";
    const char* kMusic = "<WaveBank name='Music' streaming='1'><Wave name='song' file='data\\audio\\song.wav'/></WaveBank>";
    const char* kVoice = "<WaveBank name='Voiceovers' streaming='1'><Wave name='yes' file='data\\audio\\song.wav'/>"
                         "</WaveBank>";

    // Cue indices follow the order written here: Beep 0, Boom 1, the two impacts 2 and 3, then
    // Song1 4, Song2 5, Song3 6. Only the songs are in the Music category.
    std::string SoundBank()
    {
        std::string bank = "<SoundBank>";
        for (const char* name : { "Beep", "Boom", "Bullet_Impact_Earth", "Bullet_Impact_Metal" })
            bank += std::string("<Cue name='") + name + "'><Variation bank='Effects' wave='tone'/></Cue>";
        for (const char* name : { "Song1", "Song2", "Song3" })
            bank += std::string("<Cue name='") + name + "' category='Music'><Variation bank='Music' wave='song'/></Cue>";
        return bank + "</SoundBank>";
    }

    // Each console line is counted at most once, however often it contains the text.
    int CountLines(const char* text)
    {
        int count = 0;
        for (const auto& line : g_Console.m_Lines)
            count += strstr(line, text) != nullptr;
        return count;
    }

    class XAudioTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Console.Clear();
            root.WriteFile("data/audio/GameAudio.xgs", kSettings);
            root.WriteFile("data/audio/GameAudio.xwb", kEffects);
            root.WriteFile("data/audio/GameAudio_Music.xwb", kMusic);
            root.WriteFile("data/audio/GameAudio_Voiceovers.xwb", kVoice);
            root.WriteFile("data/audio/GameAudio.xsb", SoundBank());
            // The playlist mixes CRLF and LF line endings and leaves the last line unterminated;
            // all three entries are expected to be read.
            root.WriteFile("data/audio/MusicPlaylist.txt", "Song1\r\nSong2\nSong3");   // three lines, the last unended
            // The tone lasts 300 ms and the song 80 ms; the render lengths in the tests below are
            // chosen against these.
            root.WriteFile("data/audio/tone.wav", audiotest::ToneWave(440, 0.3));
            root.WriteFile("data/audio/song.wav", audiotest::ToneWave(330, 0.08));
            gv_disable_sounds = 0.0f;
            gv_audio_renderer_index = -1.0f;
        }
        void TearDown() override
        {
            // The engine is released here, before the temp root and loopback members are destroyed
            // with the fixture.
            sound.reset();
            gv_disable_sounds = 0.0f;
        }
        void Start()
        {
            sound = std::make_unique<CXAudio>();
            ASSERT_EQ(sound->Initialize(), S_OK);
        }
        int ActiveSlots()
        {
            // Slots are counted under the engine's m_Lock, the same lock the tests hold when they
            // read other engine state.
            std::lock_guard<std::mutex> lock(sound->m_Lock);
            int count = 0;
            for (const CXAudio::CueSlot& slot : sound->m_Cues)
                count += slot.active;
            return count;
        }
        // Runs frames until the music bank's notification has started entry 0.
        void WaitForMusic()
        {
            // Update is called each round, because the music bank's readiness is only acted on in
            // a frame.
            ASSERT_TRUE(audiotest::WaitFor([&] { sound->Update(); return sound->m_MusicReady; }));
            EXPECT_EQ(sound->m_MusicEntry, 0);
        }

        audiotest::LoopbackOutput loopback;
        TempRoot                  root;
        std::unique_ptr<CXAudio>  sound;
    };

    const char* kPlaying = "XAudio::Playing Music Playlist Entry #";
}

TEST_F(XAudioTest, StartsUpReadingTheCountedPlaylist)
{
    Start();
    EXPECT_TRUE(sound->m_Initialized);
    EXPECT_STREQ(sound->m_DeviceName, "Loopback");
    // Song2 is playlist entry 1 and the sixth cue in the sound bank, so its cue index is 5.
    ASSERT_EQ(sound->m_PlaylistCount, 3);
    EXPECT_STREQ(sound->m_PlaylistNames[0], "Song1");
    EXPECT_STREQ(sound->m_PlaylistNames[2], "Song3");
    EXPECT_EQ(sound->m_PlaylistCues[1], 5);
    EXPECT_EQ(CountLines("CXAudio::SUCCESS! Interface initialized!"), 1);
}

TEST_F(XAudioTest, FlatAnd3DCuesAreHeardWithinTheLimit)
{
    Start();
    EXPECT_EQ(sound->PlayCue("Beep"), S_OK);
    EXPECT_GT(audiotest::Render(100).Both(), audiotest::kAudible);
    // Together with the 100 ms above, this plays past the 300 ms tone, so the next loudness
    // measure hears only Boom.
    audiotest::Render(300);

    D3DXVECTOR3 near(100.0f, 0.0f, 0.0f);
    EXPECT_EQ(sound->Play3DCue("Boom", &near), S_OK);
    audiotest::Loudness heard = audiotest::Render(100);
    EXPECT_GT(heard.Both(), audiotest::kAudible);
    EXPECT_GT(heard.right, heard.left);   // the listener faces +z, so +x is on the right
    // Only the 3D cue is counted as holding a slot.
    EXPECT_EQ(ActiveSlots(), 1);

    // The limit is inclusive: 1200 units still plays, while 1201 returns S_FALSE and takes no
    // slot.
    D3DXVECTOR3 edge(0.0f, 0.0f, 1200.0f), beyond(0.0f, 0.0f, 1201.0f);
    EXPECT_EQ(sound->Play3DCue("Boom", &edge), S_OK);
    EXPECT_EQ(ActiveSlots(), 2);
    EXPECT_EQ(sound->Play3DCue("Boom", &beyond), S_FALSE);
    EXPECT_EQ(ActiveSlots(), 2);

    // An unknown cue name still returns S_OK; the failure shows only as one console line.
    EXPECT_EQ(sound->Play3DCue("Nope", &near), S_OK);
    EXPECT_EQ(CountLines("Unable to play 3D sound 'Nope' (cue index 65535)!"), 1);
}

TEST_F(XAudioTest, FinishedSlotsAreFreedAndReused)
{
    Start();
    D3DXVECTOR3 near(0.0f, 0.0f, 10.0f);
    ASSERT_EQ(sound->Play3DCue("Boom", &near), S_OK);
    // 400 ms of output is longer than the 300 ms tone, so the cue ends; its slot becomes inactive
    // first, and the following Update clears the cue pointer.
    audiotest::Render(400);
    ASSERT_TRUE(audiotest::WaitFor([&] { return ActiveSlots() == 0; }));
    sound->Update();
    std::lock_guard<std::mutex> lock(sound->m_Lock);
    // Slot 0 is the one the single cue took.
    EXPECT_EQ(sound->m_Cues[0].pCue, nullptr);
}

TEST_F(XAudioTest, DisabledSoundsPlayNothing)
{
    Start();
    gv_disable_sounds = 1.0f;
    D3DXVECTOR3 near(10.0f, 0.0f, 0.0f);
    // While gv_disable_sounds is set, both kinds of cue return S_FALSE, no slot is taken and the
    // output stays below the silence threshold.
    EXPECT_EQ(sound->PlayCue("Beep"), S_FALSE);
    EXPECT_EQ(sound->Play3DCue("Boom", &near), S_FALSE);
    EXPECT_LT(audiotest::Render(100).Both(), audiotest::kSilent);
    EXPECT_EQ(ActiveSlots(), 0);
}

TEST_F(XAudioTest, OneBulletImpactAFrame)
{
    Start();
    D3DXVECTOR3 a(10.0f, 0.0f, 0.0f), b(-10.0f, 0.0f, 0.0f), far(0.0f, 0.0f, 151.0f);
    // The second impact in the same frame is dropped, so only one slot is in use.
    sound->PlayBulletImpact(0, &a);
    sound->PlayBulletImpact(3, &b);
    EXPECT_EQ(ActiveSlots(), 1);
    sound->Update();   // a new frame
    // A surface with no impact sound does not use up the frame's one impact, and one beyond 150
    // units is skipped; the third call in this frame therefore plays.
    sound->PlayBulletImpact(6, &b);     // surface 6 has no sound and does not use up the frame
    sound->PlayBulletImpact(0, &far);   // beyond 150 units
    sound->PlayBulletImpact(3, &b);
    EXPECT_EQ(ActiveSlots(), 2);
}

TEST_F(XAudioTest, ANaturalEndStartsARandomTrackAndAStopDoesNot)
{
    Start();
    WaitForMusic();
    EXPECT_EQ(CountLines(kPlaying), 1);

    // The 80 ms song ends within 300 ms of output, and the natural end starts another entry, which
    // logs the second line.
    audiotest::Render(300);   // the 80 ms track ends by itself
    ASSERT_TRUE(audiotest::WaitFor([&] { sound->Update(); return CountLines(kPlaying) == 2; }));
    EXPECT_GE(sound->m_MusicEntry, 0);
    EXPECT_LT(sound->m_MusicEntry, 3);   // only entries that were read

    // The call stops the current track and starts another at once, logging the third line before
    // returning.
    sound->PlayRandomMusicTrack(1);   // play_song: stops this track and starts one
    EXPECT_EQ(CountLines(kPlaying), 3);
    // About 100 ms of frames gives the stop's notification time to arrive; since it is a stop and
    // not a natural end, no fourth track starts.
    for (int frame = 0; frame < 20; ++frame)   // the stop's notification arrives meanwhile
    {
        sound->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(CountLines(kPlaying), 3);
    std::lock_guard<std::mutex> lock(sound->m_Lock);
    EXPECT_FALSE(sound->m_MusicStopped);
}

TEST(XAudioVolumes, CategoryRulesFollowTheView)
{
    using V = CXAudio::SoundView;
    // sfx 1, music 0.5, voice 0.8; the view fields vary.
    auto view = [](bool menu, bool editor, bool active, bool roundOver, bool muffled, bool inside, bool musicInGame,
                   double sinceStart) {
        // The fields in order are sfx 1, music 0.5 and voice 0.8, then the flags, a fixed 0.5, and
        // the milliseconds since start.
        V v = { 1.0, 0.5, 0.8, menu, editor, active, roundOver, muffled, inside, musicInGame, 0.5f, sinceStart };
        return v;
    };
    struct Case { const char* what; V view; float music, def, rain, voice, steps, background, underwater, interior; };
    // Under water, default falls from 1 to 0.2 and voice from 0.8 to 0.16, a factor of 0.2, and
    // background 0.4333 becomes 0.08666. At 500 ms since start the background is 0 where it is
    // 0.4333 at 5000.
    const Case cases[] = {
        { "in the world", view(false, false, true, false, false, false, false, 5000), 0, 1, 0.5f, 0.8f, 0.5f, 0.4333f, 0, 0 },
        { "music in game", view(false, false, true, false, false, false, true, 5000), 0.5f, 1, 0.5f, 0.8f, 0.5f, 0.4333f, 0, 0 },
        { "menu", view(true, false, true, false, false, false, false, 5000), 0.5f, 1, 0.5f, 0.8f, 0.5f, 0, 0, 0 },
        { "round over", view(false, false, true, true, false, false, false, 5000), 0.5f, 1, 0.5f, 0.8f, 0.5f, 0.4333f, 0, 0 },
        { "editor", view(false, true, true, false, false, false, true, 5000), 0, 1, 0.5f, 0.8f, 0.5f, 0, 0, 0 },
        { "window inactive", view(true, false, false, false, false, false, true, 5000), 0, 1, 0.5f, 0.8f, 0.5f, 0, 0, 0 },
        { "under water", view(false, false, true, false, true, false, false, 5000), 0, 0.2f, 0.02f, 0.16f, 0.02f, 0, 0.08666f, 0 },
        { "inside", view(false, false, true, false, false, true, false, 5000), 0, 1, 0.5f, 0.8f, 0.5f, 0, 0, 0.4f },
        { "just entered", view(false, false, true, false, false, false, false, 500), 0, 1, 0.5f, 0.8f, 0.5f, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        float v[CXAudio::kCategoryCount] = {};
        // Tire-skid dirt is set to 3 beforehand to show that categories past interior ambient keep
        // their values.
        v[CXAudio::kCategoryTireSkidDirt] = 3.0f;
        CXAudio::ComputeCategoryVolumes(c.view, v);
        // The expected values are listed in category index order, from default through interior
        // ambient.
        const float expected[] = { c.def, c.music, c.rain, c.voice, c.steps, c.background, c.underwater, c.interior };
        for (int i = 0; i <= CXAudio::kCategoryInteriorAmbient; ++i)
            EXPECT_NEAR(v[i], expected[i], 1e-4f) << c.what << ": " << CXAudio::kCategoryNames[i];
        EXPECT_EQ(v[CXAudio::kCategoryTireSkidDirt], 3.0f) << c.what;
    }
}

// The listener comes from the view the view step built: the view matrix
// takes it to the origin, its front to +z and its top to +y.
TEST(XAudioListener, StandsAtTheEyeFacingTheWayTheViewLooks)
{
    const D3DXVECTOR3 savedPosition = g_Engine.m_vViewPosition, savedAngles = g_Engine.m_vViewAngles;
    struct Case { D3DXVECTOR3 angles; float frontX, frontY; };
    const Case kCases[] = {
        { D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f },
        { D3DXVECTOR3(0.0f, -90.0f, 0.0f), 1.0f, 0.0f },       // turned right: faces +x
        { D3DXVECTOR3(-30.0f, 0.0f, 0.0f), 0.0f, -0.5f },      // looking down
        { D3DXVECTOR3(-20.0f, 135.0f, 10.0f), -0.6225f, -0.3368f },
    };
    for (const Case& c : kCases)
    {
        // The stored view position is the eye negated, so the listener should come out at (10,
        // 1750, -30).
        g_Engine.m_vViewPosition = D3DXVECTOR3(-10.0f, -1750.0f, 30.0f);   // the eye, negated
        g_Engine.m_vViewAngles = c.angles;
        g_Engine.UpdateViewMatrices();
        X3DAUDIO_LISTENER listener = {};
        CXAudio::ComputeListener(g_matView, &listener);
        EXPECT_NEAR(listener.Position.x, 10.0f, 1e-2f);
        EXPECT_NEAR(listener.Position.y, 1750.0f, 1e-2f);
        EXPECT_NEAR(listener.Position.z, -30.0f, 1e-2f);
        const D3DXVECTOR3 eye = listener.Position;
        const D3DXVECTOR3 ahead = eye + listener.OrientFront, above = eye + listener.OrientTop;
        D3DXVECTOR3 front, top;
        // Moving the eye-relative front and top through the view matrix must give +z and +y, which
        // pins the listener's orientation to the view.
        D3DXVec3TransformCoord(&front, &ahead, &g_matView);
        D3DXVec3TransformCoord(&top, &above, &g_matView);
        EXPECT_NEAR(front.x, 0.0f, 1e-3f) << c.angles.y;
        EXPECT_NEAR(front.y, 0.0f, 1e-3f) << c.angles.y;
        EXPECT_NEAR(front.z, 1.0f, 1e-3f) << c.angles.y;
        EXPECT_NEAR(top.x, 0.0f, 1e-3f) << c.angles.y;
        EXPECT_NEAR(top.y, 1.0f, 1e-3f) << c.angles.y;
        EXPECT_NEAR(top.z, 0.0f, 1e-3f) << c.angles.y;
        // The front is also checked in world terms: a yaw of -90 faces +x, and a pitch of -30
        // gives a front y of sin(-30 degrees) = -0.5.
        EXPECT_NEAR(listener.OrientFront.x, c.frontX, 1e-3f) << c.angles.y;
        EXPECT_NEAR(listener.OrientFront.y, c.frontY, 1e-3f) << c.angles.y;
    }
    g_Engine.m_vViewPosition = savedPosition;
    g_Engine.m_vViewAngles = savedAngles;
    // The matrices are rebuilt from the restored angles so that g_matView matches them again for
    // later tests.
    g_Engine.UpdateViewMatrices();
}

// Without the focus (here: no device at all) the game window is not
// active: the music is silent even over the menu, and the world's
// ambience too.
TEST_F(XAudioTest, AnInactiveWindowSilencesMusicAndAmbience)
{
    const GUIServices saved = g_GUIServices;
    // The menu callback answers true, so music would normally play; the inactive window must
    // override that.
    g_GUIServices.m_pfnIsMenuScreen = [] { return true; };
    ASSERT_FALSE(g_Engine.IsGameWindowActive());
    Start();
    sound->Update();
    EXPECT_EQ(sound->m_CategoryVolumes[CXAudio::kCategoryMusic], 0.0f);
    EXPECT_EQ(sound->m_CategoryVolumes[CXAudio::kCategoryBackground], 0.0f);
    // The effects category keeps a non-zero volume while music and background go to 0.
    EXPECT_GT(sound->m_CategoryVolumes[CXAudio::kCategoryDefault], 0.0f);   // effects still play
    g_GUIServices = saved;
}

TEST_F(XAudioTest, WithoutAnAudioDeviceItSaysSoOnceAndEveryCallIsHarmless)
{
    audiotest::DeviceFailure failure;
    sound = std::make_unique<CXAudio>();
    // DeviceFailure makes startup report that no audio device exists, leaving the engine
    // uninitialized.
    EXPECT_EQ(sound->Initialize(), XACTENGINE_E_NOAUDIODEVICE);
    EXPECT_FALSE(sound->m_Initialized);
    EXPECT_EQ(CountLines("No audio device found on. - InitXAudio"), 1);
    D3DXVECTOR3 near(10.0f, 0.0f, 0.0f);
    // Every call after the failed start is a no-op or returns S_FALSE, and none of them logs the
    // missing device a second time.
    EXPECT_EQ(sound->PlayCue("Beep"), S_FALSE);
    EXPECT_EQ(sound->Play3DCue("Boom", &near), S_FALSE);
    sound->Update();
    sound->StartLoopingCues();
    sound->PlayRandomMusicTrack(1);
    sound->StopMusic();
    sound->PlayBulletImpact(0, &near);
    sound->PlayFootstep(0, &near, 50.0f);
    sound->PlayHitSound(3, &near, 50.0f);
    sound->PlayVoiceOver(0);
    sound->SetMusicVolume(1.0f);
    sound->Shutdown();
    // The shorter prefix matches every variant of the message, so 1 means no other call logged it.
    EXPECT_EQ(CountLines("No audio device found on."), 1);
}

TEST_F(XAudioTest, MissingBankOrPlaylistLeavesSoundOff)
{
    const struct { const char* file; const char* line; } cases[] = {
        { "data/audio/GameAudio.xsb", "CXAudio::ERROR! Loading .xsb!" },
        { "data/audio/MusicPlaylist.txt", "CXAudio::ERROR failed to load music playlist!" },
        { "data/audio/GameAudio_Music.xwb", "CXAudio::ERROR! Loading Streaming Wave Bank (Music)!" },
    };
    for (const auto& c : cases)
    {
        // SetUp runs again for each case, rewriting every file and clearing the console, so
        // exactly one file is missing and only that case's lines are counted.
        SetUp();
        std::filesystem::remove(root.Native(c.file));
        // Cached directory listings are dropped so the engine's file lookup sees the removal.
        sys::ForgetCachedListings();
        sound = std::make_unique<CXAudio>();
        // Any one of the bank, playlist or music wave bank missing makes startup fail, and cues
        // then return S_FALSE.
        EXPECT_TRUE(FAILED(sound->Initialize())) << c.file;
        EXPECT_FALSE(sound->m_Initialized);
        EXPECT_EQ(CountLines(c.line), 1) << c.file;
        EXPECT_EQ(sound->PlayCue("Beep"), S_FALSE);
        sound->Shutdown();
    }
}
