// --check-assets: every record, template and scene under the root is loaded, nothing is run.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/core/PathContainment.h"
#include "engine/resources/ResourceLoader.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// The complement on entry undoes the one on exit, so a caller can checksum data in pieces by
// passing the last result as `crc`; 0 starts afresh.
uint32_t Crc32(const unsigned char* p, size_t n, uint32_t crc = 0) {
    static uint32_t table[256] = {};
    // Entry 0 of the table is 0 even when filled, so entry 1 is the one that tells whether the
    // table has been built.
    if (!table[1])
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// A PNG whose chunks are all there with the right checksums, from the header to the end marker.
// Decoding is the renderer's; this finds the truncated and damaged files before a run does.
bool PngLooksWhole(const fs::path& file, std::string& why) {
    // Binary mode matters, as a text stream may translate the line endings inside the data. A file
    // that cannot be opened reads as empty and is reported as having no signature.
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, p)) {
        why = "no PNG signature";
        return false;
    }
    size_t at = 8;
    bool first = true;
    // The smallest chunk takes 12 bytes: length, type and checksum, four each, with no data
    // between them.
    while (at + 12 <= bytes.size()) {
        uint32_t length =
            uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
        // The loop condition keeps this subtraction from wrapping. In a 33-byte file at offset 8,
        // 33 - 8 - 12 leaves room for 13 data bytes: a length of 13 passes, 14 is cut short.
        if (length > bytes.size() - at - 12) {
            why = "cut short";
            return false;
        }
        std::string type(bytes, at + 4, 4);
        if (first && type != "IHDR") {
            why = "no header chunk";
            return false;
        }
        first = false;
        const unsigned char* c = p + at + 8 + length;
        uint32_t stored = uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3];
        // The checksum covers the type and the data but not the length field, hence the start at
        // `at + 4` and the 4 extra bytes.
        if (Crc32(p + at + 4, length + 4) != stored) {
            why = "a damaged " + type + " chunk";
            return false;
        }
        // Success needs the end marker; whatever follows it is not looked at.
        if (type == "IEND") return true;
        at += 12 + length;
    }
    why = "cut short";
    return false;
}

}  // namespace

// Only notes the path, given without its extension; CheckAll looks for the .json file after it has
// gone through the tree.
void Resources::RequireFile(const std::string& path, const std::string& why) {
    impl_->required.emplace_back(path, why);
}

// Checks run in the order added, on each template or scene that built without errors.
void Resources::AddBuildCheck(BuildCheck check) {
    impl_->buildChecks.push_back(std::move(check));
}

// With root R, child A and grandchild B, B is labelled "A/B" in a template and "R/A/B" in a scene.
std::string Resources::Built::Where(const Node& node) const {
    // Below a template's root a node is named from the root down, the root left out; a scene's
    // nodes are named from their own root.
    std::string label;
    const Node* n = &node;
    for (; n; n = n->Parent()) {
        bool isRoot = std::find(roots.begin(), roots.end(), n) != roots.end();
        // The root itself is still named when it is the node asked about; otherwise its label
        // would be empty.
        if (isRoot && kind == AssetKind::Template && n != &node) break;
        label = label.empty() ? n->Name() : n->Name() + "/" + label;
        if (isRoot) break;
    }
    return file + ": node '" + label + "'";
}

// The walk starts at the node itself, so the root of an instanced copy counts as inside it.
bool Resources::Built::InInstance(const Node& node) const {
    for (const Node* n = &node; n; n = n->Parent())
        if (std::find(instances.begin(), instances.end(), n) != instances.end()) return true;
    return false;
}

namespace {

// Builds a template or scene into a scratch scene, dropped with everything in it before any
// component hook runs.
class ScratchBuild {
public:
    explicit ScratchBuild(Engine& e) : engine_(e), scene_("CheckAssets") { engine_.BeginConstruction(); }
    // The roots are destroyed while construction is still open, and the flush comes before
    // `scene_` goes, since members are destroyed after this body. Node pointers taken from the
    // scene must not outlive this object.
    ~ScratchBuild() {
        for (auto& r : scene_.Roots()) Object::Destroy(r.get());
        engine_.EndConstruction();
        engine_.FlushDestroyed();
    }
    Scene& scene() { return scene_; }

private:
    Engine& engine_;
    Scene scene_;
};

}  // namespace

