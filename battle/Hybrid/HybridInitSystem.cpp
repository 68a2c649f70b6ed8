/*
 * Turns each pending request into a bound view: the scene object learns its entity, and the entity
 * gets the components that lead back to the object. Requests are gathered first and handled
 * afterwards. Scene objects are changed at once, whereas entity changes wait in the command
 * buffer, so other systems find the new links only after its playback.
 */
#include "battle/Hybrid/HybridInitSystem.h"

#include "app/Debug/Dbg.h"
#include "battle/Creature/InBornTag.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Hybrid/HybridController.h"
#include "battle/Hybrid/HybridEntityController.h"
#include "battle/Hybrid/HybridTransform.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace battle {

namespace {

// These types get a controller and an action buffer; a view of another type gets only the
// transform link.
bool HasController(HybridType type) {
    return type == HybridType::Player || type == HybridType::Monster || type == HybridType::Servant;
}

}  // namespace

HybridInitSystem::~HybridInitSystem() {
    // Every bound view was handed this same link, so whoever still holds it finds a null world
    // instead of a dangling pointer. It is empty if OnCreate never ran.
    if (Link_) Link_->World = nullptr;
}

void HybridInitSystem::OnCreate() {
    Requests_ = Query<const HybridInitTag>();
    Born_ = Lookup<InBornTag>();
    Link_ = std::make_shared<HybridWorldLink>(HybridWorldLink{&GetWorld()});
}

void HybridInitSystem::OnUpdate() {
    auto& world = GetWorld();
    if (world.LiveCount<HybridInitTag>() == 0) return;
    Pending_.clear();
    Requests_.ForEach([&](platform::ecs::Entity e, const HybridInitTag& tag) { Pending_.push_back({e, tag}); });

    // The system's own buffer (played back when this update returns) keeps its pages between frames.
    platform::ecs::CommandBuffer& cmd = Commands();
    for (const Request& r : Pending_) {
        // Removed on every path, including the failing ones, so that a request is handled once.
        cmd.RemoveComponent<HybridInitTag>(r.Entity);
        platform::engine::SceneObject* view = r.Tag.GameObj.Get();
        if (view != nullptr && !world.HasComponent<platform::ecs::EntityTransform>(r.Entity)) {
            // The remains of an entity destroyed before its view was bound: nothing to follow.
            view->GetEngine().Destroy(view);
            continue;
        }
        if (view == nullptr) {
            // Nothing to bind: the entity plays on undrawn rather than following a dead object.
            app::Dbg::LogError("entity {0}: its view was destroyed before it was bound, the entity has no view",
                               r.Entity.Index);
            continue;
        }
        view->AddComponent<HybridAuthoring>().AssignEntity(r.Entity, Link_);
        if (HasController(r.Tag.Type)) {
            auto* controller = view->GetComponent<HybridController>();
            // A controller already on the object is reused and set up again by Init.
            if (controller == nullptr) controller = &view->AddComponent<HybridController>();
            controller->Init(r.Tag.Type, r.Tag.ParamId);
            cmd.AddComponent(r.Entity, HybridEntityController{platform::engine::RefTo(controller)});
            cmd.AddBuffer<HybridActionBuffer>(r.Entity);
            // The entity system runs only enabled buffers, so a new one starts disabled until
            // something is queued.
            cmd.SetBufferEnabled<HybridActionBuffer>(r.Entity, false);
            if (r.Tag.Type == HybridType::Monster && Born_.IsEnabled(r.Entity)) {
                // Hidden until the spawn animation ends.
                cmd.AppendToBuffer(r.Entity, HybridActionBuffer{});
                cmd.SetBufferEnabled<HybridActionBuffer>(r.Entity, true);
            }
        }
        cmd.AddComponent(r.Entity, HybridTransform{platform::engine::RefTo(view), r.Tag.FlipLeft});
        // At zero size the view cannot be seen at the place it was made, until a real scale is
        // written.
        view->GetTransform().SetLocalScale({0, 0, 0});
    }
}

}  // namespace battle
