/*
 * Turns a JSON sound recipe into samples and writes them as a 16-bit WAV. Render reads the voices,
 * adds those that Sequence makes from a music block, renders each alone to mono and pans it into
 * one shared mix. The mix then passes through compressor, limiter, echo and reverb, is folded onto
 * itself for a loop, freed of offset and scaled to its peak. Values are checked as they are read,
 * and Fail gets the path of a bad one. Noise comes from seeded generators, so the order in which
 * random numbers are drawn is part of the result.
 */
#include "tools/synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Deterministic noise: the same recipe gives the same file on every machine.
class Rng {
public:
    // The added constant keeps seed 0 from giving a zero state, which the shifts in Next could
    // never leave.
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    // An xorshift generator; the multiplication scrambles only the returned value, not the state.
    uint64_t Next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 2685821657736338717ull;
    }
    // Keeps 53 bits, as many as a double holds exactly, so the result cannot round up to 1.
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double Bipolar() { return Uniform() * 2 - 1; }

private:
    uint64_t s_;
};

double Number(const Json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, std::string("expected a number, got ") + j.type_name());
    return j.get<double>();
}

// Only a missing key gives the fallback; a key holding null or text fails in Number.
double NumberOr(const Json& obj, const char* key, double fallback, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    return Number(*it, where + "." + key);
}

void CheckKeys(const Json& obj, const std::set<std::string>& allowed, const std::string& where) {
    if (!obj.is_object()) Fail(where, std::string("expected an object, got ") + obj.type_name());
    for (auto& [key, value] : obj.items())
        if (!allowed.count(key)) Fail(where, "unknown key \"" + key + "\"");
}

// A value over a voice's time: a number; keys [[t, v], ...] joined by straight lines; or
// {"from": a, "to": b, "time": t, "curve": "exp" | "linear"} (exp by default: pitch and cutoff
// slides sound even that way).
class Param {
public:
    Param() = default;
    explicit Param(double v) : keys_{{0, v}} {}
    static Param Read(const Json& j, const std::string& where) {
        Param p;
        if (j.is_number()) {
            p.keys_ = {{0, j.get<double>()}};
        } else if (j.is_array()) {
            if (j.empty()) Fail(where, "a curve needs at least one key");
            double last = -1e300;
            for (size_t i = 0; i < j.size(); ++i) {
                auto& k = j[i];
                std::string w = where + "[" + std::to_string(i) + "]";
                if (!k.is_array() || k.size() != 2) Fail(w, "expected a key [t, v]");
                double t = Number(k[0], w), v = Number(k[1], w);
                // Equal times are allowed and make a jump: At steps past both keys, so it never
                // divides by a zero span.
                if (t < last) Fail(w, "keys must be in time order");
                last = t;
                p.keys_.push_back({t, v});
            }
        } else if (j.is_object()) {
            CheckKeys(j, {"from", "to", "time", "curve"}, where);
            if (!j.contains("from") || !j.contains("to") || !j.contains("time"))
                Fail(where, "a slide needs \"from\", \"to\" and \"time\"");
            double a = Number(j["from"], where + ".from"), b = Number(j["to"], where + ".to");
            double t = Number(j["time"], where + ".time");
            // At divides by this time.
            if (t <= 0) Fail(where + ".time", "must be above 0");
            std::string curve = j.value("curve", std::string("exp"));
            if (curve != "exp" && curve != "linear") Fail(where + ".curve", "expected \"exp\" or \"linear\"");
            p.exp_ = curve == "exp";
            // The exponential form raises b / a to a power, which has no meaning for a zero start
            // or a change of sign.
            if (p.exp_ && (a <= 0 || b <= 0)) Fail(where, "an exp slide needs values above 0");
            p.keys_ = {{0, a}, {t, b}};
        } else {
            Fail(where, "expected a number, keys [[t, v], ...] or a slide {from, to, time}");
        }
        return p;
    }
    // Times must not decrease between calls on one cursor (voices render forwards).
    double At(double t, size_t& cursor) const {
        if (keys_.size() == 1 || t <= keys_[0].t) return keys_[0].v;
        while (cursor + 1 < keys_.size() && keys_[cursor + 1].t <= t) ++cursor;
        // Past the last key its value holds, so a finished slide stays at "to".
        if (cursor + 1 >= keys_.size()) return keys_.back().v;
        auto& a = keys_[cursor];
        auto& b = keys_[cursor + 1];
        double u = (t - a.t) / (b.t - a.t);
        // Halfway from 400 to 100 the exponential form gives 200, equal steps in pitch, and the
        // linear one 250.
        return exp_ ? a.v * std::pow(b.v / a.v, u) : a.v + (b.v - a.v) * u;
    }
    bool Constant() const { return keys_.size() == 1; }
    double First() const { return keys_[0].v; }

private:
    struct Key {
        double t, v;
    };
    std::vector<Key> keys_{{0, 0}};
    bool exp_ = false;
};

// A cursor per use so that a Param may be read at its own pace.
struct ParamReader {
    // Not owned: the Param must outlive the reader.
    const Param* p;
    size_t cursor = 0;
    double operator()(double t) { return p->At(t, cursor); }
};

