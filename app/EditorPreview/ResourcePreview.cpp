/*
 * Runs a developer scene that shows one resource or starts a test fight. StartUp awaits the
 * start-up chain and then validates the tables; a fight asked for before that waits in
 * _beforeInitFunc. The panel, the static calls and the channel all end in Show, DoClear or
 * DoTestGunSkill, which refuse to work while _inLoadingScene is set. Most of the state they share
 * is static and outlives the instance, so code that may run without a workbench looks it up
 * through Inst first.
 */
#include "app/EditorPreview/ResourcePreview.h"

#include <algorithm>
#include <filesystem>

#include "app/Debug/Dbg.h"
#include "app/Debug/DebugGUI.h"
#include "app/EditorPreview/PreviewText.h"
#include "app/EditorPreview/TableCheck.h"
#include "app/Game/FightData.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Game/SkillDeploy.h"
#include "app/Game/SkillSelectDeploy.h"
#include "app/Game/XGameSetting.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "app/Startup/FirstStart.h"
#include "app/Utility/ObjectHelper.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace app {
namespace {

using platform::engine::Material;
using platform::engine::SceneObject;
using preview_text::ParseWhole;
using preview_text::Split;

// Every piece that reads as a whole number, in order; the others are dropped.
std::vector<int32_t> WholePieces(std::string_view text) {
    // "607, 12a, 608" gives 607 and 608; an empty text gives an empty list, since its single empty
    // piece does not parse.
    std::vector<int32_t> ids;
    for (std::string_view piece : Split(text, ',')) {
        int32_t id = 0;
        if (ParseWhole(piece, id)) ids.push_back(id);
    }
    return ids;
}

// The skill is not added here: the request goes into the shared event list for the battle side to
// pick up, and the id is not checked first.
void QueueAddSkill(int32_t skillId, int32_t servantId) {
    battle::UIDataTransfer::UIEvents.push_back({battle::UIEventToCSharp::AddSkill, skillId, servantId, 0, 0});
}

// A material by content path: ".mat" materials live on their carrier templates.
struct LoadedMaterial {
    std::shared_ptr<Material> Value;
    std::optional<std::string> Error;
};

// Exactly one of Value and Error is set. A wrong extension, a missing carrier, a carrier without a
// renderer and a renderer without a material all give the same message. The material is shared
// with the carrier, so a caller that wants to change it must copy it first.
LoadedMaterial LoadMaterial(std::string_view path) {
    const std::string extension = std::filesystem::path(std::string(path)).extension().string();
    if (extension == ".mat") {
        if (SceneObject* carrier = XResource::LoadObject(XPath::GetMatPrefabPath(path))) {
            if (auto* renderer = carrier->GetComponent<platform::engine::Renderer>())
                if (renderer->GetMaterial()) return {renderer->GetMaterial(), std::nullopt};
        }
    }
    return {nullptr, std::string(ResourcePreview::NotSeqMaterial)};
}

}  // namespace

// Built on first use; the reference holds until ResetStatics drops the style.
GUIStyle& ResourcePreview::WhiteStyle() {
    if (!_whiteStyle) _whiteStyle = GUIStyle{{1, 1, 1, 1}, 14};
    return *_whiteStyle;
}

// ChannelArgs, ChannelDataPath and ChannelTiming are left as they are, so a second run starts its
// channel with the same settings unless they are set again.
void ResourcePreview::ResetStatics() {
    Inst = nullptr;
    _bInit = false;
    _beforeInitFunc = nullptr;
    _skillIdErrors.clear();
    _sceneName.reset();
    _inLoadingScene = false;
    _missionId = "10001";
    _whiteStyle.reset();
}

void ResourcePreview::OnCreate() {
    // StartUp leaves at once when this is set, so a new instance has to clear it to get its own
    // start-up and validation.
    _bInit = false;
    Inst = platform::engine::RefTo(this);
    Object().SetKeptAlive(true);
    GUIHelper::AddDrawer(this);
}

