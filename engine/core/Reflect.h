#pragma once
// Stored fields of component classes, described once per class, so that object templates and
// scenes can be built from data. Each component class describes itself in its own .cpp:
//
//   void RegisterSprite(TypeRegistry& types) {
//       RegisterComponent<Sprite>(types, "Sprite", [](auto& r) {
//           r.Field("color", &Sprite::color);
//           r.Field("order", &Sprite::order);
//       });
//   }
//
// and its library's RegisterComponents() calls that function; the registry belongs to the engine,
// so a class nobody registered is an unknown component when a file names it.
//
// A field's JSON form is given by FieldCodec<T>; areas add codecs for their own types (resource
// handles, enums) by specialising it beside the type.
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"

namespace engine {

using Json = nlohmann::json;

// What a field reader may need while a template or scene is being built.
struct LoadContext {
    std::string file;      // the data file, for messages
    Node* root = nullptr;  // the template's root node: node references are paths below it
    // Where there is no single root (a scene), node references are looked up with this instead.
    std::function<Node*(const std::string& path)> findNode;
    // Work to run once every node of the file exists (node references resolve here).
    std::vector<std::function<bool(std::string& error)>> deferred;
    // Resolves a resource path of a given kind ("clip", "record", "texture", ...); set by the loader.
    std::function<std::shared_ptr<void>(const std::string& kind, const std::string& path, std::string& error)>
        resolve;
};

template <class T, class Enable = void>
struct FieldCodec;  // bool Read(const Json&, T&, LoadContext&, std::string& error)

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Json&, LoadContext&, std::string&)> read;
};

