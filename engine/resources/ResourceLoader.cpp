/*
 * Turns JSON files into cached documents and shared record instances. LoadRecordImpl reads and
 * classifies a document, creates the instance and runs the registered field readers over it. A
 * field that refers to another resource comes back through Resolver and Resolve, which may load
 * further records in turn. Problems gather in the caller's list so that one pass can report
 * several, and deferred references run after the last field has been read.
 */
#include <fstream>
#include <iterator>

#include "engine/core/JsonDepth.h"

#include "engine/resources/ResourceLoader.h"

namespace fs = std::filesystem;

namespace engine {

// Returns the cached document or reads and parses the file. Null with an empty `err` means there
// is no such file, and callers rely on that to tell absence from a refused path or bad content.
// Failures are not cached, so the next call tries the disk again.
std::shared_ptr<const Json> ResourceLoader::ReadDoc(Resources& r, const std::string& path, std::string& err) {
    auto& docs = r.impl_->docs;
    if (auto it = docs.find(path); it != docs.end()) return it->second;
    fs::path file = r.FileFor(path, ".json", err);
    if (file.empty()) return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err = Resources::FileName(path) + ": cannot be read";
        return nullptr;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (auto nul = text.find('\0'); nul != std::string::npos) {
        err = Resources::FileName(path) + ": not valid JSON: a NUL byte at offset " + std::to_string(nul);
        return nullptr;
    }
    // Refused before parsing: builders and error messages walk documents recursively.
    if (std::string deep = CheckJsonDepth(text); !deep.empty()) {
        err = Resources::FileName(path) + ": " + deep;
        return nullptr;
    }
    try {
        auto doc = std::make_shared<const Json>(Json::parse(text));
        docs[path] = doc;
        return doc;
    } catch (const Json::exception& e) {
        std::string what = e.what();
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        err = Resources::FileName(path) + ": not valid JSON: " + what;
        return nullptr;
    }
}

// Registered formats are asked first, in order of registration, so they may use keys such as
// "record" or "name" for themselves. After that the order of the tests decides: an object with
// both "name" and "nodes" is a scene.
AssetKind ResourceLoader::Classify(Resources& r, const Json& d, const FileKind** other) {
    if (!d.is_object()) return AssetKind::None;
    for (auto& k : r.impl_->fileKinds)
        if (k.claims && k.claims(d)) {
            if (other) *other = &k;
            return AssetKind::Other;
        }
    if (d.contains("record")) return AssetKind::Record;
    if (d.contains("nodes")) return AssetKind::Scene;
    if (d.contains("name") || d.contains("instance")) return AssetKind::Template;
    return AssetKind::None;
}

// Runs the steps that field readers put off. Those added under ReadField already carry the file
// and field in their messages, so nothing is prefixed here.
void ResourceLoader::RunDeferred(LoadContext& ctx, std::vector<std::string>& errors) {
    for (auto& d : ctx.deferred) {
        std::string e;
        if (!d(e)) errors.push_back(e);
    }
    ctx.deferred.clear();
}

// The returned function holds references to `r` and `errors` and must not outlive either.
ResourceLoader::ResolveFn ResourceLoader::Resolver(Resources& r, std::vector<std::string>& errors) {
    return [&r, &errors](const std::string& kind, const std::string& path, std::string& err) {
        return Resolve(r, kind, path, err, errors);
    };
}

// `err` says why this one reference failed, for the field that made it; `errors` collects the
// problems found inside a record that is loaded on the way.
std::shared_ptr<void> ResourceLoader::Resolve(Resources& r, const std::string& kind, const std::string& path,
                                              std::string& err, std::vector<std::string>& errors) {
    if (!Resources::CheckPath(path, err)) return nullptr;
    // "record:AudioSO" splits into the base "record" and the wanted class "AudioSO". A kind
    // without a colon is all base, and then any record class is accepted.
    auto colon = kind.find(':');
    std::string base = kind.substr(0, colon);
    if (base == "record") {
        std::string want = colon == std::string::npos ? "" : kind.substr(colon + 1);
        // A null record can mean bad data or no record at all; growth of the list tells the two
        // apart.
        size_t before = errors.size();
        std::string refused;
        Impl::CachedRecord* rec = LoadRecordImpl(r, path, errors, refused);
        if (!rec) {
            if (!refused.empty())
                err = refused;
            else if (errors.size() > before)
                err = "record '" + path + "' failed to load";
            else
                err = "no record at '" + path + "'";
            return nullptr;
        }
        // The instance is handed on as a void pointer and cast by the taker, as FieldCodec does,
        // so the class name has to be compared here.
        if (!want.empty() && rec->type != want) {
            err = "'" + path + "' is a " + rec->type + " record, expected " + want;
            return nullptr;
        }
        return rec->instance;
    }
    if (base == "file") {
        // Any file below the root by its full name: textures, fonts.
        fs::path file = r.FileFor(path, "", err);
        if (file.empty()) {
            if (err.empty()) err = "no file at '" + path + "'";
            return nullptr;
        }
        // The void pointer holds an fs::path, not the file's content; the taker must cast it back
        // to that type.
        return std::make_shared<fs::path>(file);
    }
    auto it = r.impl_->resolvers.find(base);
    if (it == r.impl_->resolvers.end()) {
        err = "no loader for resources of kind '" + base + "'";
        return nullptr;
    }
    // Emptied so that a message left by an earlier step is not taken for the resolver's own.
    err.clear();
    auto found = it->second(path, err);
    if (!found && err.empty()) err = "no " + base + " at '" + path + "'";
    return found;
}

// Null when absent or not a record (`refused` set when the path itself was refused or the file
// unreadable); data errors go to `errors`.
ResourceLoader::Impl::CachedRecord* ResourceLoader::LoadRecordImpl(Resources& r, const std::string& path,
                                                                   std::vector<std::string>& errors,
                                                                   std::string& refused) {
    auto& cache = r.impl_->records;
    // This also answers for a record whose fields are still being read, which is what ends a
    // circle of references. Such an instance may be only partly filled. Entries of a std::map stay
    // in place when others are added, so the pointer lasts until its own entry is erased.
    if (auto it = cache.find(path); it != cache.end()) return &it->second;
    auto doc = ReadDoc(r, path, refused);
    if (!doc || Classify(r, *doc) != AssetKind::Record) return nullptr;
    // Loaded once and then shared: the document is not needed after this build.
    r.impl_->docs.erase(path);
    const std::string file = Resources::FileName(path);
    // `doc` still owns the document after the erase above, so this reference stays good.
    const Json& d = *doc;
    // The list may already hold errors from an outer load; only what is added from here on counts
    // against this record.
    size_t before = errors.size();
    if (!d["record"].is_string()) {
        errors.push_back(file + ": 'record': expected a record class name, got " + d["record"].type_name());
        return nullptr;
    }
    std::string typeName = d["record"].get<std::string>();
    const RecordType* type = RecordRegistry::Get().Find(typeName);
    if (!type) {
        errors.push_back(file + ": unknown record class '" + typeName + "'");
        return nullptr;
    }
    // An unknown key does not stop the load at once, so the fields are still checked, but it does
    // make the record fail at the end.
    for (auto& [key, value] : d.items())
        if (key != "record" && key != "fields") errors.push_back(file + ": unknown key '" + key + "'");
    const Json empty = Json::object();
    const Json& fields = d.contains("fields") ? d["fields"] : empty;
    if (!fields.is_object()) {
        errors.push_back(file + ": 'fields': expected an object, got " + fields.type_name());
        return nullptr;
    }
    // In the cache before its fields are read, so records that refer to each other share.
    auto& entry = cache[path];
    entry.instance = type->create();
    entry.type = typeName;
    void* raw = entry.instance.get();
    LoadContext ctx;
    ctx.file = file;
    // References found in the fields report into the same list, so a failure inside a referenced
    // record also counts below.
    ctx.resolve = Resolver(r, errors);
    for (auto& item : fields.items()) {
        const std::string& key = item.key();
        const Json& value = item.value();
        const RecordField* f = type->FindField(key);
        if (!f) {
            errors.push_back(file + ": field '" + key + "': " + typeName + " has no such field");
            continue;
        }
        ReadField(ctx, file + ": field '" + key + "': ", errors,
                  [&](std::string& err) { return f->read(raw, value, ctx, err); });
    }
    // Has to run before the count is compared, since a deferred reference can still fail.
    RunDeferred(ctx, errors);
    // One error is enough to drop the record. Its entry leaves the cache and its document is
    // already gone, so the next request reads the file anew.
    if (errors.size() > before) {
        r.impl_->records.erase(path);
        return nullptr;
    }
    return &r.impl_->records[path];
}

}  // namespace engine
