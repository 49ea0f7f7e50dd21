// Bot fights heard through the engine's own mix, offline: what a player would hear in a window, with
// the trace of the same frames to say when each blow, parry and break landed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "engine/audio/Audio.h"
#include "support/RunShaqi.h"
#include "support/Scratch.h"

namespace {

using Json = nlohmann::json;
constexpr double kFull = 32767;

double Db(double level) {
    return level > 0 ? 20 * std::log10(level) : -200;
}

struct Heard {
    std::string scene;
    std::shared_ptr<engine::AudioClip> mix;  // stereo, 44.1 kHz
    std::vector<Json> lines;                 // the trace, a line a frame
    std::string out;                         // what the run printed
    int rate() const { return mix->SampleRate(); }
    size_t frames() const { return mix->Frames(); }
    // Both sides together.
    double Mono(size_t f) const { return (mix->Samples()[2 * f] + mix->Samples()[2 * f + 1]) / (2 * kFull); }
};

Heard Play(const std::string& scene, const std::string& args, const std::string& tag) {
    Heard h;
    h.scene = scene;
    auto wav = ScratchPath("shaqi_sound_" + tag + ".wav").string();
    auto trace = ScratchPath("shaqi_sound_" + tag + ".jsonl").string();
    ProcessRun r = Shaqi("--scene " + scene + " " + args + " --audio-out " + wav + " --trace " + trace);
    h.out = r.out;
    EXPECT_EQ(r.code, 0) << r.out;
    std::string error;
    h.mix = engine::AudioClip::FromWavFile(wav, error);
    EXPECT_NE(h.mix, nullptr) << error;
    std::ifstream in(trace);
    for (std::string text; std::getline(in, text);) h.lines.push_back(Json::parse(text));
    std::filesystem::remove(wav);
    std::filesystem::remove(trace);
    return h;
}

// ---- what the trace says happened ----

enum class Kind { Blow, Parry, WhiteLightParry, Break };
const char* NameOf(Kind k) {
    switch (k) {
        case Kind::Blow:
            return "blow";
        case Kind::Parry:
            return "parry";
        case Kind::WhiteLightParry:
            return "white-light parry";
        case Kind::Break:
            return "break";
    }
    return "";
}

struct Moment {
    Kind kind;
    double time;  // real seconds, at the end of the frame it landed in
    uint64_t frame;
};

// Blows that landed (a minion's death throes take none), parries and ShaQi breaks.
std::vector<Moment> MomentsOf(const Heard& h) {
    std::vector<Moment> out;
    const Json* before = nullptr;
    for (const Json& line : h.lines) {
        bool dying = false;
        if (before && before->contains("minions"))
            for (auto& m : (*before)["minions"]) dying |= m["state"] == "DieState";
        for (auto& hit : line.value("hits", Json::array())) {
            bool onPlayer = hit["receiver"] == "Player";
            Moment m{Kind::Blow, line["realTime"].get<double>(), line["frame"].get<uint64_t>()};
            if (hit["broke"].get<bool>()) {
                m.kind = Kind::Break;
            } else if (hit["parried"].get<bool>()) {
                bool blue = false;
                for (auto& minion : line.value("minions", Json::array()))
                    blue |= minion["attackType"] == "Blue";
                m.kind = onPlayer && hit["perfect"].get<bool>() && blue ? Kind::WhiteLightParry : Kind::Parry;
            } else if (hit["damage"].get<int>() <= 0 || (!onPlayer && dying)) {
                continue;  // a pre-attack the guard was not up for, or a blow on the dead
            }
            out.push_back(m);
        }
        before = &line;
    }
    return out;
}

// ---- what the mix says ----

// Energy of the mix's second difference (its high end, where every blow, clash and crack starts,
// standing out from a ringing warning or the music) in 1 ms blocks.
std::vector<double> Attacks(const Heard& h) {
    const double perBlock = h.rate() / 1000.0;
    std::vector<double> blocks(static_cast<size_t>(h.frames() / perBlock));
    double x1 = 0, x2 = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        size_t from = static_cast<size_t>(b * perBlock), to = static_cast<size_t>((b + 1) * perBlock);
        double e = 0;
        for (size_t f = from; f < to; ++f) {
            double x = h.Mono(f), d = x - 2 * x1 + x2;
            e += d * d;
            x2 = x1, x1 = x;
        }
        blocks[b] = e / static_cast<double>(to - from);
    }
    return blocks;
}

