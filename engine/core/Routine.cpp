/*
 * Runs coroutines as a list of timed jobs. Awaiting a wait object stores in the coroutine's
 * promise what it waits for and when that began. Start runs a routine up to its first wait; Resume
 * then asks Ready about the innermost routine of each chain, and Drive continues it and, once it
 * ends, its parents. Stopping only marks an entry; Collect later removes marked entries and
 * destroys their coroutine frames.
 */
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

namespace {
void BeginWait(Routine::promise_type& p, WaitKind kind, double length) {
    Engine& e = Engine::Get();
    p.wait = kind;
    p.waitLength = length;
    p.waitFrame = e.time.frameCount;
    p.waitStart = kind == WaitKind::RealSeconds ? e.time.unscaledTime : e.time.time;
}
}  // namespace

// Rethrows the exception in flight to learn its type, then swallows it. The coroutine goes on to
// its final suspend point and counts as done, so a parent awaiting it continues as after a normal
// end.
void Routine::promise_type::unhandled_exception() {
    failed = true;
    try {
        throw;
    } catch (const std::exception& ex) {
        Log::Error("Routine failed: {}", ex.what());
    } catch (...) {
        Log::Error("Routine failed with an unknown exception");
    }
}

// The promise owns the child it waits for, so destroying the outermost frame frees the whole
// chain.
Routine::promise_type::~promise_type() {
    if (child) child.destroy();
}

// Takes the child's frame out of the Routine and runs it to its first wait. If it isn't done then,
// the parent's promise owns it, and returning true keeps the parent suspended until Drive sees the
// child finish.
bool Routine::await_suspend(Handle parent) {
    Handle child = Release();
    child.resume();
    if (child.done()) {
        child.destroy();
        return false;  // finished within its first segment: carry on at once
    }
    auto& p = parent.promise();
    p.child = child;
    p.wait = WaitKind::Child;
    return true;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    BeginWait(h.promise(), WaitKind::NextFrame, 0);
}
void Seconds::await_suspend(Routine::Handle h) const {
    BeginWait(h.promise(), WaitKind::Seconds, seconds);
}
void RealSeconds::await_suspend(Routine::Handle h) const {
    BeginWait(h.promise(), WaitKind::RealSeconds, seconds);
}
void Until::await_suspend(Routine::Handle h) & {
    BeginWait(h.promise(), WaitKind::Until, 0);
    h.promise().predicate = std::move(predicate);
}

// ---- scheduler ----

RoutineScheduler::~RoutineScheduler() {
    StopAll();
    Collect();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = owner;
    entry->handle = routine.Release();
    Entry* e = entry.get();
    entries_.push_back(std::move(entry));
    ++live_;
    ++liveByOwner_[owner];
    // While this is set, Collect keeps the entry, as an executing frame must not be destroyed, and
    // Resume doesn't enter it again. The pointer e outlives a reallocation of entries_, since each
    // Entry has its own heap block.
    e->running = true;
    e->handle.resume();
    e->running = false;
    if (e->handle.done()) MarkStopped(*e);
    return {e->id};
}

// Counts an entry out once, however often it is stopped, and leaves it in entries_, so loops over
// that list aren't disturbed.
void RoutineScheduler::MarkStopped(Entry& e) {
    if (e.stopped) return;
    e.stopped = true;
    --live_;
    auto it = liveByOwner_.find(e.owner);
    if (it != liveByOwner_.end() && --it->second == 0) liveByOwner_.erase(it);
}

// Binary search, which needs entries_ sorted by id: ids only grow and Start appends. The empty
// handle's id 0 finds nothing, as ids begin at 1.
RoutineScheduler::Entry* RoutineScheduler::FindEntry(uint64_t id) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const std::unique_ptr<Entry>& e, uint64_t v) { return e->id < v; });
    return it != entries_.end() && (*it)->id == id ? it->get() : nullptr;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (Entry* e = FindEntry(handle.id)) MarkStopped(*e);
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    if (liveByOwner_.find(owner) == liveByOwner_.end()) return;
    for (auto& e : entries_)
        if (e->owner == owner) MarkStopped(*e);
}

void RoutineScheduler::StopAll() {
    for (auto& e : entries_) MarkStopped(*e);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Entry* e = FindEntry(handle.id);
    return e && !e->stopped;
}

size_t RoutineScheduler::Count() const {
    return live_;
}

bool RoutineScheduler::Ready(Routine::promise_type& p) const {
    const Engine& eng = Engine::Get();
    constexpr double kEps = 1e-5;  // frame times are floats; forgive their rounding, not a frame
    switch (p.wait) {
        case WaitKind::None:
            return true;
        case WaitKind::NextFrame:
            return eng.time.frameCount > p.waitFrame;
        case WaitKind::Seconds:
            // A wait of 0.5 begun at 10.0 is over at 10.499995 already, since 0.499995 + 0.00001
            // >= 0.5. The frame test makes even a wait of 0 last until a later frame.
            return eng.time.frameCount > p.waitFrame && eng.time.time - p.waitStart + kEps >= p.waitLength;
        case WaitKind::RealSeconds:
            return eng.time.frameCount > p.waitFrame &&
                   eng.time.unscaledTime - p.waitStart + kEps >= p.waitLength;
        case WaitKind::Until:
            return eng.time.frameCount > p.waitFrame && (!p.predicate || p.predicate());
        case WaitKind::Child:
            return false;
    }
    return false;
}

void RoutineScheduler::Drive(Entry& e) {
    // Find the innermost routine in the chain.
    Routine::Handle h = e.handle;
    while (h.promise().wait == WaitKind::Child && h.promise().child) h = h.promise().child;
    if (!Ready(h.promise())) return;
    e.running = true;
    // Cleared before resuming, because the resumed code may store its next wait in these same
    // fields.
    h.promise().wait = WaitKind::None;
    h.promise().predicate = nullptr;
    h.resume();
    // Unwind: a finished child hands control back to its parent in the same frame.
    while (h.done() && !e.stopped) {
        if (h == e.handle) {
            MarkStopped(e);
            break;
        }
        // Links run from parent to child only, so the parent is found by walking down from the
        // outermost routine. Its link is cut before the destroy, or its promise would later
        // destroy the same frame again.
        Routine::Handle parent = e.handle;
        while (parent.promise().child != h) parent = parent.promise().child;
        parent.promise().child = {};
        h.destroy();
        parent.promise().wait = WaitKind::None;
        parent.resume();
        h = parent;
    }
    e.running = false;
}

void RoutineScheduler::Resume() {
    size_t n = entries_.size();  // routines started during this pass wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.running) continue;
        Drive(e);
    }
    Collect();
}

void RoutineScheduler::Collect() {
    if (live_ == entries_.size()) return;
    // One pass that keeps the order; the frames are freed after, as their locals' destructors may
    // reach back into the scheduler.
    std::vector<Routine::Handle> finished;
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.stopped && !e.running) {
            if (e.handle) finished.push_back(e.handle);
            continue;
        }
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
    }
    entries_.resize(kept);
    for (Routine::Handle h : finished) h.destroy();
}

}  // namespace engine
