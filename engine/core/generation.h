// Cache generations tie cache entries to scenes. Making a scene opens a new
// generation; adding or asking for an entry stamps it with the current one.
// When the director lets go of a scene, the caches drop what nothing has
// asked for since the running scene was made (Director::addCachePurge): the
// old scene's pictures leave the caches once, at a fixed point, and whatever
// the new scene loaded while it was being built stays. Sprites keep their own
// pictures either way.
#pragma once
#include <cstdint>

namespace engine {
uint64_t cacheGeneration();
uint64_t openCacheGeneration();   // answers the new one
} // namespace engine
