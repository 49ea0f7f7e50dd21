// Templates and scenes: JSON node trees made into live nodes, with their components and fields.
#include <algorithm>
#include <set>

#include "engine/core/Layers.h"
#include "engine/resources/ResourceLoader.h"

namespace engine {

// A parent decides the place on its own, which is why child entries are built with a null scene.
// With neither parent nor scene, the engine picks where the root goes.
Node* ResourceLoader::NewNode(const std::string& name, Node* parent, Scene* scene) {
    if (parent) return parent->CreateChild(name);
    if (scene) return scene->CreateNode(name);
    return Engine::Get().CreateNode(name);
}

// An empty parent label adds no slash: "" and "Hand" give "Hand", "Arm" and "Hand" give
// "Arm/Hand".
std::string ResourceLoader::ChildLabel(const std::string& parentLabel, const std::string& name) {
    return parentLabel.empty() ? name : parentLabel + "/" + name;
}

// Creates the node an entry describes (a plain node or a copy of an instanced template) and fills
// it in. `label` is the entry's path within its file, for messages.
// `childBase` is the path its children's labels start from ("" below a template's root).
Node* ResourceLoader::BuildEntry(const Json& j, Node* parent, Scene* scene, const std::string& label,
                                 const std::string& childBase, LoadContext& ctx, Build& b, bool isFileRoot) {
    const std::string where = ctx.file + ": node '" + label + "'";
    // Once a limit is hit, each remaining entry returns here silently, so one oversized tree gives
    // one message instead of one per leftover node.
    if (b.tooBig) return nullptr;
    // `depth` lives in the shared Build, so it keeps counting through instanced templates. An
    // instance's root sits at the same depth as the entry that places it; only a step into
    // "children" adds a level.
    if (b.depth >= kMaxNodeDepth) {
        b.errors.push_back(where + ": nodes nest deeper than " + std::to_string(kMaxNodeDepth) +
                           " levels (instances included)");
        b.tooBig = true;
        return nullptr;
    }
    if (!j.is_object()) {
        b.errors.push_back(where + ": expected a node object, got " + j.type_name());
        return nullptr;
    }
    Node* node = nullptr;
    if (j.contains("instance")) {
        const Json& inst = j["instance"];
        if (!inst.is_string()) {
            b.errors.push_back(where + ": 'instance': expected a template path, got " + inst.type_name());
            return nullptr;
        }
        std::string path = inst.get<std::string>();
        std::string err;
        if (!Resources::CheckPath(path, err)) {
            b.errors.push_back(where + ": 'instance': " + err);
            return nullptr;
        }
        // BuildTemplate returns null both for a path that names no template (silent) and for a
        // failed build (already reported). Comparing the error count tells the two apart, so the
        // "no template" message is added only when nothing else explains the null.
        size_t before = b.errors.size();
        // The copy is complete here, its own fields and deferred work included. The Fill below
        // then applies this entry's keys on top of it: the ones present override, and its
        // components and children are added to those the template made.
        node = BuildTemplate(path, parent, scene, b);
        if (!node) {
            if (b.errors.size() == before)
                b.errors.push_back(where + ": 'instance': no template at '" + path + "'");
            return nullptr;
        }
        // Recorded after the nested build returns, so instances inside this copy come earlier in
        // the list than the copy itself.
        if (b.instances) b.instances->push_back(node);
    } else {
        // Only a plain node must have a name; an instance without one keeps the name its template
        // gave it.
        if (!j.contains("name") || !j["name"].is_string()) {
            b.errors.push_back(where + ": 'name': expected a string, got " +
                               (j.contains("name") ? j["name"].type_name() : "nothing"));
            return nullptr;
        }
        // Instances are not counted here, because their nodes pass through this line one by one in
        // the nested build. Exactly kMaxNodesPerBuild nodes are allowed; the next one stops the
        // build.
        if (++b.nodes > kMaxNodesPerBuild) {
            b.errors.push_back(where + ": more than " + std::to_string(kMaxNodesPerBuild) +
                               " nodes in one template or scene (instances included)");
            b.tooBig = true;
            return nullptr;
        }
        node = NewNode(j["name"].get<std::string>(), parent, scene);
    }
    // Set before Fill, so the context already knows the file's root while fields and children are
    // being read. Scene entries pass false: a scene has no single root and uses `findNode`
    // instead.
    if (isFileRoot) ctx.root = node;
    // Errors found while filling do not turn the result into null. The caller has to look at the
    // error list to know whether the node is usable.
    Fill(j, *node, label, childBase, ctx, b);
    return node;
}

void ResourceLoader::Fill(const Json& j, Node& node, const std::string& label, const std::string& childBase,
                          LoadContext& ctx, Build& b) {
    // Problems below are collected and the work goes on, so one load can report several mistakes
    // in a node. A key that is absent leaves the node's current value untouched, which is what
    // lets an instance entry override just a few things.
    const std::string where = ctx.file + ": node '" + label + "'";
    auto& errors = b.errors;
    static const std::set<std::string> known = {"name",     "instance", "tag",   "layer",      "active",
                                                "position", "rotation", "scale", "components", "children"};
    for (auto& [key, value] : j.items())
        if (!known.count(key)) errors.push_back(where + ": unknown key '" + key + "'");

    // A plain node already has this name from its creation; the call matters for an instance,
    // which is renamed here.
    if (j.contains("name")) {
        if (j["name"].is_string())
            node.SetName(j["name"].get<std::string>());
        else
            errors.push_back(where + ": 'name': expected a string, got " + j["name"].type_name());
    }
    if (j.contains("tag")) {
        if (j["tag"].is_string())
            node.SetTag(j["tag"].get<std::string>());
        else
            errors.push_back(where + ": 'tag': expected a string, got " + j["tag"].type_name());
    }
    if (j.contains("layer")) {
        const Json& l = j["layer"];
        if (l.is_string()) {
            int layer = Layers::NameToLayer(l.get<std::string>());
            if (layer < 0)
                errors.push_back(where + ": 'layer': no layer is named '" + l.get<std::string>() + "'");
            else
                node.SetLayer(layer);
        } else if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() <= 31) {
            node.SetLayer(l.get<int>());
        } else {
            // The bad value may be a whole object or list, so the message shows at most its first
            // 40 characters.
            std::string shown = l.dump();
            if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
            errors.push_back(where + ": 'layer': expected a layer name or a number 0..31, got " + shown);
        }
    }
    if (j.contains("position")) {
        Vec3 p;
        std::string err;
        if (FieldCodec<Vec3>::Read(j["position"], p, ctx, err))
            node.SetLocalPosition(p);
        else
            errors.push_back(where + ": 'position': " + err);
    }
    if (j.contains("rotation")) {
        float degrees = 0;
        std::string err;
        if (!j["rotation"].is_number())
            errors.push_back(where + ": 'rotation': expected degrees, got " + j["rotation"].type_name());
        else if (!detail::SaneFloat(j["rotation"], degrees, err))
            errors.push_back(where + ": 'rotation': " + err);
        else
            node.SetLocalRotation(degrees);
    }
    if (j.contains("scale")) {
        Vec3 s;
        std::string err;
        if (FieldCodec<Vec3>::Read(j["scale"], s, ctx, err)) {
            // [2, 3] becomes (2, 3, 1). This also holds for an instance whose template set another
            // z: a two-number scale puts it at 1.
            if (j["scale"].size() == 2) s.z = 1;  // a flat scale leaves depth alone
            node.SetLocalScale(s);
        } else {
            errors.push_back(where + ": 'scale': " + err);
        }
    }
    if (j.contains("active")) {
        if (j["active"].is_boolean())
            node.SetActive(j["active"].get<bool>());
        else
            errors.push_back(where + ": 'active': expected a boolean, got " + j["active"].type_name());
    }
    // Components come after name, tag, layer, transform and active state, and before the children,
    // so a component is created on a node that already has its own settings but not yet the
    // children listed in this entry.
    if (j.contains("components")) {
        const Json& list = j["components"];
        if (!list.is_array()) {
            errors.push_back(where + ": 'components': expected a list, got " + list.type_name());
        } else {
            for (size_t i = 0; i < list.size(); ++i) AddComponentEntry(list[i], i, node, where, ctx, errors);
        }
    }
    if (j.contains("children")) {
        const Json& list = j["children"];
        if (!list.is_array()) {
            errors.push_back(where + ": 'children': expected a list, got " + list.type_name());
        } else {
            for (size_t i = 0; i < list.size(); ++i) {
                const Json& c = list[i];
                // The label falls back from the name to the instance path to the index: a third
                // child with neither is "children[2]", and an unnamed instance of "Props/Lamp"
                // below "Wall" is "Wall/Props/Lamp".
                std::string name = c.is_object() && c.contains("name") && c["name"].is_string()
                                       ? c["name"].get<std::string>()
                                   : c.is_object() && c.contains("instance") && c["instance"].is_string()
                                       ? c["instance"].get<std::string>()
                                       : "children[" + std::to_string(i) + "]";
                std::string childLabel = ChildLabel(childBase, name);
                // The increment and decrement must stay paired around the call, or siblings would
                // be counted as if they were nested in each other.
                ++b.depth;
                BuildEntry(c, &node, nullptr, childLabel, childLabel, ctx, b, false);
                --b.depth;
            }
        }
    }
}