// Topology-preserving state-variable filter: stable while its cutoff moves.
class Svf {
public:
    enum class Type { Lowpass, Highpass, Bandpass };
    // k is the damping, the inverse of q. The floor on q avoids a division by zero and keeps k at
    // 20 or less.
    Svf(Type type, double q) : type_(type), k_(1.0 / std::max(0.05, q)) {}
    double Process(double x, double cutoff, double fs) {
        // The tangent below runs to infinity at half the sample rate, so the cutoff stops at 0.45
        // of it, 19845 Hz at 44100.
        cutoff = std::clamp(cutoff, 10.0, fs * 0.45);
        // Worked out afresh for each sample, since the cutoff may move between calls.
        double g = std::tan(kPi * cutoff / fs);
        double a1 = 1 / (1 + g * (g + k_));
        double a2 = g * a1, a3 = g * a2;
        double v3 = x - ic2_;
        double v1 = a1 * ic1_ + a2 * v3;
        double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        // The two integrator states carry the filter's memory. They are updated only after v1 and
        // v2 have been solved from the old values.
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        switch (type_) {
            case Type::Lowpass:
                return v2;
            case Type::Highpass:
                // What is left of the input once its band and low parts are taken away.
                return x - k_ * v1 - v2;
            case Type::Bandpass:
                return k_ * v1;  // unity gain at the centre
        }
        return v2;
    }

private:
    Type type_;
    double k_;
    double ic1_ = 0, ic2_ = 0;
};

// Correction that rounds off a jump of a naive waveform at phase 0, to reduce aliasing. t is the
// phase in [0, 1) and dt its step per sample. Within one step after the jump it rises from -1 to
// 0, and within one step before it from 0 to 1; elsewhere it is 0. With dt 0 neither test holds,
// so nothing is divided by it.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

enum class Osc { Sine, Triangle, Square, Saw, Noise, Pluck };

struct FilterSpec {
    Svf::Type type;
    Param freq;
    double q;
};

struct Formant {
    Param freq;
    double q, gain;
};

struct Partial {
    double ratio, gain, decay;  // decay: seconds to -60 dB, 0 for none
};

// A voice after checking. The initial values are what a recipe gets for the keys it leaves out.
// Times are in seconds; start counts from the beginning of the sound, the others from the voice's
// own.
struct Voice {
    Osc osc = Osc::Sine;
    double start = 0, length = 0.1;
    Param freq{440}, pitch{0};  // pitch: semitones on top of freq
    double duty = 0.5;
    std::string color = "white";
    double a = 0.002, d = 0.1, s = 1, r = 0.05;
    double gain = 1, pan = 0, drive = 0, noiseMix = 0;
    double vibRate = 0, vibDepth = 0, vibDelay = 0;
    bool fm = false;
    double fmRatio = 1;
    Param fmIndex{0};
    std::vector<Partial> partials;
    double pluckDecay = 1.5, pluckBrightness = 0.6;
    std::vector<FilterSpec> filters;
    std::vector<Formant> formants;
    bool reverse = false;
    // The release sounds after length, not within it.
    double End() const { return start + length + r; }
};

Svf::Type FilterType(const Json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "expected \"lowpass\", \"highpass\" or \"bandpass\"");
    std::string t = j.get<std::string>();
    if (t == "lowpass") return Svf::Type::Lowpass;
    if (t == "highpass") return Svf::Type::Highpass;
    if (t == "bandpass") return Svf::Type::Bandpass;
    // No return follows, so this function depends on Fail not coming back.
    Fail(where, "unknown filter type \"" + t + "\"");
}

FilterSpec ReadFilter(const Json& j, const std::string& where) {
    CheckKeys(j, {"type", "freq", "q"}, where);
    if (!j.contains("type") || !j.contains("freq")) Fail(where, "a filter needs \"type\" and \"freq\"");
    return {FilterType(j["type"], where + ".type"), Param::Read(j["freq"], where + ".freq"),
            NumberOr(j, "q", 0.707, where)};
}

