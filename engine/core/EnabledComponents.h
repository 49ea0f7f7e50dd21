#pragma once
// The enabled components of an engine by type, kept as they are enabled and disabled, so that
// per-frame code (the main camera, drawing, bodies) never walks the scene trees. A type's list is
// made on its first query and kept from then on; each list is in creation order.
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

        explicit View(const std::vector<Item>* items) : items_(items) {}
        iterator begin() const { return iterator(items_, 0); }
        iterator end() const { return iterator(items_, items_->size()); }
        // Includes components marked for destruction in this frame.
        size_t SizeUpperBound() const { return items_->size(); }
        bool empty() const { return begin() == end(); }

    private:
        const std::vector<Item>* items_;
    };

    // `all` is every component of the engine, consulted only when T's list is made.
    template <class T>
    View<T> Of(const std::vector<Component*>& all) {
        return View<T>(&ListOf(std::type_index(typeid(T)), &CastTo<T>, all).items);
    }

    void Added(Component* c);
    void Removed(Component* c);

private:
    using Cast = void* (*)(Component*);
    struct List {
        std::type_index type;
        Cast cast;
        std::vector<Item> items;
    };
    template <class T>
    static void* CastTo(Component* c) {
        return dynamic_cast<T*>(c);
    }
    List& ListOf(std::type_index type, Cast cast, const std::vector<Component*>& all);
    const std::vector<uint32_t>& ListsFor(Component* c);

    std::vector<std::unique_ptr<List>> lists_;
    // Which lists a component of each concrete type belongs to; redone when a list is added.
    std::unordered_map<std::type_index, std::vector<uint32_t>> memberships_;
};

}  // namespace engine