void ResourcePreview::Start() {
    // The channel starts before StartUp has finished, so a command may arrive before the tables
    // are checked; TestGunSkill holds such a request back.
    Channel = std::make_unique<TcpClient>(*this, ChannelArgs, ChannelDataPath, ChannelTiming);
    Channel->Start();
    StartRoutine(StartUp());
}

void ResourcePreview::OnDestroy() {
    GUIHelper::RemoveDrawer(this);
    // The channel was given a reference to this object and must not outlive it.
    Channel.reset();
    // Inst is cleared only while it still points here, so an instance that has already taken its
    // place stays registered.
    if (Inst.Get() == this) Inst = nullptr;
}

platform::engine::Routine ResourcePreview::StartUp() {
    if (_bInit) co_return;
    // The rest runs only after the start-up chain has ended. Until then _bInit stays false and
    // fights are held back, unless Reload validates the tables earlier.
    co_await StartRoutine(FirstStart::Init(true, true));
    _bInit = true;
    CacheTables();
    XGameSetting::RefreshGameResolutions(GetEngine(), EnumResolution::Mid);
}

void ResourcePreview::Update() {
    Refresh(GetEngine().Clock().DeltaTime());
    if (Channel) Channel->Update();
}

void ResourcePreview::Refresh(float deltaTime) {
    // The labels are rebuilt only when CountFrame returns true; on other frames the previous texts
    // stay.
    if (!GUIHelper::CountFrame(deltaTime, m_UpdateShowDeltaTime, m_FrameUpdate, m_FPS)) return;
    m_fpsStr = "Fps:" + GUIHelper::RoundedText(m_FPS, 0);
    // Without a TotalAllocatedMemory hook the figure comes from AllocatorBytes.
    const uint64_t bytes =
        DebugGUI::TotalAllocatedMemory ? DebugGUI::TotalAllocatedMemory() : DebugGUI::AllocatorBytes();
    m_memory = "Memory:" + DebugGUI::MemoryText(bytes);
}

// 1234 damage in 10 seconds comes to 123.4. The test below is written as "not greater" so that a
// negative or NaN time also gives "0".
std::string ResourcePreview::DpsText(double damage, double seconds) {
    // The frame a test fight loads has no time behind it yet.
    if (!(seconds > 0)) return "0";
    return GUIHelper::RoundedText(damage / seconds, 1);
}

// The validation also runs without an instance: _skillIdErrors and _bInit are static, and only the
// text listing needs a workbench.
void ResourcePreview::CacheTables() {
    ResourcePreview* self = Inst.Get();
    if (self != nullptr) self->ErrorList.clear();
    app::ErrorList findings;
    _skillIdErrors.clear();
    TableCheck::CheckTable(findings, _skillIdErrors);
    TableCheck::CheckSpawnTimeLine();
    // Must be set before the waiting request runs, or TestGunSkill would only store it again.
    // _skillIdErrors is already filled by then, and the fight checks its skills against it.
    _bInit = true;
    if (_beforeInitFunc) {
        // The request is moved out and the member emptied before the call, so it runs once and a
        // request stored during the call is not wiped afterwards.
        std::function<void()> request = std::move(_beforeInitFunc);
        _beforeInitFunc = nullptr;
        request();
    }
    // Looked up again, because the request that just ran is outside code to this method and the
    // old pointer may no longer hold.
    self = Inst.Get();
    if (self == nullptr) return;
    std::string text;
    for (const std::string& finding : findings) text += finding + "\n";
    self->ErrorList = std::move(text);
}

void ResourcePreview::Reload() {
    Clear();
    // DoClear drops the cache too, but it does not get that far without an instance or during a
    // scene load; the call here makes sure the validation reads fresh tables.
    TableDatabase::ClearCache();
    CacheTables();
}

// True means the caller may go on; false means a test scene is still loading and the message has
// been logged.
bool ResourcePreview::CheckLoadingScene() {
    if (!_inLoadingScene) return true;
    Dbg::LogError(LoadingMessage);
    return false;
}

