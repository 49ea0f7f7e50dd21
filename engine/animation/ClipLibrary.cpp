/*
 * Turns JSON files into clips and pose libraries and caches them by resource path. A clip's header
 * is read first, because its length, default interpolation and pose file are needed to read the
 * keys. The "tracks" and "keys" sections then feed one ClipBuilder, which merges them per bone and
 * property and writes the sorted tracks to the clip at the end. Pose files are packed into flat
 * arrays by PoseLibrary::Add and unpacked by Bones, and the two must agree on the order of the
 * values. Failures come back as false or null with a message and are not cached.
 */
#include "engine/animation/ClipLibrary.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/EngineState.h"
#include "engine/core/Log.h"

namespace engine {

using Json = nlohmann::json;

namespace {

std::string Num(float v) {
    return fmt::format("{:g}", v);
}

// Leaves `out` alone when it returns false; callers fill it with the default beforehand, so a key
// without its own interpolation keeps that default.
bool ReadInterp(const Json& j, KeyInterp& out) {
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    if (s == "linear")
        out = KeyInterp::Linear;
    else if (s == "easeInOut")
        out = KeyInterp::EaseInOut;
    else if (s == "step")
        out = KeyInterp::Step;
    else
        return false;
    return true;
}

// Takes a hex string or a list of three or four numbers. Three numbers mean opaque: [1, 0.5, 0]
// gets alpha 1. The numbers are stored as given, without clamping.
bool ReadColor(const Json& j, Color& out) {
    if (j.is_string()) return Color::FromHex(j.get<std::string>().c_str(), out);
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (auto& e : j)
        if (!e.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
}

bool ReadVec2(const Json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

// Reads one bone's values of a pose or of a key's "set"; `where` prefixes messages.
bool ReadBoneValues(const Json& j, const std::string& where, BoneValues& v, std::string& error) {
    if (!j.is_object()) {
        error = where + ": expected an object of bone values";
        return false;
    }
    for (auto& [key, value] : j.items()) {
        auto number = [&value = value](std::optional<float>& slot) {
            if (!value.is_number()) return false;
            slot = value.get<float>();
            return true;
        };
        bool ok = true;
        if (key == "position") {
            Vec2 p;
            ok = ReadVec2(value, p);
            if (ok) v.position = p;
        } else if (key == "rotation") {
            ok = number(v.rotation);
        } else if (key == "scaleX") {
            ok = number(v.scaleX);
        } else if (key == "scaleY") {
            ok = number(v.scaleY);
        } else if (key == "scale") {
            // One number scales both axes. "scale" fills the same slots as "scaleX" and "scaleY",
            // and nlohmann::json walks an object in key order, so the longer names come later and
            // win: {"scale": 2, "scaleX": 3} ends as 3 by 2.
            Vec2 s;
            if (value.is_number())
                s = {value.get<float>(), value.get<float>()};
            else
                ok = ReadVec2(value, s);
            if (ok) v.scaleX = s.x, v.scaleY = s.y;
        } else if (key == "alpha") {
            ok = number(v.alpha);
        } else if (key == "color") {
            Color c;
            ok = ReadColor(value, c);
            if (ok) v.color = c;
        } else {
            error = where + ": unknown property '" + key + "'";
            return false;
        }
        if (!ok) {
            error = where + ": bad value for '" + key + "': " + value.dump();
            return false;
        }
    }
    return true;
}

// Names a property for messages. The alpha component reads "alpha" even when its key came from a
// colour, because both end up in the same track.
const char* PropertyName(TrackProperty p) {
    switch (p) {
        case TrackProperty::PositionX:
            return "position.x";
        case TrackProperty::PositionY:
            return "position.y";
        case TrackProperty::Rotation:
            return "rotation";
        case TrackProperty::ScaleX:
            return "scaleX";
        case TrackProperty::ScaleY:
            return "scaleY";
        case TrackProperty::ColorR:
            return "color.r";
        case TrackProperty::ColorG:
            return "color.g";
        case TrackProperty::ColorB:
            return "color.b";
        case TrackProperty::ColorA:
            return "alpha";
    }
    return "?";
}

// Gathers keys per bone property from tracks and pose keys, then checks and sorts them.
class ClipBuilder {
public:
    ClipBuilder(Clip& clip, std::string& error) : clip_(clip), error_(error) {}

    // Appends a key to the pending track of this bone and property, creating the track on first
    // use. `index_` stores positions instead of pointers because `pending_` may reallocate as it
    // grows. Tracks keep the order in which they were first seen, and that becomes their order in
    // the clip.
    void Add(const std::string& bone, TrackProperty p, FloatKey key, std::string source) {
        auto id = std::make_pair(bone, p);
        auto it = index_.find(id);
        if (it == index_.end()) {
            // The size before the push_back is the position the new track is about to take, so
            // this line has to come first.
            it = index_.emplace(id, pending_.size()).first;
            pending_.push_back({bone, p, {}});
        }
        pending_[it->second].keys.push_back({key, std::move(source)});
    }

    // Splits one set of bone values into single-float keys that share time, interpolation and
    // source. A position with a colour becomes six keys in six tracks. Values that are absent add
    // no key, so the bone's other tracks pass through this time undisturbed.
    void AddValues(const std::string& bone, const BoneValues& v, float t, KeyInterp interp,
                   const std::string& source) {
        auto add = [&](TrackProperty p, float value) { Add(bone, p, {t, value, interp}, source); };
        if (v.position)
            add(TrackProperty::PositionX, v.position->x), add(TrackProperty::PositionY, v.position->y);
        if (v.rotation) add(TrackProperty::Rotation, *v.rotation);
        if (v.scaleX) add(TrackProperty::ScaleX, *v.scaleX);
        if (v.scaleY) add(TrackProperty::ScaleY, *v.scaleY);
        if (v.color) {
            add(TrackProperty::ColorR, v.color->r);
            add(TrackProperty::ColorG, v.color->g);
            add(TrackProperty::ColorB, v.color->b);
        }
        // An alpha given beside a colour replaces the colour's own.
        if (v.alpha)
            add(TrackProperty::ColorA, *v.alpha);
        else if (v.color)
            add(TrackProperty::ColorA, v.color->a);
    }

    // Call this once, after both sections are read, since it moves the track data out. Each
    // section may hand over keys in its own order, so a merge needs the sort: tracks at 0 and 1
    // with a pose key at 0.5 become 0, 0.5, 1. The sort is stable, so a clash message names the
    // key that was added first before the other.
    bool Finish() {
        for (auto& p : pending_) {
            std::stable_sort(p.keys.begin(), p.keys.end(),
                             [](auto& a, auto& b) { return a.first.time < b.first.time; });
            FloatTrack track{p.bone, p.property, {}};
            for (size_t i = 0; i < p.keys.size(); ++i) {
                // After sorting, equal times are neighbours, so comparing with the previous key
                // finds every clash. This also catches values that reach one track by different
                // routes, such as "scale" and "scaleX" keys of the same bone at the same time.
                if (i > 0 && p.keys[i].first.time == p.keys[i - 1].first.time) {
                    error_ = fmt::format("bone '{}' {}: two keys at t={} ({} and {})", p.bone,
                                         PropertyName(p.property), Num(p.keys[i].first.time),
                                         p.keys[i - 1].second, p.keys[i].second);
                    return false;
                }
                track.keys.push_back(p.keys[i].first);
            }
            clip_.tracks.push_back(std::move(track));
        }
        return true;
    }

private:
    struct PendingTrack {
        std::string bone;
        TrackProperty property;
        std::vector<std::pair<FloatKey, std::string>> keys;
    };
    Clip& clip_;
    std::string& error_;
    std::map<std::pair<std::string, TrackProperty>, size_t> index_;
    std::vector<PendingTrack> pending_;
};

std::string StemOf(const std::string& file) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    // "Character/Run.json" gives "Run".
    std::string s = file.substr(file.find_last_of('/') + 1);
    // The size check keeps a file called just ".json" from ending up with an empty name.
    if (s.size() > 5 && s.ends_with(".json")) s.resize(s.size() - 5);
    return s;
}

// One clip file being read: the header's settings, which the tracks and keys then use.
struct ClipReader {
    ClipReader(Clip& c, std::string& e) : clip(c), error(e) {}

    Clip& clip;
    std::string& error;
    KeyInterp defaultInterp = KeyInterp::Linear;
    // Null when the header names no pose file; ReadKeys then refuses keys that ask for a pose.
    // Holding the pointer keeps the poses alive while the clip is read, even if the cache lets go
    // of them.
    std::shared_ptr<const PoseLibrary> poses;
    std::string posesPath;

    bool ReadHeader(const Json& j, const PoseResolver& resolvePoses);
    bool CheckTime(const Json& t, const std::string& where, float previous, bool first, float& out);
    bool ReadTracks(const Json& tracks, ClipBuilder& builder);
    bool ReadKeys(const Json& keys, ClipBuilder& builder);
};

// Fills in the clip's settings and the reader's defaults. It must succeed before ReadTracks or
// ReadKeys runs: CheckTime compares against `clip.length`, and keys fall back on `defaultInterp`.
bool ClipReader::ReadHeader(const Json& j, const PoseResolver& resolvePoses) {
    if (!j.is_object()) {
        error = "a clip must be a JSON object";
        return false;
    }
    for (auto& [key, value] : j.items()) {
        static const char* known[] = {"name", "length", "loop", "interp", "poses", "tracks", "keys"};
        // Unknown fields are errors, so a misspelt "lop" fails the load instead of quietly leaving
        // the clip unlooped.
        if (std::find(std::begin(known), std::end(known), key) == std::end(known)) {
            error = "unknown field '" + key + "'";
            return false;
        }
    }
    if (j.contains("name")) {
        if (!j["name"].is_string() || j["name"].get<std::string>().empty()) {
            error = "'name' must be a non-empty string";
            return false;
        }
        // Replaces the name taken from the file, which LoadClipFromJson set before parsing.
        clip.name = j["name"].get<std::string>();
    }
    // The length has no default. It bounds the key times, and Clip::LocalTime divides by it for
    // looping clips, where 0 would yield NaN.
    if (!j.contains("length") || !j["length"].is_number() || !(j["length"].get<float>() > 0)) {
        error = "'length' must be a number of seconds above 0";
        return false;
    }
    clip.length = j["length"].get<float>();
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) {
            error = "'loop' must be true or false";
            return false;
        }
        clip.loop = j["loop"].get<bool>();
    }
    if (j.contains("interp") && !ReadInterp(j["interp"], defaultInterp)) {
        error = "'interp' must be \"linear\", \"easeInOut\" or \"step\"";
        return false;
    }
    if (j.contains("poses")) {
        if (!j["poses"].is_string()) {
            error = "'poses' must be the resource path of a pose file";
            return false;
        }
        posesPath = j["poses"].get<std::string>();
        std::string e;
        // A resolver given by the caller takes the place of the library and its cache; without
        // one, clips that name the same path share one cached pose library. The local `e` lets the
        // message be prefixed with the path.
        poses = resolvePoses ? resolvePoses(posesPath, e) : ClipLibrary::LoadPoses(posesPath, e);
        if (!poses) {
            error = "poses '" + posesPath + "': " + e;
            return false;
        }
    }
    return true;
}

// A key's time must lie within the clip and come after the key before it in its list.
bool ClipReader::CheckTime(const Json& t, const std::string& where, float previous, bool first, float& out) {
    if (!t.is_number()) {
        error = where + ": the time must be a number";
        return false;
    }
    out = t.get<float>();
    // Both ends are allowed: a clip of length 2 accepts keys at 0 and at 2 but refuses one at 2.1.
    if (out < 0 || out > clip.length) {
        error = fmt::format("{}: t={} lies outside the clip (0 to {})", where, Num(out), Num(clip.length));
        return false;
    }
    // The order is strict, so a list with 0.5 twice fails here. `first` exempts the opening key,
    // because `previous` starts at 0 and would otherwise turn away a key at 0.
    if (!first && !(out > previous)) {
        error = fmt::format("{}: t={} is out of order (after t={})", where, Num(out), Num(previous));
        return false;
    }
    return true;
}

// Reads a list of objects, each with a bone and one key list per property. Float keys go through
// the builder, where several objects for one bone merge, while activation keys go straight into
// the clip. An error part way leaves the clip partly filled, and LoadClipFromJson then discards
// it.
bool ClipReader::ReadTracks(const Json& tracks, ClipBuilder& builder) {
    if (!tracks.is_array()) {
        error = "'tracks' must be a list";
        return false;
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Json& tr = tracks[i];
        std::string where = fmt::format("tracks[{}]", i);
        if (!tr.is_object() || !tr.contains("bone") || !tr["bone"].is_string()) {
            error = where + ": a track is an object with a \"bone\" path";
            return false;
        }
        const std::string bone = tr["bone"].get<std::string>();
        where += " (bone '" + bone + "')";
        for (auto& [prop, keys] : tr.items()) {
            if (prop == "bone") continue;
            static const char* props[] = {"position", "rotation", "scale", "scaleX",
                                          "scaleY",   "color",    "alpha", "active"};
            if (std::find(std::begin(props), std::end(props), prop) == std::end(props)) {
                error = where + ": unknown property '" + prop + "'";
                return false;
            }
            if (!keys.is_array() || keys.empty()) {
                error = where + " " + prop + ": expected a list of keys [[t, value], ...]";
                return false;
            }
            ActivationTrack activation{bone, {}};
            // Starts anew for each property, since the order of times matters only within one key
            // list.
            float previous = 0;
            for (size_t k = 0; k < keys.size(); ++k) {
                const Json& key = keys[k];
                std::string kw = fmt::format("{} {}[{}]", where, prop, k);
                if (!key.is_array() || key.size() < 2) {
                    error = kw + ": expected [t, value]";
                    return false;
                }
                float t = 0;
                if (!CheckTime(key[0], kw, previous, k == 0, t)) return false;
                previous = t;
                if (prop == "active") {
                    if (key.size() != 2 || !key[1].is_boolean()) {
                        error = kw + ": expected [t, true or false]";
                        return false;
                    }
                    activation.keys.push_back({t, key[1].get<bool>()});
                    continue;
                }
                // The value takes one entry (two for position and scale); an interpolation may follow.
                const bool pair = prop == "position" || prop == "scale";
                const size_t valueCount = pair ? 2 : 1;
                KeyInterp interp = defaultInterp;
                // The entry count decides whether an interpolation is present. [0.5, 90, "step"]
                // for a rotation has 1 + 2 entries, so its last one is read as an interpolation;
                // [0.5, 1, 2] for a position has 2 + 1 entries and uses the default.
                if (key.size() == valueCount + 2) {
                    if (!ReadInterp(key.back(), interp)) {
                        error = kw + ": unknown interpolation " + key.back().dump() +
                                " (\"linear\", \"easeInOut\" or \"step\")";
                        return false;
                    }
                } else if (key.size() != valueCount + 1) {
                    error = kw + ": expected " + (pair ? "[t, x, y]" : "[t, value]") +
                            " with an optional interpolation";
                    return false;
                }
                BoneValues v;
                bool ok = true;
                if (pair) {
                    Vec2 p;
                    ok = key[1].is_number() && key[2].is_number();
                    if (ok) p = {key[1].get<float>(), key[2].get<float>()};
                    if (prop == "position")
                        v.position = p;
                    else
                        v.scaleX = p.x, v.scaleY = p.y;
                } else if (prop == "color") {
                    Color c;
                    ok = ReadColor(key[1], c);
                    // Set even when the colour could not be read; the check of `ok` below returns
                    // before the value reaches the builder.
                    v.color = c;
                } else {
                    ok = key[1].is_number();
                    float f = ok ? key[1].get<float>() : 0;
                    if (prop == "rotation")
                        v.rotation = f;
                    else if (prop == "scaleX")
                        v.scaleX = f;
                    else if (prop == "scaleY")
                        v.scaleY = f;
                    else
                        v.alpha = f;
                }
                if (!ok) {
                    error = kw + ": bad value " + key.dump();
                    return false;
                }
                builder.AddValues(bone, v, t, interp, kw);
            }
            if (prop == "active") {
                // Activation skips the builder's merging and its clash check, so a bone gets a
                // single list. A second one is refused even if its times would fit between those
                // of the first.
                if (std::any_of(clip.activations.begin(), clip.activations.end(),
                                [&](auto& a) { return a.bone == bone; })) {
                    error = where + ": a second activation track for this bone";
                    return false;
                }
                clip.activations.push_back(std::move(activation));
            }
        }
    }
    return true;
}

// Reads keys that each pose many bones at one time. The named pose is expanded into a list of bone
// values, "set" is laid over it, and the result goes to the builder with the key's time and
// interpolation. The times must rise through the list, as they do within a track.
bool ClipReader::ReadKeys(const Json& keys, ClipBuilder& builder) {
    if (!keys.is_array()) {
        error = "'keys' must be a list";
        return false;
    }
    float previous = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const Json& key = keys[i];
        std::string where = fmt::format("keys[{}]", i);
        if (!key.is_object() || !key.contains("t")) {
            error = where + ": a key is an object {\"t\": time, \"pose\": name, \"set\": {...}}";
            return false;
        }
        for (auto& [field, value] : key.items()) {
            if (field != "t" && field != "pose" && field != "set" && field != "interp") {
                error = where + ": unknown field '" + field + "'";
                return false;
            }
        }
        float t = 0;
        if (!CheckTime(key["t"], where, previous, i == 0, t)) return false;
        previous = t;
        KeyInterp interp = defaultInterp;
        if (key.contains("interp") && !ReadInterp(key["interp"], interp)) {
            error = where + ": unknown interpolation " + key["interp"].dump();
            return false;
        }
        // The key's pose, with the values of "set" laid over it.
        std::vector<std::pair<std::string, BoneValues>> values;
        if (key.contains("pose")) {
            if (!key["pose"].is_string()) {
                error = where + ": 'pose' must be a pose name";
                return false;
            }
            const std::string name = key["pose"].get<std::string>();
            if (!poses) {
                error = where + ": pose '" + name + "' but the clip names no pose file";
                return false;
            }
            const Pose* pose = poses->Find(name);
            if (!pose) {
                error = where + ": there is no pose '" + name + "' in " + posesPath;
                return false;
            }
            // Bones builds a new list, so the changes below stay with this key and do not reach
            // the shared pose library.
            values = poses->Bones(*pose);
        }
        if (key.contains("set")) {
            if (!key["set"].is_object()) {
                error = where + ": 'set' must map bone paths to values";
                return false;
            }
            for (auto& [bone, json] : key["set"].items()) {
                BoneValues v;
                if (!ReadBoneValues(json, where + " set '" + bone + "'", v, error)) return false;
                // A bone that the pose lacks is appended with just the values of "set".
                auto it = std::find_if(values.begin(), values.end(),
                                       [&bone = bone](auto& b) { return b.first == bone; });
                if (it == values.end()) {
                    values.emplace_back(bone, v);
                    continue;
                }
                BoneValues& into = it->second;
                // Merges value by value: if the pose gives an arm a position and rotation 10, a
                // "set" of rotation 30 keeps the position.
                if (v.position) into.position = v.position;
                if (v.rotation) into.rotation = v.rotation;
                if (v.scaleX) into.scaleX = v.scaleX;
                if (v.scaleY) into.scaleY = v.scaleY;
                if (v.color) into.color = v.color;
                // Colour and alpha are separate slots here too. If the pose gives alpha 0.5 and
                // "set" gives only a colour with alpha 1, the alpha of 0.5 remains and AddValues
                // prefers it over the colour's.
                if (v.alpha) into.alpha = v.alpha;
            }
        }
        for (auto& [bone, v] : values) builder.AddValues(bone, v, t, interp, where);
    }
    return true;
}

