/*
 * Turns a chain of Field calls into a reader for a small struct. Field stores a type-erased reader
 * under its JSON key, and Read walks the keys of the object and runs the matching reader for each.
 */
#pragma once
// Reads small value records (list elements of the data records) from JSON objects by field name.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Reflect.h"

namespace game {

template <class S>
struct ObjectFields {
    using Reader = std::function<bool(S&, const engine::Json&, engine::LoadContext&, std::string&)>;
    std::vector<std::pair<std::string, Reader>> fields;

    template <class F>
    ObjectFields& Field(const std::string& name, F S::*member) {
        // The member pointer is captured by value because the reader outlives this call.
        fields.push_back(
            {name, [member](S& s, const engine::Json& j, engine::LoadContext& ctx, std::string& err) {
                 return engine::FieldCodec<F>::Read(j, s.*member, ctx, err);
             }});
        return *this;
    }

    bool Read(const engine::Json& j, S& out, engine::LoadContext& ctx, std::string& err) const {
        if (!j.is_object()) return engine::detail::TypeError(err, "an object", j);
        // Filled apart from out and moved over only at the end, so a failed read leaves out
        // unchanged.
        S value{};
        for (auto it = j.begin(); it != j.end(); ++it) {
            const Reader* reader = nullptr;
            for (auto& [name, r] : fields)
                if (name == it.key()) reader = &r;
            if (!reader) {
                err = "unknown field '" + it.key() + "'";
                return false;
            }
            if (!(*reader)(value, it.value(), ctx, err)) {
                // Nested records each add their own key, so the message spells the path from the
                // outside in.
                err = "'" + it.key() + "': " + err;
                return false;
            }
        }
        out = std::move(value);
        return true;
    }
};

}  // namespace game
