#pragma once
// Record classes: plain data loaded from `{"record": "<ClassName>", "fields": {...}}` files and shared
// by every user of one path. Each record class describes its stored fields once, in its own .cpp,
// and its library's RegisterComponents() calls that:
//
//   void RegisterAudioSO(RecordRegistry& records) {
//       RegisterRecord<AudioSO>(records, "AudioSO", [](auto& r) {
//           r.Field("type", &AudioSO::type);
//           r.Field("clips", &AudioSO::clips);
//       });
//   }
//
// A field of type std::shared_ptr<R> (R a record class) is written as the record's resource path.
// Other areas give their own resource types a path form by specialising ResourceKindOf<T> (see below).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Reflect.h"

namespace engine {

struct RecordField {
    std::string name;
    std::function<bool(void* record, const Json&, LoadContext&, std::string& error)> read;
};

struct RecordType {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::shared_ptr<void>()> create;
    std::vector<RecordField> fields;
    const RecordField* FindField(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

class RecordRegistry {
public:
    // The record classes of the current engine, and of a given one.
    static RecordRegistry& Get();
    static RecordRegistry& Of(Engine& engine);
    RecordType& Add(const std::string& name) { return types_[name]; }
    const RecordType* Find(const std::string& name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : &it->second;
    }
    const RecordType* Find(std::type_index type) const {
        for (auto& [name, t] : types_)
            if (t.type == type) return &t;
        return nullptr;
    }
    template <class T>
    const RecordType* Of() const {
        return Find(std::type_index(typeid(T)));
    }
    const std::map<std::string, RecordType>& All() const { return types_; }

private:
    std::map<std::string, RecordType> types_;
};

template <class R>
class RecordRegistrar {
public:
    explicit RecordRegistrar(RecordType& t) : type_(t) {}
    template <class F>
    RecordRegistrar& Field(const std::string& name, F R::*member) {
        type_.fields.push_back({name, [member](void* r, const Json& j, LoadContext& ctx, std::string& err) {
                                    return FieldCodec<F>::Read(j, static_cast<R*>(r)->*member, ctx, err);
                                }});
        return *this;
    }
    RecordRegistrar& Custom(const std::string& name,
                            std::function<bool(R&, const Json&, LoadContext&, std::string&)> read) {
        type_.fields.push_back({name, [read](void* r, const Json& j, LoadContext& ctx, std::string& err) {
                                    return read(*static_cast<R*>(r), j, ctx, err);
                                }});
        return *this;
    }

private:
    RecordType& type_;
};

template <class R, class Fn>
void RegisterRecord(RecordRegistry& records, const std::string& name, Fn describe) {
    RecordType& t = records.Add(name);
    t.name = name;
    t.type = std::type_index(typeid(R));
    t.fields.clear();
    t.create = [] { return std::static_pointer_cast<void>(std::make_shared<R>()); };
    RecordRegistrar<R> r(t);
    describe(r);
}

// The kind under which LoadContext::resolve finds a T by resource path. Records answer
// "record:<ClassName>"; an area with its own loaded type specialises this, for example
//   template <> struct ResourceKindOf<Clip> { static std::string Name() { return "clip"; } };
// and registers a resolver for that kind with Resources::RegisterResolver.
template <class T>
struct ResourceKindOf {
    static std::string Name() {
        const RecordType* t = RecordRegistry::Get().Of<T>();
        return t ? "record:" + t->name : std::string("record:?");
    }
};

// A shared resource written as its resource path; null leaves it empty.
template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static bool Read(const Json& j, std::shared_ptr<T>& v, LoadContext& ctx, std::string& err) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return detail::TypeError(err, "a resource path", j);
        if (!ctx.resolve) {
            err = "resource references cannot be resolved here";
            return false;
        }
        std::shared_ptr<void> found = ctx.resolve(ResourceKindOf<T>::Name(), j.get<std::string>(), err);
        if (!found) return false;
        v = std::static_pointer_cast<T>(found);
        return true;
    }
};

}  // namespace engine
