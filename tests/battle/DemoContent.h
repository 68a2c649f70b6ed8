// The demo content in a bare engine, the way the game reads it: its tables from the content root,
// its templates with every reader the battle's views need, and the resource host over them.
#pragma once

#include <string>

#include "app/Resource/MaterialDetail.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/TableTextSource.h"
#include "app/Resource/XResource.h"
#include "battle/Hybrid/ViewTemplateReaders.h"
#include "platform/engine/Engine.h"

namespace battle::test {

inline void UseDemoContent(platform::engine::Engine& engine) {
    app::TableDatabase::ClearTextCache();
    app::TableDatabase::ClearCache();
    app::SetTableContentRoot(GAME_CONTENT_DIR);
    app::MaterialDetail::RegisterTemplateReader(engine.Templates());
    RegisterViewTemplateReaders(engine.Templates());
    engine.Templates().LoadDescriptionFolder(std::string(GAME_CONTENT_DIR) + "/Templates");
    engine.Templates().LoadDescriptionFile(std::string(GAME_CONTENT_DIR) + "/AutoMaterial/AutoMaterial.json");
    app::XResource::Init(engine);
}

}  // namespace battle::test
