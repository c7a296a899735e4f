// The store a POSIX system writes through: its own file system.
#include "engine/platform/posix/posix.h"

namespace engine::platform {
std::unique_ptr<Store> makeStore() { return makePosixStore(); }
}
