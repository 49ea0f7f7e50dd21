#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;

class RoutineScheduler {
public:
    ~RoutineScheduler();
    // Runs the first segment at once; the returned handle stays valid (and inert) after the end.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component* owner);
    void StopAll();
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;
    // Step 5 of the frame: resumes every routine whose wait is over.
    void Resume();

private:
    struct Entry {
        uint64_t id;
        const Component* owner;
        Routine::Handle handle;
        bool stopped = false;
        bool running = false;
    };
    bool Ready(Routine::promise_type& p) const;
    void Drive(Entry& e);  // resume the innermost routine, unwinding finished children
    void MarkStopped(Entry& e);
    Entry* FindEntry(uint64_t id) const;
    void Collect();

    std::vector<std::unique_ptr<Entry>> entries_;  // in id order: started order, kept when collected
    // Routines not yet stopped, by owner, so that stopping those of a component without any (every
    // component of a node that is deactivated or destroyed) costs nothing.
    std::unordered_map<const Component*, size_t> liveByOwner_;
    size_t live_ = 0;
    uint64_t nextId_ = 1;
};

}  // namespace engine