// Milliseconds from `time` to the first block at least 6 dB above the 20 ms before it; -1 if none
// within `within` ms.
int OnsetAfter(const std::vector<double>& blocks, double time, int within) {
    const auto at = static_cast<size_t>(time * 1000);
    if (at < 20 || at + within >= blocks.size()) return -2;  // too near an end to tell
    double before = 0;
    for (size_t b = at - 20; b < at; ++b) before += blocks[b] / 20;
    for (int ms = 0; ms <= within; ++ms)
        if (blocks[at + ms] >= 4 * before && blocks[at + ms] > 1e-9) return ms;
    return -1;
}

// Loudness as the ear weighs it (BS.1770's K filter: a shelf up above 1.5 kHz, a cut below 40 Hz).
std::vector<double> KWeighted(const Heard& h) {
    struct Biquad {
        double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double operator()(double x) {
            double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            return y;
        }
    };
    const double fs = h.rate(), pi = 3.14159265358979323846;
    double k = std::tan(pi * 1681.974450955533 / fs), q = 0.7071752369554196;
    double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(pi * 38.13547087602444 / fs), q = 0.5003270373238773, a0 = 1 + k / q + k * k;
    Biquad cut{1 / a0, -2 / a0, 1 / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    std::vector<double> out(h.frames());
    for (size_t f = 0; f < out.size(); ++f) out[f] = cut(shelf(h.Mono(f)));
    return out;
}

double LoudnessOver(const std::vector<double>& weighted, int rate, double from, double seconds) {
    auto a = static_cast<size_t>(from * rate);
    auto b = std::min(weighted.size(), a + static_cast<size_t>(seconds * rate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += weighted[i] * weighted[i];
    return b > a ? 10 * std::log10(sum / static_cast<double>(b - a) + 1e-20) : -200;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -200;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// 45 s of the bot in each fight scene (both at once), heard through the engine's mix:
// - blows stacking up never reach full scale, and the loudest moments keep 3 dB of headroom: the mix
//   is balanced below the limiter, which only guards against what these fights never bring;
// - each blow that landed, each parry and each break starts a sound heard within 30 ms (the trace's
//   frames and the mix's samples share one clock);
// - a break and a perfect parry of a white-light blow are the loudest moments, and a parry is louder
//   than a blow, each moment weighed over the 0.4 s after it as the ear weighs it.
TEST(SoundCheck, BotFightsAreHeardCleanOnTimeAndInProportion) {
    auto teach =
        std::async(std::launch::async, [] { return Play("TeachModeScene", "--bot --seconds 45", "teach"); });
    auto endless = std::async(std::launch::async,
                              [] { return Play("EndlessModeScene", "--bot --seconds 45", "endless"); });
    const Heard fights[] = {teach.get(), endless.get()};
    std::map<Kind, std::vector<double>> loudness;
    for (const Heard& h : fights) {
        SCOPED_TRACE(h.scene);
        ASSERT_TRUE(h.mix);
        EXPECT_GE(h.mix->Length(), 44.9);

        int peak = 0;
        size_t atFull = 0, peakAt = 0;
        const auto& s = h.mix->Samples();
        for (size_t i = 0; i < s.size(); ++i) {
            int a = std::abs(static_cast<int>(s[i]));
            atFull += a >= 32767;
            if (a > peak) peak = a, peakAt = i / 2;
        }
        EXPECT_EQ(atFull, 0u);
        // The peak bounds every window's: the loudest 0.4 s too.
        EXPECT_LT(Db(peak / kFull), -3.0) << "at " << peakAt / double(h.rate()) << " s";
        EXPECT_GT(Db(peak / kFull), -12.0);  // and the fight is heard

        auto blocks = Attacks(h);
        auto weighted = KWeighted(h);
        std::map<Kind, int> seen;
        for (const Moment& m : MomentsOf(h)) {
            int ms = OnsetAfter(blocks, m.time, 30);
            if (ms == -2) continue;
            ++seen[m.kind];
            EXPECT_GE(ms, 0) << "a " << NameOf(m.kind) << " at " << m.time << " s (frame " << m.frame
                             << ") is not heard within 30 ms";
            loudness[m.kind].push_back(LoudnessOver(weighted, h.rate(), m.time, 0.4));
        }
        // Each fight brought each of them, so no check is an empty one.
        EXPECT_GT(seen[Kind::Blow], 0);
        EXPECT_GT(seen[Kind::Parry] + seen[Kind::WhiteLightParry], 0);
        EXPECT_GT(seen[Kind::Break], 0);
    }
    for (Kind k : {Kind::Blow, Kind::Parry, Kind::WhiteLightParry, Kind::Break})
        ASSERT_FALSE(loudness[k].empty()) << "no " << NameOf(k) << " in the fights";
    const double blow = Median(loudness[Kind::Blow]), parry = Median(loudness[Kind::Parry]);
    const double white = Median(loudness[Kind::WhiteLightParry]), brk = Median(loudness[Kind::Break]);
    EXPECT_GT(brk, parry + 1) << "break " << brk << ", parry " << parry;
    EXPECT_GT(white, parry + 1) << "white-light parry " << white << ", parry " << parry;
    EXPECT_GT(parry, blow + 1) << "parry " << parry << ", blow " << blow;
}

// The music comes with the fight scene, also when the run starts in it; the menu has none.
TEST(SoundCheck, AFightSceneStartedDirectlyHasItsMusicFromTheStart) {
    struct Case {
        const char* scene;
        bool music;
    };
    for (Case c :
         {Case{"TeachModeScene", true}, Case{"EndlessModeScene", true}, Case{"MainMenuScene", false}}) {
        SCOPED_TRACE(c.scene);
        Heard h = Play(c.scene, "--seconds 0.6", std::string("music_") + c.scene);
        ASSERT_TRUE(h.mix);
        // Before anything in the scene makes a sound of its own.
        double sum = 0;
        const size_t from = h.rate() / 10, to = h.rate() / 2;
        for (size_t f = from; f < to; ++f) sum += h.Mono(f) * h.Mono(f);
        double rms = Db(std::sqrt(sum / static_cast<double>(to - from)));
        if (c.music)
            EXPECT_GT(rms, -45.0);
        else
            EXPECT_EQ(rms, -200);
        bool musicStarted = false;
        for (auto& line : h.lines)
            for (auto& s : line.value("sounds", Json::array())) musicStarted |= s.value("music", false);
        EXPECT_EQ(musicStarted, c.music);
    }
}

// The offline mix is for headless runs (a window plays its sound), and its file is written whole or
// not at all, as the other outputs are.
TEST(SoundCheck, TheOfflineMixIsAHeadlessOutputLikeTheOthers) {
    app::AppOptions o;
    const char* window[] = {"shaqi", "--audio-out", "x.wav"};
    auto r = app::ParseCommandLine(3, window, o);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--audio-out"), std::string::npos) << r.err;

    std::string missing = ScratchPath("shaqi_no_folder").string() + "/deeper";
    struct Case {
        std::string file;
        int code;
        std::string message;
    };
    for (const Case& c : {Case{"/dev/full", 1, "/dev/full: cannot be written"},
                          Case{missing + "/a.wav", 1, missing + "/a.wav: cannot be written"}}) {
        ProcessRun run = Shaqi("--frames 2 --audio-out " + c.file);
        EXPECT_EQ(run.code, c.code) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    EXPECT_FALSE(std::filesystem::exists(missing));
}
