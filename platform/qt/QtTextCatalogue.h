#pragma once

#include "core/ports/TextCatalogue.h"

#include <QString>
#include <QTranslator>

#include <string>
#include <vector>

namespace tovrinel {

// The island's texts through Qt's translation system: the compiled translations
// (tovrinel_<language>.qm) of the first of the user's languages that has one; English, the
// texts as written, when none has, and as soon as English itself comes first.
class QtTextCatalogue final : public TextCatalogue {
public:
    // The user's languages (MessageLanguages) from the program's own translations.
    QtTextCatalogue();
    QtTextCatalogue(const std::vector<std::string>& languages, const QString& folder);

    std::string translate(const char* context, const char* english) const override;

    // The language whose translations were loaded ("de", "pt_BR"), or empty for English.
    const std::string& language() const { return language_; }

    // Where the translations lie beside the program: <prefix>/share/tovrinel/translations for
    // <prefix>/bin/tovrinel, in the build tree as when installed.
    static QString standardFolder();

private:
    QTranslator translator_;
    std::string language_;
};

} // namespace tovrinel