// Reads handwritten voices and the notes from Sequence alike. A key that the chosen oscillator has
// no use for is accepted without effect, such as duty on a sine.
Voice ReadVoice(const Json& j, const std::string& where) {
    static const std::set<std::string> keys = {
        "osc",      "start", "length",     "freq",   "pitch",    "duty",    "color",
        "env",      "gain",  "pan",        "drive",  "noise",    "vibrato", "fm",
        "partials", "decay", "brightness", "filter", "formants", "reverse", "comment"};
    CheckKeys(j, keys, where);
    Voice v;
    if (!j.contains("osc") || !j["osc"].is_string()) Fail(where, "a voice needs \"osc\"");
    static const std::pair<const char*, Osc> oscs[] = {{"sine", Osc::Sine},     {"triangle", Osc::Triangle},
                                                       {"square", Osc::Square}, {"saw", Osc::Saw},
                                                       {"noise", Osc::Noise},   {"pluck", Osc::Pluck}};
    std::string osc = j["osc"].get<std::string>();
    bool found = false;
    for (auto& [name, o] : oscs)
        if (osc == name) {
            v.osc = o;
            found = true;
        }
    if (!found) Fail(where + ".osc", "unknown oscillator \"" + osc + "\"");
    v.start = NumberOr(j, "start", 0, where);
    v.length = NumberOr(j, "length", 0.1, where);
    if (v.start < 0 || v.length < 0) Fail(where, "start and length must not be negative");
    if (j.contains("freq")) v.freq = Param::Read(j["freq"], where + ".freq");
    if (j.contains("pitch")) v.pitch = Param::Read(j["pitch"], where + ".pitch");
    // Clamped rather than refused: at 0 or 1 the square would never change sides and make no tone.
    v.duty = std::clamp(NumberOr(j, "duty", 0.5, where), 0.05, 0.95);
    if (j.contains("color")) {
        // A value that is not text becomes "", which the next check refuses with the same message.
        v.color = j["color"].is_string() ? j["color"].get<std::string>() : "";
        if (v.color != "white" && v.color != "pink" && v.color != "brown")
            Fail(where + ".color", "expected \"white\", \"pink\" or \"brown\"");
    }
    if (j.contains("env")) {
        auto& e = j["env"];
        std::string w = where + ".env";
        CheckKeys(e, {"a", "d", "s", "r"}, w);
        v.a = NumberOr(e, "a", v.a, w);
        v.d = NumberOr(e, "d", v.d, w);
        v.s = NumberOr(e, "s", v.s, w);
        v.r = NumberOr(e, "r", v.r, w);
        // s is a level relative to the attack's peak, while the other three are times.
        if (v.a < 0 || v.d < 0 || v.r < 0 || v.s < 0 || v.s > 1)
            Fail(w, "times must not be negative, s in 0..1");
    }
    v.gain = NumberOr(j, "gain", 1, where);
    v.pan = std::clamp(NumberOr(j, "pan", 0, where), -1.0, 1.0);
    v.drive = NumberOr(j, "drive", 0, where);
    v.noiseMix = std::clamp(NumberOr(j, "noise", 0, where), 0.0, 1.0);
    if (j.contains("vibrato")) {
        auto& vb = j["vibrato"];
        std::string w = where + ".vibrato";
        CheckKeys(vb, {"rate", "depth", "delay"}, w);
        // An empty vibrato object still switches it on, at 5 Hz and 0.2 semitones. Without the
        // object the depth stays 0, which RenderVoice takes as off.
        v.vibRate = NumberOr(vb, "rate", 5, w);
        v.vibDepth = NumberOr(vb, "depth", 0.2, w);
        v.vibDelay = NumberOr(vb, "delay", 0, w);
    }
    // RenderVoice applies fm, and the partials below, to the sine oscillator only.
    if (j.contains("fm")) {
        auto& f = j["fm"];
        std::string w = where + ".fm";
        CheckKeys(f, {"ratio", "index"}, w);
        v.fm = true;
        v.fmRatio = NumberOr(f, "ratio", 1, w);
        if (f.contains("index")) v.fmIndex = Param::Read(f["index"], w + ".index");
    }
    if (j.contains("partials")) {
        auto& ps = j["partials"];
        if (!ps.is_array()) Fail(where + ".partials", "expected [[ratio, gain, decay?], ...]");
        for (size_t i = 0; i < ps.size(); ++i) {
            std::string w = where + ".partials[" + std::to_string(i) + "]";
            auto& p = ps[i];
            if (!p.is_array() || p.size() < 2 || p.size() > 3) Fail(w, "expected [ratio, gain, decay?]");
            // A partial without a third number gets decay 0 and so does not fade by itself.
            v.partials.push_back({Number(p[0], w), Number(p[1], w), p.size() == 3 ? Number(p[2], w) : 0.0});
        }
    }
    v.pluckDecay = NumberOr(j, "decay", v.pluckDecay, where);
    v.pluckBrightness = std::clamp(NumberOr(j, "brightness", v.pluckBrightness, where), 0.0, 1.0);
    if (j.contains("filter")) {
        auto& f = j["filter"];
        // One filter or a list. A list runs in series, in the order written.
        if (f.is_array()) {
            for (size_t i = 0; i < f.size(); ++i)
                v.filters.push_back(ReadFilter(f[i], where + ".filter[" + std::to_string(i) + "]"));
        } else {
            v.filters.push_back(ReadFilter(f, where + ".filter"));
        }
    }
    if (j.contains("formants")) {
        auto& fs = j["formants"];
        if (!fs.is_array()) Fail(where + ".formants", "expected a list of {freq, q, gain}");
        for (size_t i = 0; i < fs.size(); ++i) {
            std::string w = where + ".formants[" + std::to_string(i) + "]";
            CheckKeys(fs[i], {"freq", "q", "gain"}, w);
            if (!fs[i].contains("freq")) Fail(w, "a formant needs \"freq\"");
            v.formants.push_back({Param::Read(fs[i]["freq"], w + ".freq"), NumberOr(fs[i], "q", 8, w),
                                  NumberOr(fs[i], "gain", 1, w)});
        }
    }
    if (j.contains("reverse")) {
        if (!j["reverse"].is_boolean()) Fail(where + ".reverse", "expected a boolean");
        v.reverse = j["reverse"].get<bool>();
    }
    return v;
}

