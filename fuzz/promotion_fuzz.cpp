// libFuzzer target for the two promotion file readings (server text is untrusted).
#include "promotion_run.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::promotionReadingsSane(std::string(reinterpret_cast<const char*>(data), size))) __builtin_trap();
    return 0;
}
