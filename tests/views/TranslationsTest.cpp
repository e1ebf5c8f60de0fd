// The island in each shipped language: every text translated, every translated text inside
// its box at ×1 and ×2, and the Chinese, Japanese and Korean ones without a missing glyph.
#include "platform/qt/QtTextCatalogue.h"
#include "tests/platform/ScopedVariable.h"
#include "tests/views/Island.h"
#include "tests/views/OpenIsland.h"

#include "ui/paint/RenderCaches.h"
#include "ui/text/Text.h"

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>

using namespace tovrinel;
using test::OpenIsland;
using test::ScopedVariable;

namespace {

// One entry of a translation source. readTs keeps a single Message as scratch and clears it at
// each new message element, so a comment or type cannot leak from one text into the next.
struct Message {
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete", or empty for a finished one
    QString comment;
};
using Messages = std::map<std::pair<QString, QString>, Message>; // by context and English text

// Reads the file as a flat stream of start tags. The last context name and source text are held
// until a translation element arrives, and only that element stores an entry, so source and
// extracomment must come before it. Two entries with the same context and English text share a
// key, and the later one wins.
Messages readTs(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, here and below: a fatal assertion returns without a value, which
    // a function with a result cannot do.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    Messages messages;
    QString context, source;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name")
            context = xml.readElementText();
        else if (xml.name() == u"message")
            message = {};
        else if (xml.name() == u"source")
            source = xml.readElementText();
        else if (xml.name() == u"extracomment")
            message.comment = xml.readElementText();
        else if (xml.name() == u"translation") {
            // The attribute has to be read first, because readElementText moves the reader on to
            // the closing tag, which has no attributes. A finished translation has no type
            // attribute and gives an empty string.
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            // Accepts plain text only: a child element, such as the forms of a plural, puts the
            // reader into its error state, which ends the loop and fails the check below.
            message.translation = xml.readElementText();
            messages[{ context, source }] = message;
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// The shipped languages, as their translation sources name them ("de", "pt_BR").
QStringList shippedLanguages()
{
    QStringList languages;
    // Cuts the 9 characters of "tovrinel_" and the 3 of ".ts": "tovrinel_pt_BR.ts" has 17, so
    // mid(9, 5) leaves "pt_BR". If nothing matches, the list is empty and loops over it check
    // nothing; the fixed list of languages in the first test catches that.
    for (const QString& name : QDir(TOVRINEL_SOURCE_DIR "/translations").entryList({ "tovrinel_*.ts" }, QDir::Files, QDir::Name))
        languages.append(name.mid(9, name.size() - 12));
    return languages;
}

// The locale whose dates go with each language's texts.
const std::map<QString, const char*> dateLocales = {
    { "de", "de_DE.UTF-8" }, { "es", "es_ES.UTF-8" }, { "fr", "fr_FR.UTF-8" }, { "it", "it_IT.UTF-8" },
    { "ja", "ja_JP.UTF-8" }, { "ko", "ko_KR.UTF-8" }, { "nl", "nl_NL.UTF-8" }, { "pl", "pl_PL.UTF-8" },
    { "pt_BR", "pt_BR.UTF-8" }, { "ru", "ru_RU.UTF-8" }, { "tr", "tr_TR.UTF-8" }, { "uk", "uk_UA.UTF-8" },
    { "zh_CN", "zh_CN.UTF-8" },
};

// A long date: Wednesday, 23 September 2020, 22:47 UTC.
const auto longDate = std::chrono::system_clock::time_point(std::chrono::seconds(1600901220));

// Visits a node before its children, depth first. The node is handed over with its text because
// the frame and the environment it was laid out with belong to the node.
void forEachText(const ui::LayoutNode& node, const std::function<void(const ui::LayoutNode&, const ui::Text&)>& visit)
{
    if (const auto* text = dynamic_cast<const ui::Text*>(node.view))
        visit(node, *text);
    for (const ui::LayoutNode& child : node.children)
        forEachText(child, visit);
}

// The expanded island in one language, with nothing playing and no applications, so the
// placeholders show, and the dates of that language's locale.
struct IslandInLanguage {
    // dateLocales.at throws for a language without an entry, so a newly shipped language needs its
    // locale added there. LC_ALL is dealt with as well as LC_TIME because a set LC_ALL overrides
    // it.
    explicit IslandInLanguage(const QString& language)
        : lcAll("LC_ALL", nullptr)
        , lcTime("LC_TIME", dateLocales.at(language))
        , zone("TZ", "UTC")
        , texts({ language.toStdString() }, QtTextCatalogue::standardFolder())
    {
        // Makes the C library take up the TZ set just above. The island already exists here, as
        // members are built before the body runs; hence the refresh once the clock is fixed.
        tzset();
        island.platform.clock.fixed = longDate;
        island.model.refreshUseful();
    }
    // The order of these members matters: the environment is set before the catalogue and the
    // island are built, and is restored only after both are gone. The island holds a pointer to
    // texts, so texts must come before it.
    ScopedVariable lcAll, lcTime, zone;
    QtTextCatalogue texts;
    OpenIsland island { &texts };
};

} // namespace

// Compares both ways: each text found in the sources must be finished in each language, and a
// language may hold no text that the sources have dropped.
TEST(Translations, EveryTextHasATranslationWithItsCommentInEveryShippedLanguage)
{
    // The texts the program asks for, as the translation tools find them in the sources.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString found = scratch.filePath("found.ts");
    QProcess lupdate;
    // The folders "core" and "views" passed below are relative to this one.
    lupdate.setWorkingDirectory(TOVRINEL_SOURCE_DIR);
    lupdate.start(TOVRINEL_LUPDATE, { "-silent", "-locations", "none", "core", "views", "-ts", found });
    // False if the tool could not be started as well as after 60 seconds, so the exit code is read
    // only from a run that ended.
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    const Messages wanted = readTs(found);
    // A floor, so that an almost empty extraction cannot let the loops below pass with little to
    // compare.
    ASSERT_GE(wanted.size(), 13u);
    for (const auto& [key, message] : wanted)
        EXPECT_FALSE(message.comment.isEmpty()) << key.second.toStdString() << " has no comment for translators";

    const QStringList languages = shippedLanguages();
    for (const char* language : { "de", "fr", "es", "it", "pt_BR", "nl", "pl", "ru", "uk", "tr", "ja", "zh_CN", "ko" })
        EXPECT_TRUE(languages.contains(language)) << language << " is not shipped";
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        const Messages shipped = readTs(TOVRINEL_SOURCE_DIR "/translations/tovrinel_" + language + ".ts");
        for (const auto& [key, message] : wanted) {
            const auto it = shipped.find(key);
            // Fatal because the iterator is dereferenced next. It ends the whole test, so the
            // languages after this one are not looked at in that run.
            ASSERT_NE(it, shipped.end()) << key.first.toStdString() << " \"" << key.second.toStdString() << "\" is missing";
            // Any type at all fails, be it unfinished, vanished or obsolete.
            EXPECT_EQ(it->second.type, "") << key.second.toStdString();
            EXPECT_FALSE(it->second.translation.trimmed().isEmpty()) << key.second.toStdString();
        }
        for (const auto& [key, message] : shipped)
            EXPECT_TRUE(wanted.contains(key)) << "\"" << key.second.toStdString() << "\" is no longer asked for";
        // The same folder IslandInLanguage loads its catalogue from.
        EXPECT_TRUE(QFile::exists(QtTextCatalogue::standardFolder() + "/tovrinel_" + language + ".qm")) << "not compiled";
    }
}

// The desktop entry and the AppStream metadata name and describe the program in each language.
TEST(Translations, TheDesktopEntryAndTheMetadataInEveryShippedLanguage)
{
    // A file that cannot be opened reads as empty text, so the checks for each language fail too.
    auto read = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll());
    };
    const QString entry = read(TOVRINEL_SOURCE_DIR "/data/tovrinel.desktop.in");
    const QString metadata = read(TOVRINEL_SOURCE_DIR "/data/tovrinel.metainfo.xml.in");
    for (const QString& language : shippedLanguages()) {
        // The leading line break ties the key to the start of a line, so "Comment[de]=" cannot
        // match the end of a longer key. Only the key's presence is checked, not its value.
        for (const QString& key : { QStringLiteral("GenericName"), QStringLiteral("Comment") })
            EXPECT_TRUE(entry.contains("\n" + key + "[" + language + "]=")) << key.toStdString() << " in " << language.toStdString();
        EXPECT_TRUE(metadata.contains("<summary xml:lang=\"" + language + "\">")) << language.toStdString();
    }
}

