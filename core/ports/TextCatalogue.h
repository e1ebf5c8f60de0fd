#pragma once

#include <string>

namespace tovrinel {

// The island's own texts in the user's language. The English text is the key; a context
// names the part of the program that shows it. Calls are written as
// `texts.translate("Context", "English text")`, so the translation tools find every text.
class TextCatalogue {
public:
    virtual ~TextCatalogue() = default;
    // The text in the catalogue's language, UTF-8; the English text when it has none.
    virtual std::string translate(const char* context, const char* english) const = 0;
};

// The texts as written: English, for C and POSIX, for English locales and for languages
// without a translation.
class SourceTexts final : public TextCatalogue {
public:
    std::string translate(const char*, const char* english) const override { return english; }
};

} // namespace tovrinel