// Linear attack; decay and release fall exponentially (as struck and plucked things do), the
// release reaching silence exactly at its end.
double Envelope(const Voice& v, double t) {
    // Level while the note is held, u seconds after its start.
    auto held = [&](double u) {
        if (u < v.a) return v.a > 0 ? u / v.a : 1.0;
        if (v.d <= 0) return v.s;
        // The factor 5 leaves under 1% of the fall at the end of d: with s 0.5 and d 0.1, the
        // level 0.1 seconds after the attack is about 0.503.
        return v.s + (1 - v.s) * std::exp(-(u - v.a) * 5 / v.d);
    };
    if (t <= v.length) return held(t);
    if (v.r <= 0) return 0;
    double u = (t - v.length) / v.r;
    if (u >= 1) return 0;
    // The release starts from the level reached at length, so a note that ends during its attack
    // does not jump. The factor (1 - u) brings the curve to zero; halfway through, about 7% is
    // left.
    return held(v.length) * std::exp(-u * 4) * (1 - u);
}

// Renders one voice to mono, counting time from its own start; Render places and pans the result.
// Each sample goes through oscillator, added noise, filters, formants, drive and finally envelope
// and gain. Voices of zero length and release give an empty buffer.
std::vector<float> RenderVoice(const Voice& v, int fs, Rng& rng) {
    size_t n = static_cast<size_t>(std::ceil((v.length + v.r) * fs));
    std::vector<float> out(n);
    ParamReader freq{&v.freq}, pitch{&v.pitch}, fmIndex{&v.fmIndex};
    // These run parallel to the filters and formants below: index k pairs a filter's state with
    // the reader of its moving frequency.
    std::vector<ParamReader> filterFreq, formantFreq;
    std::vector<Svf> filters, formants;
    for (auto& f : v.filters) {
        filters.emplace_back(f.type, f.q);
        filterFreq.push_back({&f.freq});
    }
    for (auto& f : v.formants) {
        formants.emplace_back(Svf::Type::Bandpass, f.q);
        formantFreq.push_back({&f.freq});
    }
    double phase = 0, modPhase = 0;
    // Each partial keeps its own phase. Multiplying the wrapped main phase by a ratio such as 2.76
    // would jump at each wrap.
    std::vector<double> partialPhase(v.partials.size(), 0.0);
    double pink[7] = {}, brown = 0;
    // Karplus-Strong string: a delay line one period long, filled with a burst of noise.
    std::vector<double> line;
    size_t write = 0;
    double lastOut = 0;
    if (v.osc == Osc::Pluck) {
        // The 20 Hz floor matches the size of the line below: at 44100 it has 2209 slots, of which
        // a 220 Hz note fills 200.
        double f0 = std::max(20.0, v.freq.First() * std::pow(2.0, v.pitch.First() / 12));
        line.assign(static_cast<size_t>(fs / 20.0) + 4, 0.0);
        size_t period = static_cast<size_t>(fs / f0);
        // A one-pole lowpass over the burst: brightness 1 passes the noise unchanged, 0 leaves a
        // dull strike.
        double lp = 0, smooth = 0.15 + 0.85 * v.pluckBrightness;
        double mean = 0;
        for (size_t i = 0; i < period && i < line.size(); ++i) {
            lp += smooth * (rng.Bipolar() - lp);
            line[i] = lp;
            mean += lp;
        }
        mean /= std::max<size_t>(1, period);
        // Takes out the average, since the loop's feedback is close to 1 and an offset would
        // circulate nearly as long as the note.
        for (size_t i = 0; i < period && i < line.size(); ++i) line[i] -= mean;
        write = period;
    }
    const double dt = 1.0 / fs;
    for (size_t i = 0; i < n; ++i) {
        double t = i * dt;
        double semis = pitch(t);
        if (v.vibDepth != 0 && t > v.vibDelay) {
            // Vibrato fades in over 0.15 seconds, and its sine starts at zero when the delay ends,
            // so the pitch does not jump.
            double ramp = std::min(1.0, (t - v.vibDelay) / 0.15);
            semis += v.vibDepth * ramp * std::sin(2 * kPi * v.vibRate * (t - v.vibDelay));
        }
        // A negative frequency is held at 0, which stops the phase instead of running it
        // backwards.
        double f = std::max(0.0, freq(t) * std::pow(2.0, semis / 12));
        double inc = f * dt;
        double x = 0;
        switch (v.osc) {
            case Osc::Sine: {
                double pm = 0;
                if (v.fm) {
                    // The modulator shifts the carrier's phase by up to the index, in radians, and
                    // runs at fmRatio times its frequency.
                    pm = fmIndex(t) * std::sin(2 * kPi * modPhase);
                    modPhase += inc * v.fmRatio;
                    modPhase -= std::floor(modPhase);
                }
                if (v.partials.empty()) {
                    x = std::sin(2 * kPi * phase + pm);
                } else {
                    for (size_t k = 0; k < v.partials.size(); ++k) {
                        auto& p = v.partials[k];
                        // At t equal to the decay this is 10^-3, or -60 dB.
                        double amp = p.gain * (p.decay > 0 ? std::pow(10.0, -3 * t / p.decay) : 1.0);
                        // A partial close to half the sample rate is muted to avoid aliasing. Its
                        // phase still advances, so it returns without a break if the pitch falls.
                        if (f * p.ratio < fs * 0.45) x += amp * std::sin(2 * kPi * partialPhase[k] + pm);
                        partialPhase[k] += inc * p.ratio;
                        partialPhase[k] -= std::floor(partialPhase[k]);
                    }
                }
                break;
            }
            case Osc::Triangle:
                // Runs from -1 at phase 0 to 1 at phase 0.5 and back. It has no jump, so it needs
                // no PolyBlep.
                x = 1 - 4 * std::abs(phase - 0.5);
                break;
            case Osc::Saw:
                // The saw falls by 2 at the wrap. Subtracting the correction puts it at 0 there,
                // the middle of the jump.
                x = 2 * phase - 1 - PolyBlep(phase, inc);
                break;
            case Osc::Square: {
                x = phase < v.duty ? 1 : -1;
                x += PolyBlep(phase, inc);
                // Phase measured from the falling edge and wrapped to [0, 1): with duty 0.25,
                // phase 0.1 becomes 0.85. The rising edge at 0 adds its correction and this
                // falling one subtracts it.
                double shifted = phase - v.duty + (phase < v.duty ? 1 : 0);
                x -= PolyBlep(shifted, inc);
                break;
            }
            case Osc::Noise: {
                double w = rng.Bipolar();
                if (v.color == "pink") {
                    // Paul Kellet's economy pink filter.
                    pink[0] = 0.99886 * pink[0] + w * 0.0555179;
                    pink[1] = 0.99332 * pink[1] + w * 0.0750759;
                    pink[2] = 0.96900 * pink[2] + w * 0.1538520;
                    pink[3] = 0.86650 * pink[3] + w * 0.3104856;
                    pink[4] = 0.55000 * pink[4] + w * 0.5329522;
                    pink[5] = -0.7616 * pink[5] - w * 0.0168980;
                    x = (pink[0] + pink[1] + pink[2] + pink[3] + pink[4] + pink[5] + pink[6] + w * 0.5362) *
                        0.11;
                    // Stored after x is formed, so this term contributes the previous sample's
                    // noise.
                    pink[6] = w * 0.115926;
                } else if (v.color == "brown") {
                    // Sums up the noise; the division leaks a little each time, which keeps the
                    // sum from wandering off.
                    brown = (brown + 0.02 * w) / 1.02;
                    x = brown * 3.5;
                } else {
                    x = w;
                }
                break;
            }
            case Osc::Pluck: {
                // A bright string averages less of its neighbour, so its overtones ring longer; the
                // average delays the loop by (1 - keep) samples, taken off the line to stay in tune.
                double keep = 0.5 + 0.45 * v.pluckBrightness;
                // The delay follows f at each sample, so slides and vibrato bend the string. For
                // 220 Hz at 44100 with brightness 0.6 it is 200.45 - 0.23, about 200.2 samples.
                // The bounds keep both points read below inside the line and behind the write
                // position.
                double delay = std::clamp(fs / std::max(20.0, f) - (1 - keep), 2.0,
                                          static_cast<double>(line.size() - 2));
                double readPos = static_cast<double>(write) - delay;
                while (readPos < 0) readPos += static_cast<double>(line.size());
                size_t i0 = static_cast<size_t>(readPos) % line.size();
                size_t i1 = (i0 + 1) % line.size();
                // Reading between two slots allows periods that are not whole samples; rounding
                // would put high notes out of tune.
                double frac = readPos - std::floor(readPos);
                double y = line[i0] * (1 - frac) + line[i1] * frac;
                // The string goes round about f times a second, so this loss per round adds up to
                // -60 dB after pluckDecay seconds. For 1.5 seconds at 220 Hz it is about 0.979.
                double feedback = std::pow(10.0, -3.0 / (std::max(0.01, v.pluckDecay) * std::max(20.0, f)));
                // Must come before lastOut is replaced, as it averages the current reading with
                // the one before.
                line[write] = feedback * (keep * y + (1 - keep) * lastOut);
                lastOut = y;
                write = (write + 1) % line.size();
                x = y * 1.6;
                break;
            }
        }
        if (v.osc != Osc::Noise) {
            phase += inc;
            phase -= std::floor(phase);
        }
        // Mixed in ahead of the filters, so they shape tone and noise together.
        if (v.noiseMix > 0) x = x * (1 - v.noiseMix) + rng.Bipolar() * v.noiseMix;
        for (size_t k = 0; k < filters.size(); ++k) x = filters[k].Process(x, filterFreq[k](t), fs);
        if (!formants.empty()) {
            // Formants run side by side on the same input and are summed. The sum replaces the
            // signal, so nothing passes beside them.
            double sum = 0;
            for (size_t k = 0; k < formants.size(); ++k)
                sum += v.formants[k].gain * formants[k].Process(x, formantFreq[k](t), fs);
            x = sum;
        }
        // Divided by the curve's value at 1, so full scale stays at full scale and quieter parts
        // come up: with drive 1, 0.5 becomes about 0.79.
        if (v.drive > 0) x = std::tanh(x * (1 + v.drive)) / std::tanh(1 + v.drive);
        out[i] = static_cast<float>(x * Envelope(v, t) * v.gain);
    }
    // Reversed with the envelope already applied, so the release becomes a swell at the start.
    if (v.reverse) std::reverse(out.begin(), out.end());
    return out;
}

