// The music sequencer: patterns of drum hits and scale degrees, arranged in sections of bars.
//
//   "music": {
//     "tempo": 140, "stepsPerBeat": 4, "beatsPerBar": 4, "swing": 0.1,
//     "scale": {"root": 146.83, "steps": [0, 3, 5, 7, 10]},
//     "humanize": {"time": 0.004, "velocity": 0.08},
//     "instruments": {"taiko": [<voice>, <voice>], "zither": {<voice without start, length, freq>}},
//     "patterns": {
//       "drums": {"instrument": "taiko", "hits": "X..x..X.|X...x..."},
//       "lead": {"instrument": "zither", "notes": "5 - - 4 | 3 . 2+4 -", "octave": 1}
//     },
//     "sections": [{"bars": 4, "play": ["drums", "lead"], "transpose": 0}]
//   }
//
// Hits: X loud, x normal, o soft, . rest. Notes: a scale degree (0 is the root, 5 an octave up on a
// five-note scale, negative below), "a+b" several at once, "!" after a degree accents it, "-" holds
// the previous note, "." rests. Bars ("|") and spaces only help reading. A pattern repeats for as
// long as its section lasts.
#include <cmath>
#include <map>
#include <set>

#include "tools/synth/Synth.h"

namespace synth {

namespace {

// A missing key gives the fallback, but a key that is present with another type fails, with its
// path in the message, such as music.patterns.lead.octave.
double Num(const Json& obj, const char* key, double fallback, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_number()) Fail(where + "." + key, "expected a number");
    return it->get<double>();
}

// Rejecting unknown keys turns a misspelt "swimg" into an error; otherwise Num would quietly use
// its fallback.
void Keys(const Json& obj, const std::set<std::string>& allowed, const std::string& where) {
    if (!obj.is_object()) Fail(where, "expected an object");
    for (auto& [k, v] : obj.items())
        if (!allowed.count(k)) Fail(where, "unknown key \"" + k + "\"");
}

// One step of a pattern. Velocity and degrees are read only for Hit and Note. A default Token is a
// Rest, which the padding in Sequence relies on.
struct Token {
    enum Kind { Rest, Hold, Hit, Note } kind = Rest;
    double velocity = 1;
    std::vector<int> degrees;
};

// Each character other than a space or a bar is one step, so "X..x|X..." gives eight tokens. Bars
// are not checked against beatsPerBar.
std::vector<Token> ParseHits(const std::string& text, const std::string& where) {
    std::vector<Token> out;
    for (char c : text) {
        Token t;
        switch (c) {
            case ' ':
            case '|':
                // This continues the for loop, not the switch, so no token is pushed and the
                // separator takes no time.
                continue;
            case 'X':
                t.kind = Token::Hit;
                t.velocity = 1.0;
                break;
            case 'x':
                t.kind = Token::Hit;
                t.velocity = 0.7;
                break;
            case 'o':
                t.kind = Token::Hit;
                t.velocity = 0.4;
                break;
            case '.':
                // The token stays a Rest and is still pushed, since a rest takes up its step.
                break;
            default:
                Fail(where, std::string("unknown hit '") + c + "' (X, x, o or .)");
        }
        out.push_back(t);
    }
    return out;
}

// Here a whole word is one step, not a character. "5 - 2+4! ." gives four tokens: degree 5, a
// hold, the chord 2 and 4 at velocity 1.25, and a rest.
std::vector<Token> ParseNotes(const std::string& text, const std::string& where) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '|') {
            ++i;
            continue;
        }
        size_t j = text.find_first_of(" |", i);
        std::string word = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
        i = j == std::string::npos ? text.size() : j;
        Token t;
        if (word == ".") {
            t.kind = Token::Rest;
        } else if (word == "-") {
            t.kind = Token::Hold;
        } else {
            t.kind = Token::Note;
            // The accent comes off the end of the word before it is split, so it covers the whole
            // chord. "2!+4" fails, because "2!" is not a whole number.
            if (word.back() == '!') {
                t.velocity = 1.25;
                word.pop_back();
            }
            size_t k = 0;
            // The <= lets a trailing plus be seen: for "2+" the last pass starts at the word's
            // end, finds an empty part and fails. With < it would pass as plain "2".
            while (k <= word.size()) {
                size_t plus = word.find('+', k);
                std::string part = word.substr(k, plus == std::string::npos ? std::string::npos : plus - k);
                size_t used = 0;
                int degree = 0;
                try {
                    degree = std::stoi(part, &used);
                } catch (...) {
                    // stoi throws on text without a number and on values outside int; both end in
                    // the message below.
                    used = 0;
                }
                // stoi stops at the first character it can't use, so "4x" reads as 4 with one of
                // two characters used and is refused here.
                if (part.empty() || used != part.size())
                    Fail(where, "\"" + word + "\" is not a degree, a chord (0+4), '-' or '.'");
                t.degrees.push_back(degree);
                if (plus == std::string::npos) break;
                k = plus + 1;
            }
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace

// Expands the score into plain voice recipes, one for each degree and layer of each struck step,
// which Render then reads like handwritten voices. Patterns are parsed and checked first, then the
// sections are laid end to end. The length output is the end of the last section in seconds,
// without the release of notes still sounding there.
std::vector<Json> Sequence(const Json& music, uint32_t seed, double& length) {
    const std::string W = "music";
    Keys(music,
         {"comment", "tempo", "stepsPerBeat", "beatsPerBar", "swing", "scale", "humanize", "instruments",
          "patterns", "sections"},
         W);
    double tempo = Num(music, "tempo", 120, W);
    if (tempo < 20 || tempo > 400) Fail(W + ".tempo", "must be in 20..400 beats a minute");
    int stepsPerBeat = static_cast<int>(Num(music, "stepsPerBeat", 4, W));
    int beatsPerBar = static_cast<int>(Num(music, "beatsPerBar", 4, W));
    if (stepsPerBeat < 1 || beatsPerBar < 1) Fail(W, "stepsPerBeat and beatsPerBar must be at least 1");
    // At tempo 120 with four steps a beat, a step lasts 60 / 120 / 4 = 0.125 seconds.
    double stepTime = 60.0 / tempo / stepsPerBeat;
    int stepsPerBar = stepsPerBeat * beatsPerBar;
    double swing = Num(music, "swing", 0, W);

    double root = 220;
    std::vector<int> scale = {0, 2, 4, 5, 7, 9, 11};
    if (music.contains("scale")) {
        auto& s = music["scale"];
        Keys(s, {"root", "steps"}, W + ".scale");
        root = Num(s, "root", root, W + ".scale");
        if (s.contains("steps")) {
            if (!s["steps"].is_array() || s["steps"].empty())
                Fail(W + ".scale.steps", "expected semitones [0, ...]");
            // The given steps replace the default scale entirely. Their count also sets how many
            // degrees make an octave.
            scale.clear();
            for (auto& v : s["steps"]) {
                if (!v.is_number_integer()) Fail(W + ".scale.steps", "expected whole semitones");
                scale.push_back(v.get<int>());
            }
        }
    }
    // Largest deviation either way: jitter in seconds, velJitter as a fraction of the note's gain.
    double jitter = 0, velJitter = 0;
    if (music.contains("humanize")) {
        Keys(music["humanize"], {"time", "velocity"}, W + ".humanize");
        jitter = Num(music["humanize"], "time", 0, W + ".humanize");
        velJitter = Num(music["humanize"], "velocity", 0, W + ".humanize");
    }
    if (!music.contains("instruments") || !music["instruments"].is_object())
        Fail(W, "needs \"instruments\": {name: voice}");
    if (!music.contains("patterns") || !music["patterns"].is_object())
        Fail(W, "needs \"patterns\": {name: pattern}");
    if (!music.contains("sections") || !music["sections"].is_array()) Fail(W, "needs \"sections\": [...]");
    const Json& instruments = music["instruments"];

    // A parsed pattern. The instrument points into the caller's music object, so that must stay
    // unchanged while notes are made. Velocity multiplies the gain, legato is the share of the
    // held time that sounds, and transpose is in semitones.
    struct Pattern {
        const Json* instrument;
        std::vector<Token> tokens;
        bool melodic;
        double velocity, legato, transpose;
    };
    std::map<std::string, Pattern> patterns;
    for (auto& [name, p] : music["patterns"].items()) {
        std::string w = W + ".patterns." + name;
        Keys(p,
             {"comment", "instrument", "hits", "notes", "octave", "velocity", "legato", "transpose", "steps"},
             w);
        if (!p.contains("instrument") || !p["instrument"].is_string()) Fail(w, "needs \"instrument\"");
        std::string inst = p["instrument"].get<std::string>();
        if (!instruments.contains(inst)) Fail(w + ".instrument", "no instrument \"" + inst + "\"");
        Pattern pat;
        pat.instrument = &instruments[inst];
        // The two are equal when both are given or neither is; exactly one must be there.
        if (p.contains("hits") == p.contains("notes")) Fail(w, "needs either \"hits\" or \"notes\"");
        const Json& text = p.contains("hits") ? p["hits"] : p["notes"];
        if (!text.is_string()) Fail(w, "hits and notes are strings");
        pat.melodic = p.contains("notes");
        pat.tokens = pat.melodic ? ParseNotes(text.get<std::string>(), w + ".notes")
                                 : ParseHits(text.get<std::string>(), w + ".hits");
        // Steps can only lengthen a pattern: six tokens with steps 8 gain two rests, while a
        // smaller value cuts nothing.
        size_t steps = static_cast<size_t>(Num(p, "steps", 0, w));
        if (steps > pat.tokens.size()) pat.tokens.resize(steps);  // the rest is rests
        if (pat.tokens.empty()) Fail(w, "is empty");
        pat.velocity = Num(p, "velocity", 1, w);
        pat.legato = Num(p, "legato", 0.9, w);
        // Octaves fold into semitones: octave 1 with transpose -2 gives 10.
        pat.transpose = Num(p, "transpose", 0, w) + 12 * Num(p, "octave", 0, w);
        patterns.emplace(name, std::move(pat));
    }

    // Fixed per-note randomness, so a rebuild gives the same file.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    // The top 53 bits over 2^53 give [0, 1), stretched to [-1, 1). All notes draw from this one
    // state, so inserting a note changes the deviations of those after it.
    auto rand = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) / 9007199254740992.0 * 2 - 1;
    };

    std::vector<Json> voices;
    // Counted in steps, not bars: the steps of the sections before this one.
    long barStart = 0;
    const Json& sections = music["sections"];
    for (size_t si = 0; si < sections.size(); ++si) {
        std::string w = W + ".sections[" + std::to_string(si) + "]";
        auto& sec = sections[si];
        Keys(sec, {"comment", "bars", "play", "transpose", "velocity"}, w);
        int bars = static_cast<int>(Num(sec, "bars", 0, w));
        if (bars < 1) Fail(w + ".bars", "must be at least 1");
        double transpose = Num(sec, "transpose", 0, w);
        double secVelocity = Num(sec, "velocity", 1, w);
        if (!sec.contains("play") || !sec["play"].is_array()) Fail(w, "needs \"play\": [pattern names]");
        // Four bars of 16 steps make 64, so a pattern of 24 tokens plays twice and is cut off
        // after 16 more.
        long steps = static_cast<long>(bars) * stepsPerBar;
        for (auto& nameJson : sec["play"]) {
            if (!nameJson.is_string()) Fail(w + ".play", "expected pattern names");
            std::string name = nameJson.get<std::string>();
            auto it = patterns.find(name);
            if (it == patterns.end()) Fail(w + ".play", "no pattern \"" + name + "\"");
            const Pattern& pat = it->second;
            size_t n = pat.tokens.size();
            for (long s = 0; s < steps; ++s) {
                // The position counts from the section's start, so a pattern begins afresh in each
                // section.
                const Token& tok = pat.tokens[static_cast<size_t>(s) % n];
                // A hold makes no voice of its own; the note before it has already counted it
                // below. A hold after a rest is therefore silent.
                if (tok.kind != Token::Hit && tok.kind != Token::Note) continue;
                long held = 1;
                // Counts the holds after the note: "5 - - 4" gives 3 for the first. The count
                // wraps round the pattern, so a leading "-" lengthens the last note of the
                // previous pass, but it stops at the section's end.
                if (pat.melodic)
                    while (s + held < steps &&
                           pat.tokens[static_cast<size_t>(s + held) % n].kind == Token::Hold)
                        ++held;
                long step = barStart + s;
                // Swing delays odd steps, counted from the song's start, by a fraction of a step:
                // step 3 at 0.125 seconds with swing 0.1 falls at 0.3875. The random number is
                // drawn even when jitter is 0, so changing one humanize amount does not reshuffle
                // the other.
                double t = step * stepTime + (step % 2 == 1 ? swing * stepTime : 0) + rand() * jitter;
                // Jitter can pull the first step below zero, and ReadVoice refuses a negative
                // start.
                if (t < 0) t = 0;
                double vel = tok.velocity * pat.velocity * secVelocity * (1 + rand() * velJitter);
                // A hit has no degrees; the single 0 just makes the loop below run once for each
                // layer.
                std::vector<int> degrees = pat.melodic ? tok.degrees : std::vector<int>{0};
                // An instrument is one voice or a list of layered voices, all struck together.
                std::vector<const Json*> layers;
                if (pat.instrument->is_array())
                    for (auto& layer : *pat.instrument) layers.push_back(&layer);
                else
                    layers.push_back(pat.instrument);
                for (const Json* layer : layers) {
                    for (int degree : degrees) {
                        // Works on a copy, as the same layer serves later notes.
                        Json v = *layer;
                        v["start"] = t;
                        // Scales the layer's own gain, so the balance between layers is kept.
                        v["gain"] = v.value("gain", 1.0) * vel;
                        if (pat.melodic) {
                            int count = static_cast<int>(scale.size());
                            // Division rounded down, where plain C++ division would round towards
                            // zero. On a five-note scale degree -1 gives octave -1 and index 4,
                            // and -5 gives octave -1 and index 0, so the index stays inside the
                            // scale.
                            int octave = degree >= 0 ? degree / count : -((-degree + count - 1) / count);
                            int index = degree - octave * count;
                            // With root 146.83 and steps 0, 3, 5, 7, 10, degree 7 is octave 1,
                            // index 2: 12 + 5 = 17 semitones, about 392 Hz.
                            double semis =
                                octave * 12 + scale[static_cast<size_t>(index)] + pat.transpose + transpose;
                            v["freq"] = root * std::pow(2.0, semis / 12);
                            // Three steps of 0.125 seconds at legato 0.9 sound for 0.3375 seconds
                            // before the release. Hits keep the instrument's own length and freq.
                            v["length"] = held * stepTime * pat.legato;
                        }
                        voices.push_back(std::move(v));
                    }
                }
            }
        }
        // Moves on only after all patterns of the section are laid down, since they play side by
        // side from the same start.
        barStart += steps;
    }
    length = barStart * stepTime;
    return voices;
}

}  // namespace synth
