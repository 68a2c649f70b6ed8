/*
 * Checks how an import specifier and the path of the importing module combine into one normalised
 * path, and which combinations give no path at all.
 */
#include "platform/js/ModulePath.h"

#include <gtest/gtest.h>

namespace platform::js {
namespace {

struct ResolveCase {
    const char* Referrer;
    const char* Specifier;
    std::optional<std::string> Expected;
};

TEST(ModulePathTest, ResolvesSpecifiersAgainstTheImporter) {
    // A specifier starting with a dot is resolved from the importer's folder, others from the
    // root. "/etc/../../passwd" drops its slash, returns to the root at the first '..' and is
    // refused at the second.
    const ResolveCase cases[] = {
        {"scripts/bootstrap.mjs", "./lib/util.mjs", "scripts/lib/util.mjs"},
        {"scripts/game/waves.mjs", "../lib/util.mjs", "scripts/lib/util.mjs"},
        {"scripts/a.mjs", "scripts/b.mjs", "scripts/b.mjs"},
        {"", "scripts//./b.mjs", "scripts/b.mjs"},
        {"scripts\\ui\\a.mjs", ".\\b.mjs", "scripts/ui/b.mjs"},
        {"a.mjs", "./b.mjs", "b.mjs"},
        {"scripts/a.mjs", "../../b.mjs", std::nullopt},
        {"", "../b.mjs", std::nullopt},
        {"", "/etc/../../passwd", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(ResolveModulePath(c.Referrer, c.Specifier), c.Expected) << c.Referrer << " + " << c.Specifier;
    }
}

TEST(ModulePathTest, AbsolutePathsBecomeRootRelative) {
    EXPECT_EQ(NormaliseModulePath("/scripts/a.mjs"), "scripts/a.mjs");
}

}  // namespace
}  // namespace platform::js