// ---- master chain ----

void Compress(std::vector<double>& mix, int ch, int fs, const Json& j, const std::string& where) {
    CheckKeys(j, {"threshold", "ratio", "attack", "release"}, where);
    // Threshold from decibels to amplitude: -12 becomes about 0.25.
    double thr = std::pow(10.0, NumberOr(j, "threshold", -12, where) / 20);
    double ratio = std::max(1.0, NumberOr(j, "ratio", 3, where));
    // Smoothing factors per frame; the floor on the times avoids a division by zero.
    double att = std::exp(-1.0 / (std::max(1e-4, NumberOr(j, "attack", 0.005, where)) * fs));
    double rel = std::exp(-1.0 / (std::max(1e-4, NumberOr(j, "release", 0.12, where)) * fs));
    double env = 0;
    for (size_t i = 0; i + ch <= mix.size(); i += ch) {
        double level = 0;
        // The louder channel drives one gain for both, so compression does not shift the stereo
        // image.
        for (int c = 0; c < ch; ++c) level = std::max(level, std::abs(mix[i + c]));
        env = level > env ? att * env + (1 - att) * level : rel * env + (1 - rel) * level;
        if (env > thr) {
            // Above the threshold the excess in decibels is divided by the ratio: for threshold
            // 0.25, ratio 3 and env 0.5 the target is 0.25 * 2^(1/3) = 0.315, a gain of 0.63.
            double g = thr * std::pow(env / thr, 1 / ratio) / env;
            for (int c = 0; c < ch; ++c) mix[i + c] *= g;
        }
    }
}