TEST(Translations, EachLanguagesTextsFitTheirBoxesAtEveryScale)
{
    // Reaches from x 12 to 368 and from y 26 to 142, in points.
    const QRectF content(12, 26, 356, 116); // inside the expanded body's paddings
    for (const QString& language : shippedLanguages()) {
        IslandInLanguage shown(language);
        // Stops here if the catalogue settled on another language, whose texts would otherwise be
        // measured under this one's name.
        ASSERT_EQ(shown.texts.language(), language.toStdString());
        OpenIsland& island = shown.island;
        for (IslandTab tab : allIslandTabs) {
            SCOPED_TRACE(language.toStdString() + " " + std::string(rawValue(tab)));
            // The tab is chosen before the tree is taken, so that the tree measured below belongs
            // to it.
            island.show(tab);
            const auto tree = island.tree();
            ui::RenderCaches caches;
            int texts = 0;
            // Only the calendar's note may take a second line.
            const QString note = QString::fromStdString(shown.texts.translate("NotchView", "Connect Calendar later for events"));
            forEachText(tree->root(), [&](const ui::LayoutNode& node, const ui::Text& text) {
                ++texts;
                const std::string name = text.text().toStdString();
                EXPECT_TRUE(content.contains(node.frame)) << "\"" << name << "\" at " << node.frame.x() << "," << node.frame.y() << " " << node.frame.width() << "×" << node.frame.height();
                // Lays the text out again at the width it was given. A truncated text would come
                // back with an ellipsis and differ, but one merely shrunk or wrapped passes here.
                EXPECT_EQ(caches.text(text.text(), node.environment, node.frame.width()).shownText(), text.text()) << "\"" << name << "\" is cut";
                // With no width offered, this is the text's natural length on one line. Requiring
                // the frame to be that wide catches the shrinking and wrapping that the check
                // above lets through. The 0.01 absorbs rounding: for a length of 80, a frame of
                // 79.995 passes and one of 79.9 fails.
                const double oneLine = caches.text(text.text(), node.environment, std::nullopt).size().width();
                if (text.text() != note) {
                    EXPECT_GE(node.frame.width() + 0.01, oneLine) << "\"" << name << "\" needs " << oneLine << " and has " << node.frame.width();
                }
            });
            // Also shows that the visitor ran: with no texts found, none of its checks would have
            // been made.
            EXPECT_GE(texts, 5) << "four tab titles and the tab's own";
            if (tab == IslandTab::system) {
                // The cards show the figures without the translated labels the texts begin with.
                EXPECT_EQ(test::textNodes(*tree, "0%").size(), 1u) << island.model.cpuText();
                EXPECT_EQ(test::textNodes(*tree, QString::fromUtf8("\u2014")).size(), 1u) << island.model.batteryText();
            }
            // The four pills, their titles with a padding of 10 each side, end inside the row.
            const auto titles = test::textNodes(*tree, QString::fromStdString(shown.texts.translate("NotchView", "Apps")));
            // Fatal because front() is called on the list next.
            ASSERT_FALSE(titles.empty());
            // The row ends at 12 + 356 = 368, so with its padding of 10 the title itself may reach
            // 358 at most.
            EXPECT_LE(titles.front()->frame.right() + 10, content.right() + 0.01) << "the tab bar is wider than its row";
            const QRegion allowed = test::brightParts(tree->root());
            for (double dpr : { 1.0, 2.0 }) {
                const QImage picture = tree->render(dpr);
                // The two-argument arg fills %1 and %2 together and the second call fills %3, so
                // names end in "-x1" or "-x2".
                test::saveRender(picture, QString("%1-%2-x%3").arg(language, QString::fromLatin1(rawValue(tab).data())).arg(dpr));
                const auto [outside, overGlyph] = test::brightPixelsOutside(picture, dpr, allowed);
                EXPECT_EQ(overGlyph, 0) << "x" << dpr;
                EXPECT_EQ(outside, 0) << "x" << dpr << ": bright pixels outside every text, symbol and picture";
            }
        }
    }
}

