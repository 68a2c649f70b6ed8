// Test helper: a component that writes every callback it receives into a shared journal as
// "<object>.<callback>", and can be told to throw from Update.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace enginetest {

using Journal = std::vector<std::string>;

// The journal is not owned. Recorders given the same one append to it in turn, so the order of its
// entries is the order of the callbacks across objects.
class CallbackRecorder : public platform::engine::Component {
public:
    explicit CallbackRecorder(Journal* journal) : Journal_(journal) {}

    bool ThrowInUpdate = false;
    // Runs inside Update with the recorder itself as argument, which lets a test change the scene
    // in the middle of a frame. An empty function is skipped.
    std::function<void(CallbackRecorder&)> OnUpdateDo;

protected:
    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // The entry is written before the throw, so a broken update still shows in the journal;
        // the throw then skips OnUpdateDo.
        Note("Update");
        if (ThrowInUpdate) throw std::runtime_error("broken update");
        if (OnUpdateDo) OnUpdateDo(*this);
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnApplicationFocus(bool f) override { Note(f ? "OnApplicationFocus(true)" : "OnApplicationFocus(false)"); }
    void OnApplicationPause(bool p) override { Note(p ? "OnApplicationPause(true)" : "OnApplicationPause(false)"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // The name is read from the object at the time of the call, so the recorder must be attached
    // to an object by then.
    void Note(const char* what) { Journal_->push_back(Object().Name() + "." + what); }
    Journal* Journal_;
};

}  // namespace enginetest