void Echo(std::vector<double>& mix, int ch, int fs, const Json& j, const std::string& where) {
    CheckKeys(j, {"time", "feedback", "mix"}, where);
    // Cut to whole frames before multiplying by the channels, so an echo returns on its own
    // channel: 0.25 seconds of stereo at 44100 is 11025 * 2 slots. The shortest time still leaves
    // several frames, so the modulo below never meets zero.
    size_t delay = static_cast<size_t>(std::max(0.001, NumberOr(j, "time", 0.25, where)) * fs) * ch;
    double fb = std::clamp(NumberOr(j, "feedback", 0.3, where), 0.0, 0.95);
    double wet = NumberOr(j, "mix", 0.25, where);
    std::vector<double> line(delay, 0.0);
    for (size_t i = 0; i < mix.size(); ++i) {
        double d = line[i % delay];
        // The line takes the mix before the echo is added to it on the next line; otherwise the
        // mix level would also change the feedback.
        line[i % delay] = mix[i] + d * fb;
        mix[i] += d * wet;
    }
}

// A small Schroeder-Moorer reverb (parallel damped combs, then allpasses), spread across channels.
void Reverb(std::vector<double>& mix, int ch, int fs, const Json& j, const std::string& where) {
    CheckKeys(j, {"mix", "room", "damp"}, where);
    double wet = NumberOr(j, "mix", 0.2, where);
    double room = std::clamp(NumberOr(j, "room", 0.75, where), 0.0, 0.98);
    double damp = std::clamp(NumberOr(j, "damp", 0.4, where), 0.0, 1.0);
    static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allpasses[] = {556, 441, 341, 225};
    // The delay lengths above are in samples at 44100, so they are scaled to last equally long at
    // other rates.
    double scale = fs / 44100.0;
    size_t frames = mix.size() / ch;
    for (int c = 0; c < ch; ++c) {
        // The second channel's delays are 23 samples longer before scaling, so the two tails
        // differ and sound wide.
        int spread = c * 23;
        std::vector<std::vector<double>> cb, ap;
        std::vector<size_t> ci(8, 0), ai(4, 0);
        std::vector<double> store(8, 0.0);
        for (int k : combs) cb.emplace_back(static_cast<size_t>((k + spread) * scale), 0.0);
        for (int k : allpasses) ap.emplace_back(static_cast<size_t>((k + spread) * scale), 0.0);
        for (size_t f = 0; f < frames; ++f) {
            double in = 0;
            for (int cc = 0; cc < ch; ++cc) in += mix[f * ch + cc];
            in *= 0.015 / ch;
            double out = 0;
            for (size_t k = 0; k < cb.size(); ++k) {
                double y = cb[k][ci[k]];
                // A lowpass inside the loop: the higher damp is, the faster the treble dies away.
                store[k] = y * (1 - damp) + store[k] * damp;
                // Room is the comb's feedback; its limit of 0.98 keeps the tail dying out.
                cb[k][ci[k]] = in + store[k] * room;
                ci[k] = (ci[k] + 1) % cb[k].size();
                out += y;
            }
            for (size_t k = 0; k < ap.size(); ++k) {
                double b = ap[k][ai[k]];
                // Needs the stage's input, so it must run before out is overwritten on the next
                // line.
                ap[k][ai[k]] = out + b * 0.5;
                out = b - out;
                ai[k] = (ai[k] + 1) % ap[k].size();
            }
            mix[f * ch + c] += out * wet * 3;
        }
    }
}