// Both sections are optional and may appear together. Finish comes last because keys from either
// may belong to the same track. A clip with neither section is accepted and has no tracks.
bool ParseClip(const Json& j, Clip& clip, std::string& error, const PoseResolver& resolvePoses) {
    ClipReader reader(clip, error);
    if (!reader.ReadHeader(j, resolvePoses)) return false;
    ClipBuilder builder(clip, error);
    if (j.contains("tracks") && !reader.ReadTracks(j["tracks"], builder)) return false;
    if (j.contains("keys") && !reader.ReadKeys(j["keys"], builder)) return false;
    return builder.Finish();
}

}  // namespace

// Builds a clip from parsed JSON without touching the clip cache. `file` serves for messages and
// for the fallback name. The clip is handed out after the whole parse has succeeded, so callers do
// not see a partial one, and `error` is written only on failure.
std::shared_ptr<Clip> LoadClipFromJson(const Json& json, const std::string& file, std::string& error,
                                       const PoseResolver& poses) {
    auto clip = std::make_shared<Clip>();
    clip->file = file;
    clip->name = StemOf(file);
    std::string e;
    if (!ParseClip(json, *clip, e, poses)) {
        error = file + ": " + e;
        return nullptr;
    }
    return clip;
}

// Reads a file whose sole field is "poses". One bad value rejects the whole file, so a clip cannot
// pick up a library with some of its poses left out.
std::shared_ptr<PoseLibrary> LoadPoseLibraryFromJson(const Json& json, const std::string& file,
                                                     std::string& error) {
    auto lib = std::make_shared<PoseLibrary>();
    lib->file = file;
    if (!json.is_object() || !json.contains("poses") || !json["poses"].is_object()) {
        error = file + ": a pose file is an object {\"poses\": {name: {bone: values}}}";
        return nullptr;
    }
    for (auto& [key, value] : json.items()) {
        if (key != "poses") {
            error = file + ": unknown field '" + key + "'";
            return nullptr;
        }
    }
    for (auto& [name, bones] : json["poses"].items()) {
        if (!bones.is_object()) {
            error = file + ": pose '" + name + "' must map bone paths to values";
            return nullptr;
        }
        std::vector<std::pair<std::string, BoneValues>> pose;
        for (auto& [bone, values] : bones.items()) {
            BoneValues v;
            std::string e;
            if (!ReadBoneValues(values, "pose '" + name + "' bone '" + bone + "'", v, e)) {
                error = file + ": " + e;
                return nullptr;
            }
            pose.emplace_back(bone, v);
        }
        std::string e;
        if (!lib->Add(name, pose, e)) {
            error = file + ": pose '" + name + "': " + e;
            return nullptr;
        }
    }
    // Has to follow the last Add, which would make the arrays grow again and bring back spare
    // capacity.
    lib->Trim();
    return lib;
}