// The order matters: quotes go first because they enclose the slashes, and FormatPath comes last
// because it turns backslashes into '/', after which a pasted "\n" could no longer be recognised.
// "/Entities/A B.mat/" in quotes becomes Entities/AB.mat.
std::string ResourcePreview::NormaliseUrl(std::string_view url) {
    const size_t first = url.find_first_not_of('"');
    url = first == std::string_view::npos ? std::string_view() : url.substr(first, url.find_last_not_of('"') - first + 1);
    const size_t firstSlash = url.find_first_not_of('/');
    url = firstSlash == std::string_view::npos ? std::string_view()
                                               : url.substr(firstSlash, url.find_last_not_of('/') - firstSlash + 1);
    std::string text;
    for (size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') continue;
        // The bound keeps the look-ahead inside the text; a backslash at the very end is copied
        // and left to FormatPath.
        if (c == '\\' && i + 1 < url.size() && (url[i + 1] == 'r' || url[i + 1] == 'n' || url[i + 1] == 't')) {
            ++i;
            continue;
        }
        text += c;
    }
    return XPath::FormatPath(text);
}

// Logs the error itself, whereas ShowByPath hands it back so that the channel can answer with it.
void ResourcePreview::ShowPreview(std::string_view url) {
    ResourcePreview* self = Inst.Get();
    if (self == nullptr) return;
    if (std::optional<std::string> error = self->Show(url)) Dbg::LogError(*error);
}

std::optional<std::string> ResourcePreview::ShowByPath(std::string_view contentPath) { return Show(contentPath); }

std::optional<std::string> ResourcePreview::Show(std::string_view url) {
    // No text is returned here because CheckLoadingScene has already logged its message;
    // ShowPreview would log it a second time.
    if (!CheckLoadingScene()) return std::nullopt;
    // Clearing comes before the path is examined, so a request that fails still removes what was
    // shown.
    DoClear();
    const std::string path = NormaliseUrl(url);
    SceneObject* sprite = SpriteAni.Get();
    auto* spriteRenderer = sprite != nullptr ? sprite->GetComponent<platform::engine::Renderer>() : nullptr;
    int32_t rowId = 0;
    // A text that is a number as a whole is a row id, and the row names the material. "607" takes
    // this branch; "607.mat" does not, since ParseWhole must use up the whole text.
    if (ParseWhole(path, rowId)) {
        const std::shared_ptr<const ResourceDeploy> row = ResourceDeploy::GetDeploy(rowId);
        if (!row) return std::nullopt;
        LoadedMaterial loaded = LoadMaterial(row->Resource);
        if (loaded.Error) return loaded.Error;
        // A copy: the sequence-frame shader and its rate must not reach the battle's carriers.
        auto material = std::make_shared<Material>(*loaded.Value);
        material->Shader = std::string(SeqImageShader);
        material->SetFloat("_Fps", static_cast<float>(row->FrameRate));
        if (spriteRenderer != nullptr) spriteRenderer->SetMaterial(std::move(material));
        // DoClear has hidden the sprite, so showing a material must switch it on again.
        ObjectHelper::SetActiveSafe(sprite, true);
        return std::nullopt;
    }
    // The extension is compared with its case: ".Prefab" or ".MAT" ends in the error at the
    // bottom.
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".prefab") {
        SceneObject* shown = XResource::LoadGameObject(path);
        if (shown == nullptr) return "no template at " + path;
        // Hanging the object under PrefabContent is what lets the next DoClear find and destroy
        // it.
        if (SceneObject* parent = PrefabContent.Get()) shown->GetTransform().SetParent(&parent->GetTransform(), false);
        // The engine stand-in has no particle systems: a template's emitters draw nothing here.
        return std::nullopt;
    }
    if (extension == ".mat") {
        LoadedMaterial loaded = LoadMaterial(path);
        if (loaded.Error) return loaded.Error;
        // Here the carrier's own material is shown, not a copy; that holds as long as nothing on
        // this path changes it.
        if (spriteRenderer != nullptr) spriteRenderer->SetMaterial(loaded.Value);
        ObjectHelper::SetActiveSafe(sprite, true);
        return std::nullopt;
    }
    return "不支持的文件类型:" + extension;
}

