/*
 * Picks one translation when constructed and answers lookups from it afterwards. Languages are
 * tried in the user's order until English comes up or a file loads. English and failure both leave
 * language_ empty, which translate() takes as a sign to return the text as written.
 */
#include "platform/qt/QtTextCatalogue.h"

#include "platform/Diagnostics.h"
#include "platform/linux/MessageLanguages.h"

#include <filesystem>
#include <system_error>

namespace tovrinel {

QtTextCatalogue::QtTextCatalogue()
    : QtTextCatalogue(MessageLanguages::fromEnvironment(), standardFolder())
{
}

QtTextCatalogue::QtTextCatalogue(const std::vector<std::string>& languages, const QString& folder)
{
    // For "fr", "en", "de" without a French file the loop ends at "en", and German is not tried.
    for (const std::string& language : languages) {
        // The texts are written in English: an English locale needs no translation.
        if (language == "en" || language.starts_with("en_"))
            return;
        // Qt also tries shorter names: for pt_BR it can load tovrinel_pt.qm, and language_ is
        // still "pt_BR".
        if (translator_.load(QStringLiteral("tovrinel_") + QString::fromStdString(language), folder)) {
            language_ = language;
            return;
        }
    }
    if (!languages.empty()) {
        Diagnostics::report(qtLog, "translations", [&] {
            std::string names;
            for (const std::string& language : languages)
                names += (names.empty() ? "" : ", ") + language;
            return QStringLiteral("no translation for %1 in %2: the texts stay English").arg(Diagnostics::outside(names), Diagnostics::outside(folder));
        });
    }
}

std::string QtTextCatalogue::translate(const char* context, const char* english) const
{
    if (language_.empty())
        return english;
    // A text the loaded file lacks comes back empty and stays English.
    const QString text = translator_.translate(context, english);
    return text.isEmpty() ? std::string(english) : text.toStdString();
}

QString QtTextCatalogue::standardFolder()
{
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed)
        return {};
    // /usr/bin/tovrinel gives /usr/share/tovrinel/translations.
    const std::filesystem::path folder = (program.parent_path() / ".." / "share" / "tovrinel" / "translations").lexically_normal();
    return QString::fromStdString(folder.string());
}

} // namespace tovrinel