namespace {

// Flags for the values an entry holds. Add writes the floats in the order of these bits and Bones
// reads them back in that order, so a new value needs a bit here and the same place in both.
enum PoseValueBit : uint16_t {
    kPosition = 1,
    kRotation = 2,
    kScaleX = 4,
    kScaleY = 8,
    kAlpha = 16,
    kColor = 32,
};

}  // namespace

// Packs a pose as a run of entries, each with a bone name index, a mask of the given values and
// the offset of its first float. A bone with position and alpha gets mask 1 + 16 = 17 and three
// floats. A failure part way leaves what was already appended, so the caller drops the library.
bool PoseLibrary::Add(const std::string& name, const std::vector<std::pair<std::string, BoneValues>>& bones,
                      std::string& error) {
    // Entry positions and value offsets are stored in 32 bits, so the sizes are checked before
    // anything is added. Ten floats is the most a bone can take: two for position, one each for
    // rotation, scaleX, scaleY and alpha, and four for colour.
    if (entries_.size() + bones.size() > UINT32_MAX || values_.size() + bones.size() * 10 > UINT32_MAX) {
        error = "too many bone values in one pose file";
        return false;
    }
    Pose pose{uint32_t(entries_.size()), uint32_t(bones.size())};
    for (auto& [bone, v] : bones) {
        auto it = nameIndex_.find(bone);
        if (it == nameIndex_.end()) {
            // Indices run from 0 to 65535. With 65536 names stored the next index would no longer
            // fit 16 bits, while bones already listed can still be used.
            if (names_.size() > UINT16_MAX) {
                error = "more than 65536 bone paths in one pose file";
                return false;
            }
            it = nameIndex_.emplace(bone, uint16_t(names_.size())).first;
            names_.push_back(bone);
        }
        Entry e{it->second, 0, uint32_t(values_.size())};
        if (v.position) e.given |= kPosition, values_.insert(values_.end(), {v.position->x, v.position->y});
        if (v.rotation) e.given |= kRotation, values_.push_back(*v.rotation);
        if (v.scaleX) e.given |= kScaleX, values_.push_back(*v.scaleX);
        if (v.scaleY) e.given |= kScaleY, values_.push_back(*v.scaleY);
        if (v.alpha) e.given |= kAlpha, values_.push_back(*v.alpha);
        if (v.color)
            e.given |= kColor,
                values_.insert(values_.end(), {v.color->r, v.color->g, v.color->b, v.color->a});
        entries_.push_back(e);
    }
    poses.emplace(name, pose);
    return true;
}