void ResourcePreview::Clear() {
    if (ResourcePreview* self = Inst.Get()) self->DoClear();
}

void ResourcePreview::ClearShown() { Clear(); }

void ResourcePreview::DoClear() {
    if (!CheckLoadingScene()) return;
    // Set only once a test scene has finished loading. Resetting it after the unload keeps a
    // second clear from unloading the same scene again.
    if (_sceneName) {
        GetEngine().Scenes().UnloadScene(*_sceneName);
        _sceneName.reset();
    }
    TableDatabase::ClearCache();
    // Undoes the hiding done by DoTestGunSkill, so clearing after a fight brings the viewer back.
    ObjectHelper::SetActiveSafe(ResourceViewer.Get(), true);
    ObjectHelper::SetActiveSafe(SpriteAni.Get(), false);
    if (SceneObject* content = PrefabContent.Get()) ObjectHelper::DestroyAllChild(content, "");
}

void ResourcePreview::TestGunSkill(int32_t gunId, std::optional<std::vector<int32_t>> skillIdList, int32_t count,
                                   float moveSpeed, float hpFactor, float monsterStopDist, int32_t monsterSkillId,
                                   int32_t characterId, int32_t servantId, int32_t monsterId) {
    if (!_bInit) {
        // Only the last request made before the validation is kept; it runs right after it.
        _beforeInitFunc = [=] {
            // The lambda holds copies of the arguments, the skill list included, so it can outlive
            // the caller. It calls the static method, which looks up Inst only when the request
            // runs.
            TestGunSkill(gunId, skillIdList, count, moveSpeed, hpFactor, monsterStopDist, monsterSkillId, characterId,
                         servantId, monsterId);
        };
        return;
    }
    if (ResourcePreview* self = Inst.Get())
        self->DoTestGunSkill(gunId, skillIdList, count, moveSpeed, hpFactor, monsterStopDist, monsterSkillId,
                             characterId, servantId, monsterId);
}

void ResourcePreview::TestGunSkill(const TestGunSkillRequest& request) {
    std::optional<std::vector<int32_t>> skills;
    // testgun carries no list: the fight starts without skills.
    if (!request.SkillIds.empty()) skills = request.SkillIds;
    // Passing through the static overload means that a channel command sent before the validation
    // is held back like one from the panel.
    TestGunSkill(request.GunId, std::move(skills), request.Quantity, request.Speed, request.HpFactor,
                 request.MonsterStopDist, request.MonsterSkillId, request.CharacterId, request.ServantId,
                 request.MonsterId);
}