TEST(Translations, ChineseJapaneseAndKoreanHaveEveryGlyph)
{
    for (const QString& language : { QStringLiteral("ja"), QStringLiteral("zh_CN"), QStringLiteral("ko") }) {
        IslandInLanguage shown(language);
        OpenIsland& island = shown.island;
        for (IslandTab tab : allIslandTabs) {
            SCOPED_TRACE(language.toStdString() + " " + std::string(rawValue(tab)));
            island.show(tab);
            const auto tree = island.tree();
            forEachText(tree->root(), [&](const ui::LayoutNode& node, const ui::Text& text) {
                // Shaped as drawn at ×2: a glyph the fonts lack is glyph 0.
                QFont font = node.environment.font.qfont();
                // Changes only this copy of the font; the environment in the tree keeps its size.
                font.setPointSizeF(font.pointSizeF() * 2);
                QTextLayout layout(text.text(), font);
                layout.beginLayout();
                // No width is set on the line, so it takes the whole text and the glyph runs cover
                // all of it.
                layout.createLine();
                layout.endLayout();
                int glyphs = 0, missing = 0;
                // A text drawn from several fonts comes as several runs, so the counts are summed
                // over all of them.
                for (const QGlyphRun& run : layout.glyphRuns()) {
                    for (quint32 glyph : run.glyphIndexes()) {
                        ++glyphs;
                        missing += glyph == 0;
                    }
                }
                // Without any glyphs the count of missing ones would be 0 as well, and the next
                // check would pass on nothing.
                EXPECT_GT(glyphs, 0) << text.text().toStdString();
                EXPECT_EQ(missing, 0) << "\"" << text.text().toStdString() << "\" lacks glyphs";
            });
        }
    }
}
