// The desktop hosts' photo gallery: what they do with "savePhoto". The game
// leaves the picture under a fixed name in its writable directory; the host
// copies it into a gallery folder under a new name each time, never
// overwriting an earlier photo, and never leaving a partial file there.
#pragma once
#include <chrono>
#include <string>

namespace host::gallery {

// The picture the game leaves for "savePhoto", in its writable directory.
inline constexpr const char* kPhotoFile = "GalleryImageName.png";

// $XDG_PICTURES_DIR, else $HOME/Pictures, else ./Pictures; in its "Hotel" folder.
std::string defaultDir();

// Takes "--gallery DIR" out of argv (the game's own options stay); the
// directory given, else defaultDir().
std::string takeOption(int& argc, char** argv);

// Temporary copies in the gallery start so (the Java host's too); one older
// than kStaleAfter was left by a save that was killed.
inline constexpr const char* kTempPrefix = ".hotel-photo-";
inline constexpr std::chrono::minutes kStaleAfter{10};

// Copies `picture` into `dir` (made if missing) as "hotel-NNNN.png", the
// first number not taken, after removing stale temporary copies there. The
// path written, or empty with a log line when the picture cannot be read or
// the gallery cannot take it.
std::string save(const std::string& picture, const std::string& dir);

} // namespace host::gallery
