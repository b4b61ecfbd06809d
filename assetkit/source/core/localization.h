#pragma once
// The kit's texts: the translation of its Z-strings ("$$$/AssetraMui/Area/Name=English text") through a
// handler the host may replace, and the locale the screens sort names in.

#include <functional>
#include <string>

namespace assetra::mui {

using TranslateZStringHandler = std::function<std::string(const std::string&)>;

// The handler the kit starts with: the text after the first "=" of a Z-string, else the text itself.
std::string GetDefaultHandler_TranslateZString(const std::string& text);

class Localization {
public:
    Localization();

    // The user's locale when the session was made ("de_DE"), for locale-aware comparisons of names.
    const std::string& GetLocale() const { return mLocale; }
    // -1, 0 or 1 as the user's language sorts the two names; case is not folded.
    int CompareNames(const std::string& a, const std::string& b) const;

    // An empty handler puts the default one back.
    void ChangeHandler_TranslateZString(TranslateZStringHandler handler);
    std::string TranslateZString(const std::string& text) const;

private:
    std::string mLocale;
    TranslateZStringHandler mHandler;
};

}  // namespace assetra::mui