void ResourceLoader::AddComponentEntry(const Json& c, size_t index, Node& node, const std::string& where,
                                       LoadContext& ctx, std::vector<std::string>& errors) {
    // A malformed entry has no type name to report, so its index in the list identifies it. It is
    // skipped and the node's other components are still added.
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        errors.push_back(where + ": components[" + std::to_string(index) +
                         "]: expected {\"type\": \"<Component>\", \"fields\": {...}}");
        return;
    }
    std::string typeName = c["type"].get<std::string>();
    const std::string at = where + ": component '" + typeName + "'";
    const ComponentType* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
        errors.push_back(at + ": unknown component type");
        return;
    }
    for (auto& [key, value] : c.items())
        if (key != "type" && key != "fields" && key != "enabled")
            errors.push_back(at + ": unknown key '" + key + "'");
    // The component exists before its data is read, so fields that are not listed keep the values
    // it was created with, and a bad field leaves a component with the remaining fields set.
    Component* comp = type->create(node);
    if (c.contains("enabled")) {
        if (c["enabled"].is_boolean())
            comp->SetEnabled(c["enabled"].get<bool>());
        else
            errors.push_back(at + ": 'enabled': expected a boolean, got " + c["enabled"].type_name());
    }
    if (!c.contains("fields")) return;
    const Json& fields = c["fields"];
    if (!fields.is_object()) {
        errors.push_back(at + ": 'fields': expected an object, got " + fields.type_name());
        return;
    }
    for (auto& item : fields.items()) {
        const std::string& key = item.key();
        const Json& value = item.value();
        const FieldInfo* f = type->FindField(key);
        if (!f) {
            errors.push_back(at + ": unknown field '" + key + "'");
            continue;
        }
        // The prefix passed in names file, node, component and field; the reader itself only has
        // to say what is wrong with the value.
        ReadField(ctx, at + ": field '" + key + "': ", errors,
                  [&](std::string& err) { return f->read(*comp, value, ctx, err); });
    }
}

