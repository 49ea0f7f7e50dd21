/*
 * Reads rectangles and gradients from JSON, names the gradient modes, and registers the fields
 * drawables share. A codec checks the shape of the JSON before taking numbers from it; a mismatch
 * puts a message in `err` and returns false, which ends the read at the first bad value.
 * DrawableFields is meant to be called from a component's own registration, after its particular
 * fields.
 */
#pragma once
// Field codecs for the drawing types, for the component registrations of this area.
#include "engine/core/Reflect.h"
#include "engine/render/Canvas.h"
#include "engine/render/Gradient.h"

namespace engine {

template <>
struct FieldCodec<Rect> {
    // [x, y, w, h]
    static bool Read(const Json& j, Rect& v, LoadContext&, std::string& err) {
        if (!j.is_array() || j.size() != 4) return detail::TypeError(err, "[x, y, w, h]", j);
        for (auto& e : j)
            if (!e.is_number()) return detail::TypeError(err, "[x, y, w, h]", j);
        // The pointers follow the array's order, so [0, 8, 16, 32] gives x 0, y 8, w 16, h 32;
        // reordering them would change the file format.
        return detail::SaneFloats(j, {&v.x, &v.y, &v.w, &v.h}, err);
    }
};

template <>
struct FieldCodec<Gradient> {
    // {"colorKeys": [[t, colour], ...], "alphaKeys": [[t, alpha], ...]}
    static bool Read(const Json& j, Gradient& v, LoadContext& ctx, std::string& err) {
        if (!j.is_object())
            return detail::TypeError(err, "a gradient {\"colorKeys\": ..., \"alphaKeys\": ...}", j);
        // Keys collect in locals and reach `v` at the end, so a bad key halfway leaves the
        // gradient as it was.
        std::vector<ColorKey> ck;
        std::vector<AlphaKey> ak;
        // Either list may be absent: its vector then stays empty and is still handed to SetKeys.
        if (j.contains("colorKeys")) {
            if (!j["colorKeys"].is_array())
                return detail::TypeError(err, "colorKeys [[t, colour], ...]", j["colorKeys"]);
            for (auto& k : j["colorKeys"]) {
                // The colour k[1] is not checked here, because the colour codec does that and
                // reports its own error.
                if (!k.is_array() || k.size() != 2 || !k[0].is_number())
                    return detail::TypeError(err, "a colour key [t, colour]", k);
                ColorKey key{};
                if (!detail::SaneFloat(k[0], key.time, err)) return false;
                if (!FieldCodec<Color>::Read(k[1], key.color, ctx, err)) return false;
                ck.push_back(key);
            }
        }
        if (j.contains("alphaKeys")) {
            if (!j["alphaKeys"].is_array())
                return detail::TypeError(err, "alphaKeys [[t, alpha], ...]", j["alphaKeys"]);
            for (auto& k : j["alphaKeys"]) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                    return detail::TypeError(err, "an alpha key [t, alpha]", k);
                AlphaKey key{};
                if (!detail::SaneFloats(k, {&key.time, &key.alpha}, err)) return false;
                ak.push_back(key);
            }
        }
        v.SetKeys(std::move(ck), std::move(ak));
        return true;
    }
};

template <>
struct EnumNames<GradientMode> {
    static const std::vector<std::pair<const char*, GradientMode>>& Table() {
        static const std::vector<std::pair<const char*, GradientMode>> t = {
            {"None", GradientMode::None},
            {"Vertical", GradientMode::Vertical},
            {"Horizontal", GradientMode::Horizontal},
            {"Radial", GradientMode::Radial}};
        return t;
    }
};

// The fields every drawable has.
template <class C>
void DrawableFields(ComponentRegistrar<C>& r) {
    // `template` is required because the type of `r` depends on C; without it the `<` would parse
    // as less-than.
    r.template Field<std::string>("sortingLayer", &C::sortingLayer);
    r.template Field<int>("orderInLayer", &C::orderInLayer);
    r.template Field<std::string>("material", &C::material);
    r.template Field<bool>("unlit", &C::unlit);
}

}  // namespace engine
