// The POSIX backends by name, for ports that build on them (a web store that
// also persists to the browser, an Android port's files folder).
#pragma once
#include "engine/platform/platform.h"

namespace engine::platform {
std::unique_ptr<Store> makePosixStore();
}