void PoseLibrary::Trim() {
    entries_.shrink_to_fit();
    values_.shrink_to_fit();
    names_.shrink_to_fit();
}

// Rebuilds the values that Add packed, in the order the bones were added. Values that were not
// given stay empty, which lets ReadKeys tell "not set" from 0.
std::vector<std::pair<std::string, BoneValues>> PoseLibrary::Bones(const Pose& pose) const {
    std::vector<std::pair<std::string, BoneValues>> out;
    // Adding in size_t keeps the sum from wrapping at 32 bits. A range that runs past the entries
    // gives an empty list.
    if (size_t(pose.first) + pose.count > entries_.size()) return out;
    out.reserve(pose.count);
    for (uint32_t i = pose.first; i < pose.first + pose.count; ++i) {
        const Entry& e = entries_[i];
        // `f` moves on by the size of each value present, so the tests must stay in the order used
        // by Add. With mask 17, position takes f[0] and f[1], and alpha is the third float. Colour
        // comes last and need not move it.
        const float* f = values_.data() + e.value;
        BoneValues v;
        if (e.given & kPosition) v.position = Vec2{f[0], f[1]}, f += 2;
        if (e.given & kRotation) v.rotation = *f++;
        if (e.given & kScaleX) v.scaleX = *f++;
        if (e.given & kScaleY) v.scaleY = *f++;
        if (e.given & kAlpha) v.alpha = *f++;
        if (e.given & kColor) v.color = Color{f[0], f[1], f[2], f[3]};
        out.emplace_back(names_[e.name], v);
    }
    return out;
}