// One seed serves both the sequencer's deviations and the voices' noise. Without the key it is 1.
uint32_t SeedOf(const Json& recipe) {
    auto it = recipe.find("seed");
    if (it == recipe.end()) return 1;
    if (!it->is_number_integer()) Fail("seed", "expected a whole number");
    return it->get<uint32_t>();
}

}  // namespace

Sound Render(const Json& recipe) {
    CheckKeys(recipe,
              {"comment", "sampleRate", "channels", "duration", "loop", "peak", "seed", "voices", "music",
               "compress", "limit", "echo", "reverb", "tail", "normalize"},
              "recipe");
    Sound out;
    out.sampleRate = static_cast<int>(NumberOr(recipe, "sampleRate", 44100, "recipe"));
    out.channels = static_cast<int>(NumberOr(recipe, "channels", 1, "recipe"));
    if (out.sampleRate < 8000 || out.sampleRate > 192000) Fail("sampleRate", "must be in 8000..192000");
    if (out.channels != 1 && out.channels != 2) Fail("channels", "must be 1 or 2");
    const int fs = out.sampleRate, ch = out.channels;
    uint32_t seed = SeedOf(recipe);

    std::vector<Voice> voices;
    if (recipe.contains("voices")) {
        auto& vs = recipe["voices"];
        if (!vs.is_array()) Fail("voices", "expected a list of voices");
        for (size_t i = 0; i < vs.size(); ++i)
            voices.push_back(ReadVoice(vs[i], "voices[" + std::to_string(i) + "]"));
    }
    double songLength = 0;
    if (recipe.contains("music")) {
        // Notes follow the handwritten voices in the list, so adding a voice also changes the
        // noise seeds of the notes.
        auto notes = Sequence(recipe["music"], seed, songLength);
        for (size_t i = 0; i < notes.size(); ++i)
            voices.push_back(ReadVoice(notes[i], "music note " + std::to_string(i)));
    }
    if (voices.empty()) Fail("recipe", "has no voices and no music");

    double end = 0;
    for (auto& v : voices) end = std::max(end, v.End());
    // An explicit duration wins, then the song's length, then the end of the last voice. With the
    // first two, sound beyond the duration is cut off, or folded back when looping.
    double duration = recipe.contains("duration") ? Number(recipe["duration"], "duration")
                      : songLength > 0            ? songLength
                                                  : end;
    if (duration <= 0 || duration > 600) Fail("duration", "must be in (0, 600] seconds");
    bool loop = recipe.value("loop", false);
    // Rendered past the end so that decays and reverb can be wrapped onto the start of a loop.
    double tail = NumberOr(recipe, "tail", loop ? 3.0 : 0.0, "recipe");
    size_t frames = static_cast<size_t>(std::llround(duration * fs));
    size_t renderFrames = frames + static_cast<size_t>(tail * fs);
    std::vector<double> mix(renderFrames * ch, 0.0);

    for (size_t i = 0; i < voices.size(); ++i) {
        // A generator for each voice, seeded by its index, so editing one voice leaves the noise
        // of the others alone.
        Rng rng(seed * 7919ull + i);
        auto samples = RenderVoice(voices[i], fs, rng);
        size_t at = static_cast<size_t>(std::llround(voices[i].start * fs));
        // Equal-power pan.
        double angle = (voices[i].pan + 1) * kPi / 4;
        // The root of 2 gives a centred voice a gain of 1 on both sides; hard left gives 1.41 and
        // 0. Mono ignores pan.
        double gains[2] = {ch == 2 ? std::cos(angle) * std::sqrt(2.0) : 1.0,
                           ch == 2 ? std::sin(angle) * std::sqrt(2.0) : 1.0};
        // Samples past the end of the buffer are dropped.
        for (size_t k = 0; k < samples.size() && at + k < renderFrames; ++k)
            for (int c = 0; c < ch; ++c) mix[(at + k) * ch + c] += samples[k] * gains[c];
    }

    // The two level stages come before echo and reverb, so they act on the dry sound and do not
    // pump the tails.
    if (recipe.contains("compress")) Compress(mix, ch, fs, recipe["compress"], "compress");
    if (recipe.contains("limit")) {
        // Soft knee at this many dB below the mix's peak: the few samples above it bend towards
        // twice the knee, so lone transients (a plucked string's first period) do not decide the
        // level of the whole mix.
        double top = 0;
        for (double x : mix) top = std::max(top, std::abs(x));
        // With a peak of 1 and limit -6 the knee is 0.5, and the loudest sample comes down to
        // about 0.88. Values above 0 count as 0. A silent mix gives a knee of 0, which no sample
        // exceeds, so nothing is divided by it.
        double k = top * std::pow(10.0, std::min(0.0, Number(recipe["limit"], "limit")) / 20);
        for (double& x : mix)
            if (std::abs(x) > k) x = std::copysign(k + k * std::tanh((std::abs(x) - k) / k), x);
    }
    if (recipe.contains("echo")) Echo(mix, ch, fs, recipe["echo"], "echo");
    if (recipe.contains("reverb")) Reverb(mix, ch, fs, recipe["reverb"], "reverb");

    if (loop) {
        // The modulo lets a tail longer than the loop fold over several times. Whole frames are
        // wrapped, so channels stay apart.
        for (size_t i = frames * ch; i < mix.size(); ++i) mix[i % (frames * ch)] += mix[i];
    }
    // The tail has to be folded in before this cuts it off.
    mix.resize(frames * ch);
    // No offset: filters and formants can leave a little.
    for (int c = 0; c < ch; ++c) {
        // A highpass of a few hertz: a steady offset cancels in x - x1, and the 0.9995 lets what
        // is left die away while audible bass passes.
        double x1 = 0, y1 = 0;
        for (size_t f = 0; f < frames; ++f) {
            double x = mix[f * ch + c];
            double y = x - x1 + 0.9995 * y1;
            x1 = x;
            y1 = y;
            mix[f * ch + c] = y;
        }
    }
    if (!loop) {
        // A few milliseconds of fade so a cut tail never clicks.
        size_t fade = std::min<size_t>(frames, static_cast<size_t>(0.004 * fs));
        // Counts back from the end: the last frame is multiplied by 0 and earlier ones by more. At
        // 44100 the fade covers 176 frames.
        for (size_t f = 0; f < fade; ++f)
            for (int c = 0; c < ch; ++c) mix[(frames - 1 - f) * ch + c] *= static_cast<double>(f) / fade;
    }

    double peak = 0;
    for (double x : mix) peak = std::max(peak, std::abs(x));
    // Stops a silent recipe with a clear message, before the division by peak.
    if (peak < 1e-9) Fail("recipe", "renders silence");
    // The default of -1 dB is about 0.89 of full scale. A peak above 0 counts as 0.
    double target = std::pow(10.0, std::min(0.0, NumberOr(recipe, "peak", -1, "recipe")) / 20);
    // Off only to compare the raw levels of parts of a mix while balancing it.
    double g = recipe.value("normalize", true) ? target / peak : 1.0;
    out.samples.resize(mix.size());
    // The clamp matters when normalize is off, where loud mixes are clipped.
    for (size_t i = 0; i < mix.size(); ++i)
        out.samples[i] = static_cast<float>(std::clamp(mix[i] * g, -1.0, 1.0));
    return out;
}

