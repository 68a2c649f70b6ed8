// The preview scene's workbench: at start the one-time start-up chain and the table validation,
// whose findings it lists; one resource shown at a time (a "Resource" row as a looping
// sequence-frame material, a template, a material); test fights with any hero, servant, skill or
// monster (the fight input filled with test values, the test battle scene loaded beside the
// preview); a GUI panel of fields, buttons and statistics. The developer channel it holds drives
// the same operations. One instance at a time; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Debug/GUIHelper.h"
#include "app/EditorPreview/IResourcePreview.h"
#include "app/EditorPreview/TcpClient.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace platform::engine {
class Material;
class SceneObject;
}  // namespace platform::engine

namespace app {

class ResourcePreview : public platform::engine::Component, public IResourcePreview, public IGuiDrawer {
public:
    static constexpr std::string_view SceneName = "ResourcePreview.scene";
    static constexpr std::string_view TestSceneName = "Scenes/FightScene_Test.scene";
    static constexpr std::string_view SeqImageShader = "Shaders/SeqImage_Loop_Alpha";
    static constexpr std::string_view LoadingMessage = "正在加载场景, 请重试.";
    static constexpr std::string_view NotSeqMaterial = "所选的材质球不是序列帧动画类型，无法预览";

    static inline platform::engine::Ref<ResourcePreview> Inst;
    // Also when the engine goes without destroying its objects one by one.
    ~ResourcePreview() override { GUIHelper::RemoveDrawer(this); }

    // The scene's references.
    platform::engine::Ref<platform::engine::SceneObject> ResourceViewer;
    platform::engine::Ref<platform::engine::SceneObject> SpriteAni;
    platform::engine::Ref<platform::engine::SceneObject> PrefabContent;
    // The channel; made at start from ChannelArgs and ChannelDataPath.
    std::unique_ptr<TcpClient> Channel;
    static inline std::vector<std::string> ChannelArgs;
    static inline std::string ChannelDataPath;
    static inline TcpClientTiming ChannelTiming;

    std::string Input;      // the input field's text
    std::string ErrorList;  // the findings, one per line

    float m_UpdateShowDeltaTime = 0;
    float m_FrameUpdate = 0;
    float m_FPS = 0;
    std::string m_memory;
    std::string m_fpsStr;

    static inline bool _bInit = false;
    static inline std::function<void()> _beforeInitFunc;
    static inline std::vector<int32_t> _skillIdErrors;
    static inline std::optional<std::string> _sceneName;
    static inline bool _inLoadingScene = false;
    static inline std::string _missionId = "10001";

    std::string _skillId = "607";
    std::string _count = "200";
    std::string _moveSpeed = "0";
    std::string _hp = "500";
    std::string _stopDist = "0";
    std::string _monsterSkillId = "0";
    std::string _testSkillId = "0";
    std::string _characterId = "0";
    std::string _servantId = "0";
    std::string _monsterId = "0";
    std::string _playerLevel = "1";
    float _startTime = 0;

    static GUIStyle& WhiteStyle();

    // Static operations (they act on Inst; without one they do nothing).
    static void ShowPreview(std::string_view url);
    static void Clear();
    static void Reload();
    static void CacheTables();
    static bool CheckLoadingScene();
    static void TestGunSkill(int32_t gunId, std::optional<std::vector<int32_t>> skillIdList, int32_t count,
                             float moveSpeed, float hpFactor, float monsterStopDist, int32_t monsterSkillId,
                             int32_t characterId, int32_t servantId, int32_t monsterId);
    void OnSubmitInput(std::string_view text);

    // The text as ShowPreview reads it: quotes and slashes trimmed from the ends, blanks and
    // pasted "\r", "\n", "\t" removed, backslashes made '/'.
    static std::string NormaliseUrl(std::string_view url);
    // The damage-per-second label: 0 before any time has passed.
    static std::string DpsText(double damage, double seconds);

    // The channel's side.
    void TestGunSkill(const TestGunSkillRequest& request) override;
    std::optional<std::string> ShowByPath(std::string_view contentPath) override;
    void ClearShown() override;

    void OnGUI() override;
    // Statistics, every frame.
    void Refresh(float deltaTime);

    // The material SpriteAni shows (null when none).
    std::shared_ptr<platform::engine::Material> ShownMaterial() const;

    // Forgets the statics (tests, a second run in one process).
    static void ResetStatics();

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::engine::Routine StartUp();
    platform::engine::Routine AddServantSkills(std::vector<int32_t> skillIds, int32_t servantId);
    void DoTestGunSkill(int32_t gunId, const std::optional<std::vector<int32_t>>& skillIdList, int32_t count,
                        float moveSpeed, float hpFactor, float monsterStopDist, int32_t monsterSkillId,
                        int32_t characterId, int32_t servantId, int32_t monsterId);
    // The error text, or nothing when shown.
    std::optional<std::string> Show(std::string_view url);
    void DoClear();
    void PressGo();
    void DrawPanel();

    static inline std::optional<GUIStyle> _whiteStyle;
};

// Builds the preview scene "ResourcePreview.scene": the workbench, its viewer objects and a camera.
void RegisterPreviewScene(platform::engine::Engine& engine);

}  // namespace app