// All checks come first and change nothing; from DoClear on the old state is gone and the fight is
// prepared. The order from there is to clear, fill FightData, hand over the skills and load the
// scene.
void ResourcePreview::DoTestGunSkill(int32_t gunId, const std::optional<std::vector<int32_t>>& skillIdList,
                                     int32_t count, float moveSpeed, float hpFactor, float monsterStopDist,
                                     int32_t monsterSkillId, int32_t characterId, int32_t servantId,
                                     int32_t monsterId) {
    (void)gunId;  // carried for the tool, no effect
    if (skillIdList) {
        // One id with a validation error stops the whole fight, and this check logs nothing. A
        // null list skips both loops.
        for (const int32_t id : *skillIdList)
            if (std::find(_skillIdErrors.begin(), _skillIdErrors.end(), id) != _skillIdErrors.end()) return;
        for (const int32_t id : *skillIdList) {
            if (!SkillDeploy::GetDeploy(id)) {
                platform::engine::EngineLog::Error("技能ID不存在:" + std::to_string(id));
                return;
            }
        }
    }
    // Read before anything changes: a bad level must not leave the tool loading for good.
    int32_t playerLevel = 0;
    if (!ParseWhole(_playerLevel, playerLevel)) {
        Dbg::LogError("PlayerLevel:{0} is not a whole number; no test fight", _playerLevel);
        return;
    }
    // Must come before FightData is touched: DoClear would merely return during a load, and the
    // lines after it would overwrite the input of the fight being loaded.
    if (!CheckLoadingScene()) return;
    // A scene the engine cannot build would never report its end and leave the tool loading.
    const std::string testScene = std::string(XPath::ContentURL) + std::string(TestSceneName);
    if (!GetEngine().Scenes().IsRegistered(testScene)) {
        Dbg::LogError("{0}: no test battle scene in this program; no test fight", testScene);
        return;
    }
    DoClear();
    // Follows DoClear, which switches the viewer on.
    ObjectHelper::SetActiveSafe(ResourceViewer.Get(), false);

    // Set after DoClear, which refuses to work while the flag is up, and before LoadScene, whose
    // callback takes it down.
    _inLoadingScene = true;
    int32_t missionId = 0;
    // An unreadable mission falls back to 10001, unlike an unreadable level, which cancels the
    // fight.
    if (!ParseWhole(_missionId, missionId)) missionId = 10001;

    // The lists below are filled by appending and rely on this call to start empty.
    FightData::Clear();
    FightData::MissionId = missionId;
    // The panel's default "0" becomes character 1; 7 stays 7.
    FightData::CharacterId = characterId > 1 ? characterId : 1;
    FightData::PlayerProps = {};
    FightData::PlayerProps.Atk = 10;
    FightData::PlayerProps.Hp = 500;
    FightData::PlayerProps.CritDamage = 2;
    FightData::MonsterProps = {};
    FightData::MonsterProps.Atk = 10;
    // The factor is used directly as the hit points: the panel's "500" gives 500.
    FightData::MonsterProps.Hp = hpFactor;
    FightData::MonsterProps.CritDamage = 2;
    FightData::Params.KeyboardMode = true;
    FightData::Params.TestMonsterId = monsterId;
    FightData::Params.MonsterStopDist = monsterStopDist;
    // With a count of 200, monster id 3000 gives a limit of 200 and id 3001 a limit of 1.
    FightData::Params.MonsterCountLimit = monsterId <= 3000 ? count : 1;
    FightData::Params.MonsterForceMoveSpeed = moveSpeed;
    FightData::Params.TestPlayerLevel = playerLevel;
    FightData::Params.AutoRevive = true;
    // The same skill goes to small, elite and boss monsters, so it applies whichever kind appears.
    FightData::SmallSkills.push_back(monsterSkillId);
    FightData::EliteSkills.push_back(monsterSkillId);
    FightData::BossSkills.push_back(monsterSkillId);
    // Together with the two lines below this adds 25 entries: second values 1 to 23, then 26 and
    // 27; 24 and 25 are left out.
    for (int32_t n = 1; n <= 23; ++n) FightData::ServantProps.push_back({5, n});
    FightData::ServantProps.push_back({5, 26});
    FightData::ServantProps.push_back({5, 27});

    const std::vector<int32_t> skills = skillIdList.value_or(std::vector<int32_t>{});
    // Without a servant the skills are part of the fight input before the scene loads; with one
    // they are sent afterwards as separate events.
    if (servantId <= 0) {
        FightData::PlayerSkills.insert(FightData::PlayerSkills.end(), skills.begin(), skills.end());
    } else {
        StartRoutine(AddServantSkills(skills, servantId));
    }

    // The callback captures nothing and looks up Inst, so the loading state is settled even if the
    // workbench is gone by then. The name it stores is the one DoClear unloads, and _startTime is
    // the zero point of the damage-per-second label.
    XResource::LoadScene(std::string(TestSceneName), platform::engine::SceneLoadMode::Additive,
                         [](std::string loaded) {
                             _sceneName = std::move(loaded);
                             _inLoadingScene = false;
                             if (ResourcePreview* self = Inst.Get())
                                 self->_startTime = static_cast<float>(self->GetEngine().Clock().ElapsedTime());
                         });
}

