// The tables through which the scripts reach the system's classes by name, one per exposed
// class, each in its own file. Installing them is part of starting the script host.
#pragma once

#include "platform/js/ClassBinding.h"
#include "platform/js/JsEnvironment.h"

namespace app {

class JavaScriptLauncher;

platform::js::ClassBinding DbgBinding();
platform::js::ClassBinding GameEventCenterBinding();
platform::js::ClassBinding GameEventBinding();
platform::js::ClassBinding JSManagerBinding();
// The host object handed to the bootstrap module.
platform::js::ClassBinding HostBinding(JavaScriptLauncher& host);

// Installs every table as a global object; false when one failed (logged).
bool InstallScriptBindings(platform::js::JsEnvironment& env);

}  // namespace app
