#include "engine/core/EnabledComponents.h"

#include <algorithm>

namespace engine {

namespace {
bool Before(const EnabledComponents::Item& a, uint64_t order) {
    return a.order < order;
}
}  // namespace

EnabledComponents::List& EnabledComponents::ListOf(std::type_index type, Cast cast,
                                                   const std::vector<Component*>& all) {
    for (auto& l : lists_)
        if (l->type == type) return *l;
    auto list = std::make_unique<List>(List{type, cast, {}, ++changes_});
    for (Component* c : all)
        if (c && c->IsActiveAndEnabled())
            if (void* t = cast(c)) list->items.push_back({c->InstanceId(), c, t});
    std::sort(list->items.begin(), list->items.end(),
              [](const Item& a, const Item& b) { return a.order < b.order; });
    lists_.push_back(std::move(list));
    memberships_.clear();
    return *lists_.back();
}

const std::vector<uint32_t>& EnabledComponents::ListsFor(Component* c) {
    auto [it, made] = memberships_.try_emplace(std::type_index(typeid(*c)));
    if (made)
        for (uint32_t i = 0; i < lists_.size(); ++i)
            if (lists_[i]->cast(c)) it->second.push_back(i);
    return it->second;
}

void EnabledComponents::Added(Component* c) {
    if (lists_.empty()) return;
    const uint64_t order = c->InstanceId();
    for (uint32_t i : ListsFor(c)) {
        auto& items = lists_[i]->items;
        // New components come last in creation order, so this is nearly always an append.
        auto at = items.end();
        if (!items.empty() && items.back().order > order)
            at = std::lower_bound(items.begin(), items.end(), order, Before);
        if (at != items.end() && at->component == c) continue;
        items.insert(at, {order, c, lists_[i]->cast(c)});
        lists_[i]->version = ++changes_;
    }
}

void EnabledComponents::Removed(Component* c) {
    // By order in every list, not by type: a component may be leaving from its destructor, where
    // its dynamic type is no longer its own.
    const uint64_t order = c->InstanceId();
    for (auto& l : lists_) {
        auto& items = l->items;
        auto at = std::lower_bound(items.begin(), items.end(), order, Before);
        if (at != items.end() && at->component == c) {
            items.erase(at);
            l->version = ++changes_;
        }
    }
}

}  // namespace engine
