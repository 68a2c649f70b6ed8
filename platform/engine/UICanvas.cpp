#include "platform/engine/UICanvas.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/UIGroup.h"
#include "platform/engine/UIRect.h"

namespace platform::engine {

namespace {

// Children draw over their parent and later siblings over earlier ones, so the walk visits the
// last child first and an object after its children.
void Collect(const Transform& t, float3 world, std::vector<SceneObject*>& hits) {
    const SceneObject& object = t.Object();
    if (!object.ActiveInHierarchy()) return;
    if (const UIGroup* group = object.GetComponent<UIGroup>(); group && group->Enabled() && !group->BlocksRaycasts)
        return;
    for (size_t i = t.ChildCount(); i-- > 0;) Collect(t.Child(i), world, hits);
    const UIRect* rect = object.GetComponent<UIRect>();
    if (rect && rect->Enabled() && rect->RaycastTarget && rect->Contains(world))
        hits.push_back(const_cast<SceneObject*>(&object));
}

}  // namespace

float3 UICanvas::ScreenToWorld(float2 screen) const {
    if (const Camera* camera = WorldCamera.Get()) return camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {screen.x, screen.y, 0};
}

void UICanvas::Raycast(float2 screen, std::vector<SceneObject*>& hits) const {
    if (!IsActiveAndEnabled()) return;
    Collect(GetTransform(), ScreenToWorld(screen), hits);
}

}  // namespace platform::engine