// The list is taken by value because the routine goes on after its caller has returned; a
// reference would dangle after the first wait.
platform::engine::Routine ResourcePreview::AddServantSkills(std::vector<int32_t> skillIds, int32_t servantId) {
    for (const int32_t id : skillIds) {
        // The wait comes before each event, the first included: three skills are queued after
        // about 0.1, 0.2 and 0.3 seconds.
        co_await platform::engine::WaitSeconds{0.1f};
        QueueAddSkill(id, servantId);
    }
}

void ResourcePreview::OnSubmitInput(std::string_view text) { ShowPreview(text); }

void ResourcePreview::PressGo() {
    // Speed, hit points and distance become floats later but must be typed as whole numbers: "1.5"
    // in any of them stops the request. Level and mission are read in DoTestGunSkill.
    int32_t count = 0, moveSpeed = 0, hp = 0, stopDist = 0, monsterSkill = 0, character = 0, servant = 0, monster = 0;
    // Every field is read before anything changes: one bad field and nothing happens.
    if (!ParseWhole(_count, count) || !ParseWhole(_moveSpeed, moveSpeed) || !ParseWhole(_hp, hp) ||
        !ParseWhole(_stopDist, stopDist) || !ParseWhole(_monsterSkillId, monsterSkill) ||
        !ParseWhole(_characterId, character) || !ParseWhole(_servantId, servant) || !ParseWhole(_monsterId, monster))
        return;
    TestGunSkill(0, WholePieces(_skillId), count, static_cast<float>(moveSpeed), static_cast<float>(hp),
                 static_cast<float>(stopDist), monsterSkill, character, servant, monster);
}

// Does not look at whether the sprite is active: DoClear only hides it, so the last material is
// still returned afterwards.
std::shared_ptr<Material> ResourcePreview::ShownMaterial() const {
    const SceneObject* sprite = SpriteAni.Get();
    const auto* renderer = sprite != nullptr ? sprite->GetComponent<platform::engine::Renderer>() : nullptr;
    return renderer != nullptr ? renderer->GetMaterial() : nullptr;
}

void ResourcePreview::OnGUI() { DrawPanel(); }

