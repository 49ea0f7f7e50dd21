/*
 * Gives each object an id and a shared block that outlives it, so a Ref can still ask after a
 * freed object.
 */
#include "engine/core/Object.h"

namespace engine {

namespace {
uint64_t g_nextObjectId = 1;
}

Object::Object() : block_(std::make_shared<ObjectBlock>()), id_(g_nextObjectId++) {
    block_->object = this;
}

Object::~Object() {
    block_->alive = false;
    block_->exists = false;
    block_->object = nullptr;
}

void Object::Destroy(Object* object) {
    if (object && object->IsAlive()) object->MarkDestroyed();
}

void Object::MarkDestroyed() {
    SetDead();
}

}  // namespace engine
