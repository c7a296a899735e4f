// Every persisted settings key and every host message name, in one place.
// The spellings are what stored files and the Java host rely on: keep them
// letter for letter ("laodingImages", "Responce", "Recieve" included).
#pragma once

namespace key {
inline constexpr const char* KSound = "KSound";
inline constexpr const char* isMuteOnOff = "isMuteOnOff";
inline constexpr const char* isSoundMute = "isSoundMute";
inline constexpr const char* touchState = "touchState";
inline constexpr const char* soundState = "soundState";
inline constexpr const char* effectState = "effectState";
inline constexpr const char* totalCoins = "totalCoins";
inline constexpr const char* currentLevel = "currentLevel";
inline constexpr const char* scaleY = "scaleY";
inline constexpr const char* adData = "adData";
inline constexpr const char* bannerAllowed = "bannerAllowed";
inline constexpr const char* isOnMain = "isOnMain";
inline constexpr const char* isOnLoading = "isOnLoading";
inline constexpr const char* useCase = "useCase";
inline constexpr const char* load = "load";
inline constexpr const char* show = "show";
inline constexpr const char* rulesMetaResponce = "rulesMetaResponce";
inline constexpr const char* rulesExitMetaResponce = "rulesExitMetaResponce";
inline constexpr const char* exitImagePath = "exitImagePath";
inline constexpr const char* adImagePath = "adImagePath";
inline constexpr const char* newImagePath = "newImagePath";
inline constexpr const char* downloadExitImageComplete = "downloadExitImageComplete";
inline constexpr const char* downloadAdImageComplete = "downloadAdImageComplete";
inline constexpr const char* downloadThumbImageComplete = "downloadThumbImageComplete";
inline constexpr const char* laodingImages = "laodingImages";
} // namespace key

namespace msg {
// native -> Java
inline constexpr const char* showAd = "showAd";
inline constexpr const char* hideAd = "hideAd";
inline constexpr const char* loadAdMobBanner = "loadAdMobBanner";
inline constexpr const char* requestAdMobInterstitial = "requestAdMobInterstitial";
inline constexpr const char* loadAdMobInterstitial = "loadAdMobInterstitial";
inline constexpr const char* savePhoto = "savePhoto";
// Java -> native
inline constexpr const char* returnFromBanner = "returnFromBanner";
inline constexpr const char* returnFromAD = "returnFromAD";
inline constexpr const char* onCloseReturn = "onCloseReturn";
// registration groups
inline constexpr const char* bannerSel = "bannerSel";
inline constexpr const char* AdSelectors = "AdSelectors";
// parameters
inline constexpr const char* bundleid = "bundleid";
inline constexpr const char* loadADMob = "loadADMob";
// the text stored in string settings for "no value"
inline constexpr const char* NULLText = "NULL";
} // namespace msg