// Builds the template at `path`; null when absent or not a template (no message) or when its root
// could not be made. Data errors go to the build's list.
Node* ResourceLoader::BuildTemplate(const std::string& path, Node* parent, Scene* scene, Build& b) {
    std::string err;
    auto doc = ReadDoc(b.res, path, err);
    if (!doc) {
        // An empty `err` means the file is absent. That stays silent here so the caller can word
        // it, for example as a bad 'instance' path.
        if (!err.empty()) b.errors.push_back(err);
        return nullptr;
    }
    if (Classify(b.res, *doc) != AssetKind::Template) return nullptr;
    const std::string file = Resources::FileName(path);
    // `stack` holds the templates being built right now, outermost first. If A places B and B
    // places A, the stack is {A, B} when A comes up again, and the build stops instead of
    // recursing forever. Placing B twice side by side is fine, since the first B is popped before
    // the second starts.
    if (std::find(b.stack.begin(), b.stack.end(), path) != b.stack.end()) {
        b.errors.push_back(file + ": the template includes itself through its instances");
        return nullptr;
    }
    b.stack.push_back(path);
    // Each template gets its own context, so messages name its own file and its root is not mixed
    // up with that of the template or scene that places it.
    LoadContext ctx;
    ctx.file = file;
    ctx.resolve = Resolver(b.res, b.errors);
    std::string label = (*doc).contains("name") && (*doc)["name"].is_string()
                            ? (*doc)["name"].get<std::string>()
                            : std::string("(root)");
    Node* root = BuildEntry(*doc, parent, scene, label, "", ctx, b, true);
    // Runs once the file's whole tree exists, so work put off while reading a field can reach
    // nodes that come later in the file. It also runs before the placing entry changes the copy,
    // for instance by renaming its root.
    RunDeferred(ctx, b.errors);
    b.stack.pop_back();
    return root;
}

