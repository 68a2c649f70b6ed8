// The engine stand-in: owns the scene objects, the scenes, the templates and the routines, and runs
// the frame list (FrameList.h). Headless and single-threaded: everything here runs on the main
// thread. A battle world attaches through BattlePhases; without one the loop runs the fixed steps
// itself.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/BattlePhases.h"
#include "platform/engine/Component.h"
#include "platform/engine/DeviceFacts.h"
#include "platform/engine/DisplaySettings.h"
#include "platform/engine/FrameList.h"
#include "platform/engine/InputState.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/TextMeasurer.h"
#include "platform/engine/WorldClock.h"

namespace platform::engine {

class Engine {
public:
    explicit Engine(DisplaySettings display = {}, const WorldClockSettings& clock = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Tears everything down without callbacks (Quit delivers them).
    ~Engine();

    // --- scene objects ---
    // A new, active object: top-level in the current scene, or under parent (a child of a template
    // is part of that template).
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // A deep copy of source (a template or a live object): names, active flags, layers, transforms,
    // components with their values and enabled flags, children. Under parent when given; with
    // worldPositionStays the copy takes the source's world place, otherwise its local values.
    // Null (logged) when source is destroyed.
    SceneObject* Instantiate(const SceneObject& source, Transform* parent = nullptr, bool worldPositionStays = false);
    SceneObject* Instantiate(const SceneObject& source, float3 position, quaternion rotation);
    // Instantiate(source) for objects made and destroyed by the hundred: once destroyed (its
    // callbacks delivered as always), an instance of a template goes back to that template's pool
    // when it still has the template's shape (the same tree and component types, components added
    // since coming after the template's), and the next call reuses it, every object and component
    // put back to what a copy of the template is now. A pool keeps at most what its template had
    // live at once, and at most kPoolLimit.
    SceneObject* InstantiatePooled(const SceneObject& source);
    static constexpr size_t kPoolLimit = 512;
    // Instances waiting in source's pool (tests).
    size_t PooledCount(const SceneObject& source) const;
    // Deferred to the end of the frame (OnDisable, OnDestroy then); lookups fail at once. The
    // object's children go with it. Destroying twice does nothing.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Live (not destroyed, not template) objects.
    size_t ObjectCount() const;
    // Calls f(SceneObject&) for every live (not destroyed, not template) object in creation order,
    // allocating nothing; f must not create or destroy objects.
    template <typename F>
    void ForEachLiveObject(F&& f) const {
        for (const auto& o : Objects_)
            if (!o->IsTemplate() && !o->IsDestroyed()) f(*o);
    }
    // Top-level live objects of a scene, in creation order.
    std::vector<SceneObject*> RootObjects(SceneId scene) const;

    TemplateRegistry& Templates() { return Templates_; }
    SceneManager& Scenes() { return Scenes_; }
    RoutineScheduler& Routines() { return Routines_; }
    // The frame clock: begun by RunFrame; its fixed steps are taken by the simulation phase (the
    // battle's, or the engine's own when no battle is attached).
    WorldClock& Clock() { return Clock_; }
    const WorldClock& Clock() const { return Clock_; }

    // --- display ---
    const DisplaySettings& Display() const { return Display_; }
    void SetTargetFrameRate(int32_t framesPerSecond) { Display_.TargetFrameRate = framesPerSecond; }
    void SetResolution(int32_t width, int32_t height, bool fullScreen);
    const DeviceFacts& Device() const { return Device_; }
    void SetDevice(DeviceFacts facts) { Device_ = std::move(facts); }

    // --- text layout ---
    // Empty until a renderer with real fonts installs one; UIText then falls back to an estimate.
    const TextMeasurer& GetTextMeasurer() const { return TextMeasurer_; }
    void SetTextMeasurer(TextMeasurer measurer) { TextMeasurer_ = std::move(measurer); }

    // --- input ---
    // Fed between frames by whoever owns the devices; its per-frame edges roll over when a frame
    // ends.
    InputState& Input() { return Input_; }
    const InputState& Input() const { return Input_; }

    // --- the frame ---
    // Null detaches. The engine does not own the battle.
    void AttachBattle(BattlePhases* battle) { Battle_ = battle; }
    void RunFrame();
    // Frames run so far (the frame being run, inside RunFrame).
    uint64_t FrameCount() const { return Clock_.FrameCount(); }
    // While on, the wall time of each step of the frame list is summed (a benchmark's split of the
    // frame); the fixed updates are timed apart and also counted in the simulation phase.
    void SetStepTiming(bool on) { StepTiming_ = on; }
    uint64_t StepNanoseconds(FrameStepKind kind) const { return StepNs_[static_cast<size_t>(kind)]; }
    void ResetStepTiming() { StepNs_ = {}; }

    // --- between frames ---
    void SetApplicationFocus(bool hasFocus);
    void SetApplicationPause(bool paused);
    // OnApplicationQuit to every active component, then every object is destroyed with its callbacks.
    // Between frames only; called from a callback it becomes a quit request.
    void Quit();
    // Asked by the application (a quit button); the program's loop ends when it sees it.
    void RequestQuit() { QuitRequested_ = true; }
    bool QuitRequested() const { return QuitRequested_; }

private:
    friend class SceneObject;
    friend class Component;
    friend class SceneManager;
    friend class TemplateRegistry;
    friend class Transform;

    struct FixedHook final : FixedStepHook {
        Engine* Owner = nullptr;
        void BeforeFixedStep() override { Owner->RunFixedUpdates(); }
    };
    class CloneMap;
    struct InstancePools;  // Engine.cpp

    SceneObject& NewObject(std::string name, bool isTemplate);
    SceneObject* InstantiateImpl(const SceneObject& source, Transform* parent, bool worldPositionStays,
                                 const float3* position, const quaternion* rotation);
    SceneObject& CloneTree(const SceneObject& source, CloneMap& map);
    void Link(SceneObject& child, SceneObject* parent);
    void OnAttached(SceneObject& object, Component& component);
    void OnEnabledChanged(Component& component);
    void OnActiveChanged(SceneObject& object);
    void OnRemoved(Component& component);
    void RefreshActive(SceneObject& root);
    void Activate(Component& component);
    void Deactivate(Component& component);
    void QueueStart(Component& component);
    void MarkDestroyed(SceneObject& object);
    void MarkDestroyed(Component& component);
    void DeliverDestroy(SceneObject& object);
    void DeliverDestroy(Component& component);

    void RunOwnFixedSteps();
    void RunStarts();
    void Register(Component& component);
    // Calls the per-frame callback `tick` of every started, enabled receiver present when the walk
    // begins, in creation order.
    template <size_t Tick>
    void RunTick();
    void RunFixedUpdates();
    void RunUpdates();
    void RunLateUpdates();
    // Delivers the pending destroys (also those their callbacks cause) and frees what went.
    void FinishDestroys();
    void FreeDestroyed();

    DisplaySettings Display_;
    DeviceFacts Device_;
    TextMeasurer TextMeasurer_;
    InputState Input_;
    WorldClock Clock_;
    RoutineScheduler Routines_;
    std::vector<std::unique_ptr<SceneObject>> Objects_;   // every object in creation order, templates too
    std::vector<Component*> Live_;                        // callback receivers, in creation order
    // Per per-frame callback (fixed update, update, late update): the receivers that may have one,
    // in creation order; a receiver whose class has none drops out after its first call.
    static constexpr size_t kTickKinds = 3;
    std::array<std::vector<Component*>, kTickKinds> Ticking_;
    std::vector<Component*> PendingStarts_;
    std::vector<SceneObject*> PendingDestroys_;
    std::vector<Component*> PendingRemovals_;
    std::vector<SceneObject*> DestroyBatch_;              // scratch lists, kept to avoid reallocating
    std::vector<Component*> RemovalBatch_;
    std::vector<SceneObject*> RemovedFrom_;
    SceneManager Scenes_;
    TemplateRegistry Templates_;
    std::unique_ptr<InstancePools> Pools_;
    FixedHook FixedHook_;
    BattlePhases* Battle_ = nullptr;
    bool HasFreeWork_ = false;
    bool Focused_ = true;
    bool Paused_ = false;
    bool QuitRequested_ = false;
    bool Quitting_ = false;
    bool InFrame_ = false;
    bool StepTiming_ = false;
    std::array<uint64_t, kFrameStepKinds> StepNs_{};
};

}  // namespace platform::engine
