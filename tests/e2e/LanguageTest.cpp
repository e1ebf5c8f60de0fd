// The island started by a user whose language is German: its tab titles and the music tab's
// placeholder are on the screen in German, drawn as the views draw them with the German
// translations, not as they draw them in English.
#include "core/model/IslandModel.h"
#include "platform/qt/QtTextCatalogue.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/IslandProcess.h"
#include "tests/platform/ScopedVariable.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakePlatform.h"
#include "ui/host/ViewTree.h"
#include "views/NotchView.h"

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace tovrinel;
using namespace tovrinel::test;
namespace D = tovrinel::test::Desktop;

namespace {

constexpr int panelLeft = 530; // the panel spans x 530 to 910 on the harness's screen
const QRect contentArea(12, 26, 356, 116); // inside the expanded body's paddings

// The open music tab with nothing playing, drawn offscreen over black at ×1 in a language.
QImage expectedIsland(const std::vector<std::string>& languages)
{
    const QtTextCatalogue texts(languages, QtTextCatalogue::standardFolder());
    FakePlatform platform;
    IslandModel model({ platform.display, platform.scheduler, platform.registry, platform.scripts, platform.images, platform.host, platform.power, platform.clock, texts });
    model.setExpanded(true);
    for (int i = 0; i < 120; ++i)
        model.tick(1.0 / 120);
    NotchView view(model, platform.registry, [] {});
    const QImage drawn = ui::ViewTree(view.body(), QSizeF(NotchView::canvasWidth, NotchView::canvasHeight)).render(1);
    QImage overBlack(drawn.size(), QImage::Format_RGB32);
    overBlack.fill(Qt::black);
    QPainter(&overBlack).drawImage(0, 0, drawn);
    return overBlack;
}

// The panel's part of a screenshot.
QImage panel(const QImage& shot) { return shot.copy(panelLeft, 0, int(NotchView::canvasWidth), int(NotchView::canvasHeight)); }

// The mean difference of grey levels between two pictures of the panel, over the content area.
double difference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = contentArea.top(); y <= contentArea.bottom(); ++y)
        for (int x = contentArea.left(); x <= contentArea.right(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (contentArea.width() * contentArea.height());
}

} // namespace

TEST(Language, TheIslandOfAGermanUserShowsItsTextsInGerman)
{
    // The views draw text with a Qt application, here one that shows nothing (given as an
    // option: the island this test starts inherits the environment); it outlives every
    // font and picture of the test.
    int argc = 3;
    char name[] = "e2e_tests", option[] = "-platform", platform[] = "offscreen";
    char* argv[] = { name, option, platform, nullptr };
    const QGuiApplication app(argc, argv);

    const QImage german = expectedIsland({ "de" });
    const QImage english = expectedIsland({});
    ASSERT_GT(difference(german, english), 1) << "the German drawing differs from the English one";

    ScopedVariable language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "de_DE.UTF-8");
    IslandProcess island;
    ASSERT_TRUE(island.nextLine());
    island.window();
    D::movePointer(720, 12);
    ASSERT_TRUE(eventually([] { return D::isBlack(D::screenshot(), 540, 140); })) << "the island did not open";

    // Once open and at rest (while the content still fades in it is darker than either
    // drawing), the screen shows the German drawing, as the views draw it, and not the English.
    QImage shot;
    ASSERT_TRUE(eventually([&] {
        shot = panel(D::screenshot());
        return difference(shot, german) < 0.1;
    })) << "German " << difference(shot, german) << ", English " << difference(shot, english);
    EXPECT_GT(difference(shot, english), 1);
    shot.save(QString::fromStdString(::testing::TempDir() + "tovrinel-e2e-german.png"));
}