bool ResourceLoader::BuildSceneInto(Resources& r, const std::string& path, Scene& scene,
                                    std::vector<std::string>& errors, std::vector<Node*>* instances) {
    std::string err;
    auto doc = ReadDoc(r, path, err);
    // A scene is built once per load: its document lives only as long as this build.
    r.impl_->docs.erase(path);
    const std::string file = Resources::FileName(path);
    if (!doc) {
        // Unlike a template, a missing scene is reported as an error here.
        errors.push_back(err.empty() ? file + ": no such scene file" : err);
        return false;
    }
    if (Classify(r, *doc) != AssetKind::Scene) {
        errors.push_back(file + ": not a scene (a scene has a \"nodes\" list)");
        return false;
    }
    const Json& d = *doc;
    for (auto& [key, value] : d.items())
        if (key != "scene" && key != "nodes") errors.push_back(file + ": unknown key '" + key + "'");
    if (d.contains("scene")) {
        if (!d["scene"].is_object()) {
            errors.push_back(file + ": 'scene': expected an object of settings, got " +
                             d["scene"].type_name());
        } else {
            // Settings are stored as text. Strings go in as they are, because dump() would wrap
            // them in quotes; other values use their JSON form, so 0.5 becomes "0.5" and true
            // becomes "true".
            for (auto& [key, value] : d["scene"].items())
                scene.settings[key] = value.is_string() ? value.get<std::string>() : value.dump();
        }
    }
    if (!d["nodes"].is_array()) {
        errors.push_back(file + ": 'nodes': expected a list, got " + d["nodes"].type_name());
        return false;
    }
    Build b{r, errors, {}};
    b.instances = instances;
    LoadContext ctx;
    ctx.file = file;
    ctx.resolve = Resolver(r, errors);
    // A scene has many roots: a reference's first segment names one of them.
    ctx.findNode = [&scene](const std::string& p) -> Node* {
        // "Arena/Door/Handle" looks up the root "Arena", then "Door/Handle" below it. Without a
        // slash, substr(0, npos) is the whole string and the root itself is the answer.
        auto slash = p.find('/');
        Node* root = scene.FindRoot(p.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        return root->FindByPath(p.substr(slash + 1));
    };
    size_t before = errors.size();
    // Templates first read for this scene (its backdrop, its fighters) are mostly built once per
    // load: their documents go with the scene's, and a later copy reads its file again.
    std::set<std::string> held;
    // The snapshot has to be taken before the first node is built. If only A was held and the
    // scene reads A and B, B is erased at the end and A stays.
    for (auto& kept : r.impl_->docs) held.insert(kept.first);
    const Json& nodes = d["nodes"];
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Json& n = nodes[i];
        std::string label = n.is_object() && n.contains("name") && n["name"].is_string()
                                ? n["name"].get<std::string>()
                                : "nodes[" + std::to_string(i) + "]";
        // A null result is not checked: the entry has reported its reason, and the other roots are
        // still built so their errors show up too. Nodes already made stay in `scene` even when
        // this function ends in false.
        BuildEntry(n, nullptr, &scene, label, label, ctx, b, false);
    }
    // Waits until all roots are built, so the first node may refer to the last. Documents this
    // step causes to be read are dropped by the erase that follows.
    RunDeferred(ctx, errors);
    std::erase_if(r.impl_->docs, [&held](const auto& kept) { return !held.count(kept.first); });
    return errors.size() == before;
}

Node* ResourceLoader::InstantiateImpl(Resources& r, const std::string& path, Node* parent, Scene* scene,
                                      const Vec3* position, std::vector<std::string>& errors) {
    // `errors` must be empty on entry, because any message in it makes the finished copy count as
    // failed. A null return with the list still empty means there is no template at `path`.
    Engine& e = Engine::Get();
    Build b{r, errors, {}};
    e.BeginConstruction();
    Node* root = BuildTemplate(path, parent, scene, b);
    // One data error discards the whole copy, so callers never receive a partly filled tree. This
    // happens while construction is still open.
    if (root && !errors.empty()) {
        Object::Destroy(root);
        root = nullptr;
    }
    // Without a position the root keeps the place and rotation its template gives it.
    if (root && position) {
        // Before construction ends, so components see their place from their first hook on.
        root->SetWorldPosition(*position);
        root->SetLocalRotation(0);
    }
    // There is no early return after BeginConstruction, so this call matches it on failure as
    // well.
    e.EndConstruction();
    return root;
}

}  // namespace engine