// ---- loading by resource path ----

namespace {

// The root directory and what was loaded below it. The caches share ownership, so clearing them
// leaves clips that players still hold intact.
struct LibraryState {
    std::string root = "assets";
    std::map<std::string, std::shared_ptr<const Clip>> clips;
    std::map<std::string, std::shared_ptr<const PoseLibrary>> poses;
};

LibraryState& State() {
    return EngineStateOrStandIn<LibraryState>();
}

// Reads `path`.json below the root; resource paths never leave it.
bool ReadResource(const std::string& path, Json& out, std::string& error) {
    const std::string file = path + ".json";
    // Backslashes are refused outright because the loop below splits on '/' alone.
    bool escapes = path.empty() || path.front() == '/' || path.find('\\') != std::string::npos;
    for (size_t start = 0; !escapes && start <= path.size();) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Compares whole parts, so "a/../b" is refused while "a..b" is an ordinary name.
        if (part == "..") escapes = true;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (escapes) {
        error = "'" + path + "' is not a resource path below the resource root";
        return false;
    }
    std::ifstream in(State().root + "/" + file, std::ios::binary);
    if (!in) {
        error = file + ": no such file below the resource root '" + State().root + "'";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        // An empty file arrives here as an empty string, which is not valid JSON and so ends in
        // the catch below.
        out = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        error = file + ": not valid JSON: " + e.what();
        return false;
    }
    return true;
}

}  // namespace

