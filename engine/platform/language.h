// The language the app speaks. A language is a folder, "lang/<code>/" under
// the resource root, laid over the app's own files (which are English): a
// picture or a voice found there is used in place of the app's own, under
// the same name. Text drawn at run time comes from the folder's
// "words.json", an object from the English text to the language's.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace engine {

class Language {
public:
    static Language& instance();

    // "en" and each folder under lang/, sorted.
    std::vector<std::string> available() const;
    // The code of ours for a device's language tag ("es_ES.UTF-8", "pt-BR",
    // "fr"): the tag with its region, then without. Empty when we have neither.
    std::string match(const std::string& tag) const;
    // Speaks the language `tag` asks for, English when we do not have it.
    // Returns the code now spoken. Call before the first scene.
    std::string choose(const std::string& tag);
    const std::string& code() const { return code_; }
    // The language asked for and not had ("pt"), else empty.
    const std::string& missed() const { return missed_; }

    // `english` in the language; itself when the language has no entry for it.
    std::string words(const std::string& english);

    // What the locale variables ask for, as gettext reads them: LANGUAGE's
    // entries in order (the first we have) unless the locale is C or POSIX,
    // else LC_ALL, LC_MESSAGES, LANG. Empty when none is set.
    static std::string fromEnvironment();

private:
    Language() = default;
    std::string code_ = "en";
    std::string missed_;
    bool loaded_ = false;
    std::map<std::string, std::string> words_;
};

// For hosts: the device's language, once, before launch.
inline std::string chooseLanguage(const std::string& deviceTag) { return Language::instance().choose(deviceTag); }

} // namespace engine