// Puts the file's path in front of parse and recipe errors, since Render knows only positions
// inside the recipe.
Sound RenderFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw RecipeError(path + ": cannot open");
    Json j;
    try {
        j = Json::parse(in);
    } catch (const Json::parse_error& e) {
        throw RecipeError(path + ": " + e.what());
    }
    try {
        return Render(j);
    } catch (const RecipeError& e) {
        throw RecipeError(path + ": " + e.what());
    }
}

void WriteWav(const Sound& s, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write '" + path + "'");
    // Writes the low byte first, as WAV requires, whatever the byte order of the machine.
    auto u32 = [&](uint32_t v) {
        char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        char b[2] = {char(v), char(v >> 8)};
        out.write(b, 2);
    };
    uint32_t dataBytes = static_cast<uint32_t>(s.samples.size() * 2);
    out.write("RIFF", 4);
    // The size field leaves out its own 8-byte chunk header: 36 bytes of other headers plus the
    // samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // Size of the format block, followed by 1 for PCM, channels, rate, bytes a second, bytes a
    // frame and bits a sample. Stereo at 44100 gives 176400 bytes a second and 4 a frame.
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(s.channels));
    u32(static_cast<uint32_t>(s.sampleRate));
    u32(static_cast<uint32_t>(s.sampleRate * s.channels * 2));
    u16(static_cast<uint16_t>(s.channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // TPDF dither keeps quiet reverb tails from turning into grit.
    Rng rng(0x5EED);
    for (float x : s.samples) {
        // The difference of two uniform numbers lies within one 16-bit step either way, mostly
        // near 0. The fixed seed makes equal samples give equal files.
        double d = (rng.Uniform() - rng.Uniform());
        // Clamped after the dither, which can push full scale to 32768; as a 16-bit number that
        // would wrap to the most negative value.
        double v = std::clamp(std::round(x * 32767.0 + d), -32767.0, 32767.0);
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    // A failed write leaves the stream in its failed state, so one test covers the failures met so
    // far.
    if (!out) throw std::runtime_error("cannot write '" + path + "'");
}

// Both levels are linear and taken over all channels together. A full-scale sine measures peak 1
// and rms about 0.707; a sound without samples gives 0 for rms.
Level Measure(const Sound& s) {
    Level l;
    double sum = 0;
    for (float x : s.samples) {
        l.peak = std::max(l.peak, static_cast<double>(std::abs(x)));
        sum += static_cast<double>(x) * x;
    }
    l.rms = s.samples.empty() ? 0 : std::sqrt(sum / s.samples.size());
    return l;
}

// 0.5 gives about -6 dB. Silence gets -200 as a floor, where the logarithm would be minus
// infinity.
double ToDb(double linear) {
    return linear > 0 ? 20 * std::log10(linear) : -200;
}

}  // namespace synth
