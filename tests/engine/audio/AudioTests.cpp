/*
 * Drives the engine's audio system frame by frame and checks what its sources report against what
 * the output was asked to do. The playback tests put a recording backend under a real engine:
 * sources are played, paused or removed, frames are run with a fixed step, and the journal then
 * shows which voices were started, changed or stopped. Clip tests feed WAV bytes built in memory
 * or files in a scratch folder through the reader and the cache. The last tests cover the choice
 * of output and its opening on another thread. Resource root, clip cache, captured log and driver
 * variable are shared by the whole process, so tests set or clear them before relying on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/Scratch.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// What the system asked of its output, in order.
struct Journal {
    // One request to the backend. The value is the volume for starts and volume changes, and 0 for
    // pause, resume and stop.
    struct Call {
        std::string what;
        AudioBackend::Voice voice;
        float value;
    };
    std::vector<Call> calls;
    // Matches the whole name, so counting "start" leaves out "start-loop" and the music variants.
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& c : calls) n += c.what == what;
        return n;
    }
    // Searches from the newest call back; null when there was none. The pointer goes into the
    // vector, so use it before another frame adds calls or the journal is cleared.
    const Call* Last(const std::string& what) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->what == what) return &*it;
        return nullptr;
    }
};

// Plays nothing and writes each request to a journal it only refers to, so the journal has to live
// longer than the backend.
class RecordingBackend : public AudioBackend {
public:
    explicit RecordingBackend(Journal& j) : j_(j) {}
    std::string Name() const override { return "recording"; }
    // Loop and bus are folded into the recorded name: a looping clip on the music bus is
    // "start-loop-music". The voice is recorded before the counter moves on, so the entry carries
    // the same id the caller gets back.
    Voice Start(const AudioClipPtr&, bool loop, float volume, AudioBus bus) override {
        j_.calls.push_back(
            {std::string(loop ? "start-loop" : "start") + (bus == AudioBus::Music ? "-music" : ""), next_,
             volume});
        return next_++;
    }
    void SetVolume(Voice v, float volume) override { j_.calls.push_back({"volume", v, volume}); }
    void SetPaused(Voice v, bool paused) override { j_.calls.push_back({paused ? "pause" : "resume", v, 0}); }
    void Stop(Voice v) override { j_.calls.push_back({"stop", v, 0}); }

private:
    Journal& j_;
    // Ids count up from 1 and are not reused, so a restarted source shows up under a new voice.
    Voice next_ = 1;
};

// A mono clip of constant samples, as only its length matters here. The frame count is rounded, so
// a product that lands a hair below a whole number does not lose a frame; 0.25 s at 44100 Hz gives
// 11025 frames.
AudioClipPtr MakeClip(double seconds, int rate = 44100) {
    auto frames = static_cast<size_t>(std::llround(seconds * rate));
    return std::make_shared<AudioClip>("Test", rate, 1, std::vector<int16_t>(frames, 1000));
}

class AudioPlayback : public testing::Test {
protected:
    Journal journal;  // outlives the engine, whose shutdown still talks to the backend
    TestEngine engine;
    AudioSource* source = nullptr;

    void SetUp() override {
        // The system has to be in place before the first source is added. The engine owns it, and
        // through it the backend.
        engine.Install(engine::SystemSlot::Audio,
                       std::make_unique<AudioSystem>(std::make_unique<RecordingBackend>(journal)));
        source = engine.CreateNode("Speaker")->AddComponent<AudioSource>();
    }
    // Runs n frames of the same step; at the default 1/120 s, 30 frames make 0.25 s.
    void Frames(int n, float dt = 1.0f / 120.0f) {
        for (int i = 0; i < n; ++i) engine.RunFrame(dt);
    }
};

}  // namespace

// The frame that starts a source does not count; after that every frame's real time does, and the
// source stops in the frame in which its whole length has played. 0.3 s in steps of 0.01 (a float)
// falls a hair short of 0.3 and must still count as done.
TEST_F(AudioPlayback, NonLoopingClipStopsExactlyWhenItsLengthHasPlayed) {
    struct Case {
        double length;
        float dt;
        // Length divided by step: 0.5 s at 1/120 s is 60 counted frames. With the uncounted
        // starting frame the stop falls in the 61st, so the test looks just before and just after
        // that one.
        int frames;
    };
    for (Case c : {Case{0.5, 1.0f / 120.0f, 60}, Case{0.25, 1.0f / 60.0f, 15}, Case{0.3, 0.01f, 30}}) {
        SCOPED_TRACE(testing::Message() << c.length << " s at dt " << c.dt);
        source->SetClip(MakeClip(c.length));
        source->Play();
        Frames(1, c.dt);
        EXPECT_EQ(journal.Count("start"), 1);
        Frames(c.frames - 1, c.dt);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_EQ(journal.Count("stop"), 0);
        Frames(1, c.dt);
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_EQ(source->Time(), 0);
        EXPECT_EQ(journal.Count("stop"), 1);  // the output is told at once
        // The cases share one source and one journal, so the counts must begin at zero again for
        // the next.
        journal.calls.clear();
    }
}

TEST_F(AudioPlayback, LoopingClipKeepsPlayingOnOneVoice) {
    source->SetClip(MakeClip(0.1));
    source->SetLoop(true);
    source->Play();
    Frames(125);  // a little over ten rounds
    EXPECT_TRUE(source->IsPlaying());
    // 124 counted frames are 1.0333 s, which is ten rounds of 0.1 s and 0.0333 s into the
    // eleventh. The tolerance takes up the error of adding float steps.
    EXPECT_NEAR(source->Time(), 124 / 120.0 - 1.0, 1e-4);
    EXPECT_EQ(journal.Count("start-loop"), 1);
    EXPECT_EQ(journal.Count("stop"), 0);
    // Turning the loop off lets the current round finish.
    source->SetLoop(false);
    // 0.0667 s of the round is left, exactly 8 frames, so the stop is due in the last of them.
    Frames(8);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(journal.Count("stop"), 1);
}

TEST_F(AudioPlayback, PauseKeepsThePositionAndTimeScaleZeroDoesNotStopSound) {
    engine.SetTimeScale(0);  // the game's pause
    source->SetClip(MakeClip(0.5));
    source->Play();
    // The first frame only starts the source; the other 30 add up to 0.25 s, half the clip.
    Frames(31);
    double at = source->Time();
    EXPECT_NEAR(at, 0.25, 1e-6);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    // 100 frames are 0.83 s, longer than the whole clip, so a position that still moved would be
    // noticed.
    Frames(100);
    EXPECT_EQ(source->Time(), at);
    EXPECT_EQ(journal.Count("pause"), 1);
    source->UnPause();
    // The remaining 0.25 s take 30 frames, 29 here and one below. The first frame after resuming
    // counts in full, unlike the one that starts a source.
    Frames(29);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(journal.Count("resume"), 1);
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
    // Resuming goes on with the same voice; a second start would play the clip from the top.
    EXPECT_EQ(journal.Count("start"), 1);
}

TEST_F(AudioPlayback, VolumeIsKeptInRangeAndMirrored) {
    source->SetClip(MakeClip(1));
    source->SetVolume(0.4f);
    source->Play();
    Frames(1);
    ASSERT_NE(journal.Last("start"), nullptr);
    // A volume set before playing goes out with the start itself, so the sound does not begin at
    // full level and drop.
    EXPECT_FLOAT_EQ(journal.Last("start")->value, 0.4f);
    // Values outside 0 to 1 are pulled to the nearer end. NaN needs a case of its own: it fails
    // both comparisons of an ordinary clamp and would come through unchanged.
    for (auto [asked, kept] : {std::pair{0.25f, 0.25f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}}) {
        source->SetVolume(asked);
        EXPECT_EQ(source->Volume(), kept);
        Frames(1);
        EXPECT_EQ(journal.Last("volume")->value, kept);
    }
}

TEST_F(AudioPlayback, PlayStartsOverAndRemovalSilences) {
    source->SetClip(MakeClip(1));
    source->Play();
    Frames(10);
    source->Play();  // again: from the top, on a new voice
    // The position is reset by the call itself, while the new voice is only looked for after the
    // next frame.
    EXPECT_EQ(source->Time(), 0);
    Frames(1);
    EXPECT_EQ(journal.Count("start"), 2);
    EXPECT_EQ(journal.Count("stop"), 1);
    source->SetClip(MakeClip(1));  // a new clip stops the old one
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    Frames(1);
    Object::Destroy(&source->GetNode());
    Frames(1);
    // Three starts by now: the first play, the replay and the new clip. Each needs its stop, the
    // last one from the destroyed node, or a voice would sound on with no source to end it.
    EXPECT_EQ(journal.Count("stop"), journal.Count("start"));
    EXPECT_EQ(engine.GetSystem<AudioSystem>()->SourceCount(), 0u);
}

TEST_F(AudioPlayback, DisabledSourcesDoNotPlay) {
    source->SetClip(MakeClip(1));
    source->Play();
    Frames(1);
    source->GetNode().SetActive(false);
    // No frame is run in between: switching the node off silences the source and tells the output
    // at once.
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(journal.Count("stop"), 1);
    // Emptied so that the warning found below can only come from the refused play.
    Log::ClearCaptured();
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "AudioSource: cannot play a disabled source on 'Speaker'"));
}

// ---- clips from files ----

namespace {

// Builds a WAV file in memory: a 44-byte header and then silent data. Without data it ends after
// the format chunk, at 36 bytes. The arguments are written as given, so unsupported combinations
// can be made too.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, size_t dataBytes,
                         bool withData = true) {
    std::vector<uint8_t> b;
    // Byte by byte: g++ 12 at -O2 misreads a ranged insert here as an overflow (-Wstringop-overflow).
    auto put = [&b](const char* s) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
    };
    // WAV numbers are little-endian, so the low byte goes first whatever the machine's own order.
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&b](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    put("RIFF");
    // The overall RIFF size stays 0; files built this way load below, so the reader must not
    // depend on it.
    u32(0);
    put("WAVE");
    put("fmt ");
    u32(16);
    u16(format);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    if (withData) {
        put("data");
        u32(static_cast<uint32_t>(dataBytes));
        b.resize(b.size() + dataBytes, 0);
    }
    return b;
}

}  // namespace

TEST(Audio, WavFilesAreReadOrRejectedWithTheReason) {
    std::string error;
    // A stereo 16-bit frame is 4 bytes, so 22050 frames at 22050 Hz last one second.
    auto ok = AudioClip::FromWav(Wav(1, 2, 22050, 16, 22050 * 4), "Stereo", error);
    ASSERT_NE(ok, nullptr) << error;
    EXPECT_EQ(ok->Channels(), 2);
    EXPECT_DOUBLE_EQ(ok->Length(), 1.0);

    auto truncated = Wav(1, 1, 44100, 16, 44100 * 2);
    // The header still promises 88200 bytes but 44100 are left: 22050 mono frames, or 0.5 s.
    truncated.resize(truncated.size() - 44100);  // the data chunk cut in half still plays what is there
    auto half = AudioClip::FromWav(truncated, "Half", error);
    ASSERT_NE(half, nullptr) << error;
    EXPECT_DOUBLE_EQ(half->Length(), 0.5);

    auto fmtCut = Wav(1, 1, 44100, 16, 0, false);
    // The RIFF header takes 12 bytes and the chunk header 8, so 10 of the 16 format bytes remain.
    fmtCut.resize(30);
    struct Bad {
        std::vector<uint8_t> bytes;
        std::string reason;
    };
    for (auto& bad :
         std::vector<Bad>{{{}, "not a WAV file"},
                          {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a WAV file"},
                          {Wav(1, 1, 44100, 8, 100), "unsupported sample format (format 1, 8 bits)"},
                          {Wav(3, 1, 44100, 32, 100), "unsupported sample format (format 3, 32 bits)"},
                          {Wav(1, 6, 44100, 16, 120), "unsupported channel count 6"},
                          {Wav(1, 1, 0, 16, 100), "unsupported sample rate 0"},
                          {Wav(1, 1, 44100, 16, 0, false), "no data chunk"},
                          {fmtCut, "chunk 'fmt ' runs past the end"}}) {
        // Cleared so that a reason left by the case before cannot satisfy this one.
        error.clear();
        EXPECT_EQ(AudioClip::FromWav(bad.bytes, "Bad", error), nullptr);
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
    }
}

TEST(Audio, ClipsLoadByResourcePathOnceAndFailuresAreLogged) {
    auto root = ScratchPath("shaqi_audio_clips");
    std::filesystem::create_directories(root / "Audio/Clips");
    {
        // 882 bytes are 441 mono frames, the 0.01 s expected of the loaded clip.
        auto good = Wav(1, 1, 44100, 16, 882);
        std::ofstream(root / "Audio/Clips/Tick.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
        std::ofstream(root / "Audio/Clips/Broken.wav") << "this is no sound";
        // A link in the tree to a good sound outside it.
        std::filesystem::copy_file(root / "Audio/Clips/Tick.wav",
                                   root.parent_path() / "shaqi_outside_tick.wav",
                                   std::filesystem::copy_options::overwrite_existing);
        // Creating a link fails if the name is taken, so one left by an interrupted run is removed
        // first.
        std::filesystem::remove(root / "Audio/Clips/Link.wav");
        std::filesystem::create_symlink(root.parent_path() / "shaqi_outside_tick.wav",
                                        root / "Audio/Clips/Link.wav");
    }
    // Root and cache are global; both are put back at the end so that later tests do not see this
    // folder.
    std::string previous = Audio::ResourceRoot();
    Audio::SetResourceRoot(root.string());
    AudioClips::Clear();

    AudioClipPtr tick = AudioClips::Load("Audio/Clips/Tick");
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->Name(), "Tick");
    EXPECT_EQ(tick->Path(), "Audio/Clips/Tick");
    EXPECT_NEAR(tick->Length(), 0.01, 1e-9);
    // The same pointer, not just an equal clip: the second load is answered from the cache.
    EXPECT_EQ(AudioClips::Load("Audio/Clips/Tick"), tick);

    Log::ClearCaptured();
    EXPECT_EQ(AudioClips::Load("Audio/Clips/Missing"), nullptr);
    EXPECT_EQ(AudioClips::Load("Audio/Clips/Broken"), nullptr);
    EXPECT_EQ(AudioClips::Load("../outside"), nullptr);
    EXPECT_EQ(AudioClips::Load("Audio/Clips/Link"), nullptr);
    auto& log = Log::Captured();
    // One entry for each failed load, in the order of the calls, so the checks below can go by
    // index.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[0].text.find("cannot load audio clip 'Audio/Clips/Missing': cannot open"),
              std::string::npos);
    EXPECT_NE(log[1].text.find("Broken.wav': not a WAV file"), std::string::npos);
    EXPECT_EQ(log[2].text, "'../outside' is not a resource path inside the resource root");
    EXPECT_EQ(log[3].text, "'Audio/Clips/Link' leads outside the resource root");
    for (auto& e : log) EXPECT_EQ(e.level, LogLevel::Error);

    // The same path under another root is another clip.
    Audio::SetResourceRoot((root / "Audio").string());
    EXPECT_EQ(AudioClips::Load("Clips/Tick")->Length(), tick->Length());
    // The cache tells clips apart by root as well as path, so Tick is held twice. The four failed
    // loads left nothing in it.
    EXPECT_EQ(AudioClips::Count(), 2u);

    Audio::SetResourceRoot(previous);
    AudioClips::Clear();
    std::filesystem::remove_all(root);
    // The copy lies beside the root, out of reach of the line above, which removes the link but
    // not its target.
    std::filesystem::remove(root.parent_path() / "shaqi_outside_tick.wav");
}

TEST(Audio, SourceFieldsReadFromData) {
    TestEngine engine;
    const ComponentType* type = TypeRegistry::Get().Find("AudioSource");
    ASSERT_NE(type, nullptr);
    auto* s = engine.CreateNode("n")->AddComponent<AudioSource>();
    LoadContext ctx;
    std::string err;
    EXPECT_TRUE(type->FindField("loop")->read(*s, Json(true), ctx, err));
    // Too high a volume is not an error in data: the read succeeds and the source keeps 1.
    EXPECT_TRUE(type->FindField("volume")->read(*s, Json(3.0), ctx, err));
    EXPECT_TRUE(type->FindField("playOnAwake")->read(*s, Json(true), ctx, err));
    EXPECT_TRUE(s->Loop());
    EXPECT_EQ(s->Volume(), 1.0f);
    EXPECT_FALSE(type->FindField("clip")->read(*s, Json("Audio/Clips/NoSuchClip"), ctx, err));
    EXPECT_NE(err.find("cannot load audio clip 'Audio/Clips/NoSuchClip'"), std::string::npos) << err;
    EXPECT_FALSE(type->FindField("clip")->read(*s, Json(5), ctx, err));
    // Compared whole, so the text of the clip failure before it must have been replaced, not added
    // to.
    EXPECT_EQ(err, "expected an audio clip path, got number");
}

// The window build opens SDL2_mixer (tests run it on SDL's dummy driver) and falls back to silence,
// with a warning, when no device opens.
TEST(Audio, OutputIsTheMixerOrSilentWithAWarning) {
    const char* was = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate what getenv returned; the old pointer serves afterwards
    // only to tell whether the variable was set.
    std::string saved = was ? was : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        TestEngine engine;
        auto* sys = engine.Install(engine::SystemSlot::Audio, AudioSystem::Create(false));
        sys->WaitForOutput();
        ASSERT_EQ(sys->Backend().Name(), "SDL2_mixer");
        std::vector<AudioSource*> sources;
        // More sources than the mixer's first channels: it grows rather than drop sounds.
        for (int i = 0; i < 80; ++i) {
            auto* s = engine.CreateNode("s")->AddComponent<AudioSource>();
            // Lengths run from 0.05 to 0.09 s and every seventh source loops. The 20 frames count
            // 19 steps, 0.158 s, so source 1 has ended by then while source 7 goes on.
            s->SetClip(MakeClip(0.05 + 0.01 * (i % 5)));
            s->SetLoop(i % 7 == 0);
            s->Play();
            sources.push_back(s);
        }
        for (int f = 0; f < 20; ++f) {
            // Source 3 lasts 0.08 s and has played about 0.033 s here, so the pause meets a live
            // voice.
            if (f == 5) sources[3]->Pause();
            if (f == 6) sources[3]->UnPause();
            // Source 0 loops, so it is still sounding when its node goes. Its pointer in the list
            // must not be used after this.
            if (f == 8) Object::Destroy(&sources[0]->GetNode());
            engine.RunFrame(1.0f / 120.0f);
        }
        EXPECT_TRUE(sources[7]->IsPlaying());
        EXPECT_FALSE(sources[1]->IsPlaying());
    }
    {
        Log::ClearCaptured();
        // SDL has no driver of this name, so opening the device fails.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        TestEngine engine;
        auto* sys = engine.Install(engine::SystemSlot::Audio, AudioSystem::Create(false));
        sys->WaitForOutput();
        EXPECT_EQ(sys->Backend().Name(), "silent");
        ASSERT_FALSE(Log::Captured().empty());
        EXPECT_EQ(Log::Captured().back().level, LogLevel::Warning);
        EXPECT_NE(Log::Captured().back().text.find("the game runs without sound"), std::string::npos);
    }
    TestEngine headless;
    EXPECT_EQ(headless.Install(engine::SystemSlot::Audio, AudioSystem::Create(true))->Backend().Name(),
              "silent");
    if (was)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// The output opens on a thread of its own after the first frame, and the frames go on silent
// meanwhile; what still plays when it arrives is started on it (paused ones paused), what ended
// is not.
TEST(Audio, TheOutputOpensWithoutHoldingUpTheFrames) {
    Journal journal;
    std::promise<void> release;
    // A shared future can be copied, and so can the function that captures it; a plain future
    // would make that function move-only.
    std::shared_future<void> released = release.get_future().share();
    bool opened = false;
    TestEngine engine;
    auto* sys = engine.Install(
        engine::SystemSlot::Audio, AudioSystem::Opening([&journal, released, &opened](std::string&) {
            // Keeps the opening thread waiting until the test lets go, so the silent stretch lasts
            // as long as the test wants and not as long as a device takes.
            released.wait();
            opened = true;
            return std::unique_ptr<AudioBackend>(std::make_unique<RecordingBackend>(journal));
        }));
    auto source = [&](double seconds, bool loop) {
        auto* s = engine.CreateNode("s")->AddComponent<AudioSource>();
        s->SetClip(MakeClip(seconds));
        s->SetLoop(loop);
        s->Play();
        return s;
    };
    AudioSource* music = source(2, true);
    // 0.05 s are 6 frames, so this one ends well within the 20 silent frames.
    AudioSource* blip = source(0.05, false);
    AudioSource* held = source(1, true);
    for (int f = 0; f < 20; ++f) {
        if (f == 3) held->Pause();
        engine.RunFrame(1.0f / 120.0f);
    }
    EXPECT_EQ(sys->Backend().Name(), "silent");
    // Its time ran out although no output was there: position follows the frames, not the device.
    EXPECT_FALSE(blip->IsPlaying());
    release.set_value();
    sys->WaitForOutput();
    EXPECT_TRUE(opened);
    // The sources are carried over to the new output by a frame, so one is run after the wait.
    engine.RunFrame(1.0f / 120.0f);
    EXPECT_EQ(sys->Backend().Name(), "recording");
    // The music and the held source. The held one is started too and then paused, which gives it a
    // voice to resume later.
    EXPECT_EQ(journal.Count("start-loop"), 2);
    EXPECT_EQ(journal.Count("start"), 0);
    EXPECT_EQ(journal.Count("pause"), 1);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(held->IsPaused());
}