struct ComponentType {
    std::string name;
    std::function<Component*(Node&)> create;
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

class Engine;

class TypeRegistry {
public:
    // The component classes of the current engine, and of a given one.
    static TypeRegistry& Get();
    static TypeRegistry& Of(Engine& engine);
    ComponentType& Add(const std::string& name) { return types_[name]; }
    const ComponentType* Find(const std::string& name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, ComponentType>& All() const { return types_; }

private:
    std::map<std::string, ComponentType> types_;
};

template <class C>
class ComponentRegistrar {
public:
    explicit ComponentRegistrar(ComponentType& t) : type_(t) {}
    template <class F>
    ComponentRegistrar& Field(const std::string& name, F C::*member) {
        type_.fields.push_back(
            {name, [member](Component& c, const Json& j, LoadContext& ctx, std::string& err) {
                 return FieldCodec<F>::Read(j, static_cast<C&>(c).*member, ctx, err);
             }});
        return *this;
    }
    // A field read by custom code (setters, derived state).
    ComponentRegistrar& Custom(const std::string& name,
                               std::function<bool(C&, const Json&, LoadContext&, std::string&)> read) {
        type_.fields.push_back(
            {name, [read](Component& c, const Json& j, LoadContext& ctx, std::string& err) {
                 return read(static_cast<C&>(c), j, ctx, err);
             }});
        return *this;
    }

private:
    ComponentType& type_;
};

template <class C, class Fn>
void RegisterComponent(TypeRegistry& types, const std::string& name, Fn describe) {
    ComponentType& t = types.Add(name);
    t.name = name;
    t.fields.clear();
    t.create = [](Node& n) -> Component* { return n.AddComponent<C>(); };
    ComponentRegistrar<C> r(t);
    describe(r);
}

// ---- codecs for the core's types ----

// Authored numbers beyond this size are typing errors; they would overflow where drawing and
// timing turn them into pixels and counts.
constexpr double kMaxFieldMagnitude = 1e6;

namespace detail {
inline bool TypeError(std::string& err, const char* expected, const Json& j) {
    err = std::string("expected ") + expected + ", got " + j.type_name();
    return false;
}
// A number within ±kMaxFieldMagnitude, as a float; `j` must be a number.
inline bool SaneFloat(const Json& j, float& v, std::string& err) {
    double d = j.get<double>();
    if (!(d >= -kMaxFieldMagnitude && d <= kMaxFieldMagnitude)) {
        err = "the number " + j.dump() + " is outside -1000000..1000000";
        return false;
    }
    v = static_cast<float>(d);
    return true;
}
inline bool SaneFloats(const Json& j, std::initializer_list<float*> out, std::string& err) {
    size_t i = 0;
    for (float* v : out)
        if (!SaneFloat(j[i++], *v, err)) return false;
    return true;
}
}  // namespace detail

// A file named by data ("Fonts/x.ttc", or "Art/Scarf" with `defaultExtension` ".png" added): the
// path rules apply and the file must exist below the resource root. Empty names no file.
inline bool ReadFilePath(const Json& j, std::string& v, LoadContext& ctx, const char* defaultExtension,
                         std::string& err) {
    if (!j.is_string()) return detail::TypeError(err, "a file path", j);
    std::string path = j.get<std::string>();
    if (!path.empty() && ctx.resolve) {
        std::string file = path;
        auto slash = file.rfind('/');
        if (file.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
            file += defaultExtension;
        if (!ctx.resolve("file", file, err)) return false;
    }
    v = std::move(path);
    return true;
}

// Text shown on screen: longer texts take seconds to lay out, so they are refused at load.
constexpr size_t kMaxTextLength = 2000;
inline bool ReadText(const Json& j, std::string& v, std::string& err) {
    if (!j.is_string()) return detail::TypeError(err, "a string", j);
    if (j.get_ref<const std::string&>().size() > kMaxTextLength) {
        err = "a text of " + std::to_string(j.get_ref<const std::string&>().size()) + " bytes; at most " +
              std::to_string(kMaxTextLength);
        return false;
    }
    v = j.get<std::string>();
    return true;
}

template <>
struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& v, LoadContext&, std::string& err) {
        if (!j.is_boolean()) return detail::TypeError(err, "a boolean", j);
        v = j.get<bool>();
        return true;
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& j, T& v, LoadContext&, std::string& err) {
        if (!j.is_number_integer()) return detail::TypeError(err, "a whole number", j);
        // Checked against T's range, so 2^32 does not wrap to 0.
        bool fits = j.is_number_unsigned()
                        ? j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                        : j.get<int64_t>() >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                              (std::is_unsigned_v<T> ||
                               j.get<int64_t>() <= static_cast<int64_t>(std::numeric_limits<T>::max()));
        if (!fits) {
            err = "the number " + j.dump() + " does not fit";
            return false;
        }
        v = j.get<T>();
        return true;
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(const Json& j, T& v, LoadContext&, std::string& err) {
        if (!j.is_number()) return detail::TypeError(err, "a number", j);
        float f = 0;
        if (!detail::SaneFloat(j, f, err)) return false;
        v = f;
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& v, LoadContext&, std::string& err) {
        if (!j.is_string()) return detail::TypeError(err, "a string", j);
        v = j.get<std::string>();
        return true;
    }
};

template <>
struct FieldCodec<Vec2> {
    static bool Read(const Json& j, Vec2& v, LoadContext&, std::string& err) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            return detail::TypeError(err, "[x, y]", j);
        return detail::SaneFloats(j, {&v.x, &v.y}, err);
    }
};

template <>
struct FieldCodec<Vec3> {
    static bool Read(const Json& j, Vec3& v, LoadContext&, std::string& err) {
        if (!j.is_array() || (j.size() != 2 && j.size() != 3)) return detail::TypeError(err, "[x, y, z]", j);
        for (auto& e : j)
            if (!e.is_number()) return detail::TypeError(err, "[x, y, z]", j);
        v.z = 0;
        return j.size() == 3 ? detail::SaneFloats(j, {&v.x, &v.y, &v.z}, err)
                             : detail::SaneFloats(j, {&v.x, &v.y}, err);
    }
};

template <>
struct FieldCodec<Color> {
    // "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
    static bool Read(const Json& j, Color& v, LoadContext&, std::string& err) {
        if (j.is_string()) {
            if (Color::FromHex(j.get<std::string>().c_str(), v)) return true;
            err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + j.get<std::string>() + "\"";
            return false;
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return detail::TypeError(err, "a colour", j);
        for (auto& e : j)
            if (!e.is_number()) return detail::TypeError(err, "a colour", j);
        v.a = 1;
        return j.size() == 4 ? detail::SaneFloats(j, {&v.r, &v.g, &v.b, &v.a}, err)
                             : detail::SaneFloats(j, {&v.r, &v.g, &v.b}, err);
    }
};

template <>
struct FieldCodec<Curve> {
    // [[t, v], ...] or {"keys": [[t, v], ...], "ease": true}
    static bool Read(const Json& j, Curve& v, LoadContext&, std::string& err) {
        const Json* keys = &j;
        bool ease = false;
        if (j.is_object()) {
            if (!j.contains("keys")) return detail::TypeError(err, "a curve {\"keys\": [[t, v], ...]}", j);
            keys = &j["keys"];
            ease = j.value("ease", false);
        }
        if (!keys->is_array()) return detail::TypeError(err, "a curve [[t, v], ...]", j);
        std::vector<CurveKey> out;
        for (auto& k : *keys) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                return detail::TypeError(err, "a curve key [t, v]", k);
            CurveKey key{};
            if (!detail::SaneFloats(k, {&key.time, &key.value}, err)) return false;
            out.push_back(key);
        }
        v = Curve(std::move(out), ease ? CurveInterp::EaseInOut : CurveInterp::Linear);
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& v, LoadContext& ctx, std::string& err) {
        if (!j.is_array()) return detail::TypeError(err, "a list", j);
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<T>::Read(j[i], out[i], ctx, err)) {
                // Built piecewise: `"[" + std::string` trips a false -Wrestrict in g++ 12 at -O3.
                std::string where = "[";
                where += std::to_string(i);
                where += "]: ";
                err = where + err;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
};

// A reference to another node of the same file, by its path below the root ("" is the root).
// Null in the data (JSON null) leaves the reference empty.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& v, LoadContext& ctx, std::string& err) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return detail::TypeError(err, "a node path", j);
        std::string path = j.get<std::string>();
        Ref<T>* target = &v;
        Node* root = ctx.root;
        auto findNode = ctx.findNode;
        ctx.deferred.push_back([target, path, root, findNode](std::string& e) {
            Node* n = findNode ? findNode(path) : root ? root->FindByPath(path) : nullptr;
            if (!n) {
                e = "no node at path '" + path + "'";
                return false;
            }
            if constexpr (std::is_same_v<T, Node>) {
                *target = n;
            } else {
                T* c = n->template Find<T>();
                if (!c) {
                    e = "node '" + path + "' has no component of the referenced type";
                    return false;
                }
                *target = c;
            }
            return true;
        });
        (void)err;
        return true;
    }
};

// Enums read by name: specialise EnumNames<E> with a table, then FieldCodec<E> works.
template <class E>
struct EnumNames;  // static const std::vector<std::pair<const char*, E>>& Table();

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const Json& j, E& v, LoadContext&, std::string& err) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            for (auto& [name, value] : EnumNames<E>::Table())
                if (s == name) {
                    v = value;
                    return true;
                }
            err = "unknown value \"" + s + "\"";
            return false;
        }
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return true;
        }
        return detail::TypeError(err, "an enum name", j);
    }
};

template <class E>
const char* EnumName(E v) {
    for (auto& [name, value] : EnumNames<E>::Table())
        if (value == v) return name;
    return "?";
}

}  // namespace engine