void ClipLibrary::SetRoot(std::string directory) {
    State().root = std::move(directory);
    // The caches are keyed by path without the root, so an entry from the old directory would
    // otherwise answer for a file in the new one.
    Clear();
}

const std::string& ClipLibrary::Root() {
    return State().root;
}

void ClipLibrary::Clear() {
    State().clips.clear();
    State().poses.clear();
}

// Returns the cached clip, or reads and caches it. A failed load is not remembered, so the next
// call tries the file again; a loaded clip is not read again until Clear or SetRoot.
std::shared_ptr<const Clip> ClipLibrary::Load(const std::string& path, std::string& error) {
    auto& cache = State().clips;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    Json j;
    if (!ReadResource(path, j, error)) return nullptr;
    auto clip = LoadClipFromJson(j, path + ".json", error);
    if (clip) cache[path] = clip;
    return clip;
}

// For callers that have no use for the message: it goes to the log, and they still have to handle
// null.
std::shared_ptr<const Clip> ClipLibrary::Load(const std::string& path) {
    std::string error;
    auto clip = Load(path, error);
    if (!clip) Log::Error("{}", error);
    return clip;
}

// Works like Load, with a cache of its own, so a clip and a pose file may have the same path as
// key without clashing. ReadHeader comes here when it was given no resolver.
std::shared_ptr<const PoseLibrary> ClipLibrary::LoadPoses(const std::string& path, std::string& error) {
    auto& cache = State().poses;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    Json j;
    if (!ReadResource(path, j, error)) return nullptr;
    auto lib = LoadPoseLibraryFromJson(j, path + ".json", error);
    if (lib) cache[path] = lib;
    return lib;
}

}  // namespace engine