// Draws the panel anew on each call and writes the edited texts straight back into the members, so
// the buttons read what the fields held at the latest draw.
void ResourcePreview::DrawPanel() {
    // The input field stands in for the scene's text field; "Show" submits it.
    Input = GUIHelper::GUITextField(200, 10, 400, 20, Input);
    GUIHelper::GUIButton("Show", 610, 10, 60, 20, [this] { OnSubmitInput(Input); });
    // The lower bounds keep the list usable in a small window: a width of 800 leaves 590, while
    // 300 would leave 90 and gets 100.
    GUIHelper::GUIString(ErrorList, 200, 40, std::max(GUIHelper::ScreenWidth() - 210, 100.0f),
                         std::max(GUIHelper::ScreenHeight() - 50, 30.0f), EGUIStyle::Small);

    struct Field {
        float Y;
        const char* Label;
        std::string* Text;
    };
    // Each row ties a height and a label to the string it edits. The pointers lead to members of
    // this object, except _missionId, which is static and so keeps its text when the workbench is
    // recreated.
    const Field fields[] = {{100, "SkillID:", &_skillId},          {125, "MonsterCount:", &_count},
                            {150, "MoveSpeed:", &_moveSpeed},      {175, "Hp:", &_hp},
                            {200, "MoveStopDist:", &_stopDist},    {225, "MonsterSkillId:", &_monsterSkillId},
                            {265, "PlayerLevel:", &_playerLevel},  {305, "CharacterId:", &_characterId},
                            {330, "ServantId:", &_servantId},      {355, "MonsterId:", &_monsterId},
                            {380, "MissionId:", &_missionId}};
    for (const Field& field : fields) {
        GUIHelper::GUIString(field.Label, 10, field.Y, 60, 30, EGUIStyle::Small);
        *field.Text = GUIHelper::GUITextField(130, field.Y, 60, 20, *field.Text);
    }
    GUIHelper::GUIButton("GO", 10, 405, 120, 30, [this] { PressGo(); });
    GUIHelper::GUIButton("Test", 10, 455, 120, 30, [] {
        // Queues the skill of every table row with the row's own servant; the panel's fields play
        // no part.
        for (const auto& row : SkillSelectDeploy::GetTableRows()) QueueAddSkill(row->SkillId, row->ServantId);
    });
    GUIHelper::GUIButton("Test Load Res", 10, 490, 120, 30, [this] {
        if (Channel) Channel->LoadObj("/Entities/Effect/Prefab/EffectPrefab_Test1.prefab");
    });
    GUIHelper::GUIButton("Test Unload Res", 10, 525, 120, 30, [this] {
        if (Channel) Channel->UnloadObj();
    });
    GUIHelper::GUIButton("Reconnect", 10, 560, 120, 30, [this] {
        if (Channel) Channel->InitSocket();
    });
    GUIHelper::GUIButton("Reload", 10, 630, 120, 30, [] { Reload(); });
    _testSkillId = GUIHelper::GUITextField(10, 700, 120, 20, _testSkillId);
    GUIHelper::GUIButton("TestSkill", 10, 735, 120, 30, [this] {
        int32_t servant = 0;
        // An unreadable servant counts as 0 here, whereas GO would do nothing.
        if (!ParseWhole(_servantId, servant)) servant = 0;
        for (const int32_t id : WholePieces(_testSkillId)) QueueAddSkill(id, servant);
    });
    GUIHelper::GUIString(m_memory, 10, 770, 120, 30, WhiteStyle());
    GUIHelper::GUIString(m_fpsStr, 10, 805, 120, 30, WhiteStyle());
    double damage = 0;
    for (const battle::DpsInfo& info : battle::UIDataTransfer::Dps) damage += info.Damage;
    // Before the first test fight _startTime is 0, so the time counts from the start of the clock.
    const double seconds = GetEngine().Clock().ElapsedTime() - static_cast<double>(_startTime);
    GUIHelper::GUIString(DpsText(damage, seconds), 10, 840, 120, 30, WhiteStyle());
}

// Only registers a builder under the scene's full content path; the objects are made when the
// engine runs it.
void RegisterPreviewScene(platform::engine::Engine& engine) {
    engine.Scenes().Register(std::string(XPath::ContentURL) + std::string(ResourcePreview::SceneName),
                             [](platform::engine::Engine& e) {
                                 SceneObject& root = e.CreateObject("ResourcePreview");
                                 // Camera, sprite and content all hang under the viewer, so
                                 // switching it off for a fight hides them together, while the
                                 // workbench on the root stays active.
                                 SceneObject& viewer = e.CreateObject("ResourceViewer", &root.GetTransform());
                                 SceneObject& camera = e.CreateObject("Main Camera", &viewer.GetTransform());
                                 auto& lens = camera.AddComponent<platform::engine::Camera>();
                                 lens.Main = true;
                                 camera.GetTransform().SetLocalPosition({0, 0, -10});
                                 SceneObject& sprite = e.CreateObject("SpriteAni", &viewer.GetTransform());
                                 sprite.AddComponent<platform::engine::Renderer>();
                                 sprite.GetTransform().SetLocalPosition({1.5f, 0, 0});
                                 sprite.GetTransform().SetLocalScale({4, 4, 1});
                                 // Hidden until Show has a material for it.
                                 sprite.SetActive(false);
                                 SceneObject& content = e.CreateObject("PrefabContent", &viewer.GetTransform());
                                 auto& preview = root.AddComponent<ResourcePreview>();
                                 // These references are filled in after the component is added, so
                                 // OnCreate must not use them.
                                 preview.ResourceViewer = platform::engine::RefTo(&viewer);
                                 preview.SpriteAni = platform::engine::RefTo(&sprite);
                                 preview.PrefabContent = platform::engine::RefTo(&content);
                             });
}

}  // namespace app
