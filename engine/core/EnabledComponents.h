#pragma once
// The enabled components of an engine by type, kept as they are enabled and disabled, so that
// per-frame code (the main camera, drawing, bodies) never walks the scene trees. A type's list is
// made on its first query and kept from then on; each list is in creation order, and carries a
// version that changes whenever a component joins or leaves it.
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class EnabledComponents {
public:
    struct Item {
        uint64_t order;  // the component's instance id: creation order
        Component* component;
        void* typed;  // the component as the list's type
    };

    template <class T>
    class View {
    public:
        class iterator {
        public:
            iterator(const std::vector<Item>* items, size_t i) : items_(items), i_(i) { Skip(); }
            T* operator*() const { return static_cast<T*>((*items_)[i_].typed); }
            iterator& operator++() {
                ++i_;
                Skip();
                return *this;
            }
            bool operator!=(const iterator& o) const { return Index() != o.Index(); }
            bool operator==(const iterator& o) const { return Index() == o.Index(); }

        private:
            size_t Index() const { return i_ < items_->size() ? i_ : items_->size(); }
            // Past components marked for destruction and not yet disabled.
            void Skip() {
                while (i_ < items_->size() && !(*items_)[i_].component->IsAlive()) ++i_;
            }
            const std::vector<Item>* items_;
            size_t i_;
        };

        View(const std::vector<Item>* items, const uint64_t* version) : items_(items), version_(version) {}
        iterator begin() const { return iterator(items_, 0); }
        iterator end() const { return iterator(items_, items_->size()); }
        // Includes components marked for destruction in this frame.
        size_t SizeUpperBound() const { return items_->size(); }
        bool empty() const { return begin() == end(); }
        // Never repeats within one engine, so a copy of the list kept with it knows when it is stale;
        // components marked for destruction do not change it until they leave.
        uint64_t Version() const { return *version_; }

    private:
        const std::vector<Item>* items_;
        const uint64_t* version_;
    };

    // `all` is every component of the engine, consulted only when T's list is made.
    template <class T>
    View<T> Of(const std::vector<Component*>& all) {
        List& l = ListOf(std::type_index(typeid(T)), &CastTo<T>, all);
        return View<T>(&l.items, &l.version);
    }

    void Added(Component* c);
    void Removed(Component* c);

private:
    using Cast = void* (*)(Component*);
    struct List {
        std::type_index type;
        Cast cast;
        std::vector<Item> items;
        uint64_t version;
    };
    template <class T>
    static void* CastTo(Component* c) {
        return dynamic_cast<T*>(c);
    }
    List& ListOf(std::type_index type, Cast cast, const std::vector<Component*>& all);
    const std::vector<uint32_t>& ListsFor(Component* c);

    std::vector<std::unique_ptr<List>> lists_;
    uint64_t changes_ = 0;  // the last version handed out
    // Which lists a component of each concrete type belongs to; redone when a list is added.
    std::unordered_map<std::type_index, std::vector<uint32_t>> memberships_;
};

}  // namespace engine