// False means `inspect` was not called: the file is unreadable, not a template, or built with
// errors, whose texts are dropped. The root is valid only during the callback.
bool Resources::InspectTemplate(const std::string& path, const std::function<void(Node& root)>& inspect) {
    std::string err;
    auto doc = ResourceLoader::ReadDoc(*this, path, err);
    if (!doc || ResourceLoader::Classify(*this, *doc) != AssetKind::Template) return false;
    ScratchBuild scratch(Engine::Get());
    std::vector<std::string> errors;
    Build b{*this, errors, {}};
    Node* root = ResourceLoader::BuildTemplate(path, nullptr, &scratch.scene(), b);
    if (!root || !errors.empty()) return false;
    inspect(*root);
    return true;
}

std::vector<std::string> Resources::CheckAll(size_t* filesChecked) {
    std::vector<std::string> problems;
    std::set<std::string> seen;
    auto add = [&](const std::string& p) {
        // Files that share a broken dependency can raise the same message, so each text is kept
        // once, at its first place.
        if (seen.insert(p).second) problems.push_back(p);
    };
    std::error_code ec;
    if (root_.empty() || !fs::is_directory(root_, ec)) {
        add("the resource root '" + root_.string() + "' is not a directory");
        return problems;
    }
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Named as it is in the tree, not by where a link leads.
        std::string rel = it->path().lexically_relative(root_).generic_string();
        // The iterator does not descend into linked directories; a link to a file inside the root
        // is checked like any other file.
        if (it->is_symlink(ec) && !ResolvesInside(root_, it->path())) {
            add(rel + ": a link that leads outside the resource root");
            continue;
        }
        if (it->is_regular_file(ec) && it->path().extension() == ".png") {
            std::string why;
            if (!PngLooksWhole(it->path(), why)) add(rel + ": not a whole PNG (" + why + ")");
            continue;
        }
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        if (rel.rfind("Audio/Recipes/", 0) == 0) continue;  // synthesiser inputs, not resources
        // Drops ".json" to get the resource path the loader takes: "Art/Scarf.json" becomes
        // "Art/Scarf".
        paths.push_back(rel.substr(0, rel.size() - 5));
    }
    // Directory order is unspecified; sorting makes the JSON files load, and report, in the same
    // order everywhere.
    std::sort(paths.begin(), paths.end());
    Engine& e = Engine::Get();
    for (auto& path : paths) {
        std::vector<std::string> errors;
        std::string err;
        auto doc = ResourceLoader::ReadDoc(*this, path, err);
        if (!doc) {
            add(err.empty() ? FileName(path) + ": cannot be read" : err);
            continue;
        }
        const FileKind* other = nullptr;
        switch (ResourceLoader::Classify(*this, *doc, &other)) {
            case AssetKind::Other:
                // A kind registered without a check passes once its `claims` has recognised the
                // file.
                if (other->check) other->check(path, *doc, errors);
                break;
            case AssetKind::Record: {
                // A refusal comes back apart from the data errors, so it has to be added to the
                // list by hand.
                std::string refused;
                ResourceLoader::LoadRecordImpl(*this, path, errors, refused);
                if (!refused.empty()) errors.push_back(refused);
                break;
            }
            case AssetKind::Template:
            case AssetKind::Scene: {
                // Declared before `built`, so the node pointers there go before the nodes do, and
                // each file's nodes are gone before the next file is built.
                ScratchBuild scratch(e);
                Built built;
                built.file = FileName(path);
                built.kind = ResourceLoader::Classify(*this, *doc);
                if (built.kind == AssetKind::Template) {
                    Build b{*this, errors, {}};
                    // Collects the roots of template copies, which InInstance needs when the build
                    // checks ask.
                    b.instances = &built.instances;
                    if (Node* root = ResourceLoader::BuildTemplate(path, nullptr, &scratch.scene(), b))
                        built.roots.push_back(root);
                } else {
                    ResourceLoader::BuildSceneInto(*this, path, scratch.scene(), errors, &built.instances);
                    for (auto& r : scratch.scene().Roots()) built.roots.push_back(r.get());
                }
                // Rules read what was built; on a file that did not build they would only echo it.
                if (errors.empty())
                    for (auto& check : impl_->buildChecks) check(built, errors);
                break;
            }
            case AssetKind::None:
                errors.push_back(FileName(path) + ": not a record, template or scene");
                break;
        }
        for (auto& p : errors) add(p);
    }
    for (auto& [path, why] : impl_->required) {
        std::string err;
        if (FileFor(path, ".json", err).empty()) add(FileName(path) + ": missing; " + why);
    }
    // Counts the JSON files only, not PNGs or skipped recipes; left untouched when the root is not
    // a directory.
    if (filesChecked) *filesChecked = paths.size();
    return problems;
}

}  // namespace engine
