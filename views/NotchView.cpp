#include "views/NotchView.h"

#include "core/model/DisplayTexts.h"
#include "ui/paint/Shape.h"
#include "views/CoreImage.h"

#include <QAccessibleActionInterface>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace tovrinel {

using ui::Alignment;
using ui::CornerStyle;
using ui::EdgeInsets;
using ui::Font;
using ui::HorizontalAlignment;
using ui::Shape;
using ui::VerticalAlignment;
using ui::View;

namespace {

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)); }
QColor grey(double whiteLevel) { return QColor::fromRgbF(static_cast<float>(whiteLevel), static_cast<float>(whiteLevel), static_cast<float>(whiteLevel)); }

// The factor that undoes an island scale in the glyph; a scale too small (or not a number)
// is left alone and the glyph shrinks with the island.
double compensation(double scale) { return scale > NotchView::smallestCompensatedScale ? 1 / scale : 1; }

constexpr double unbounded = std::numeric_limits<double>::infinity();
constexpr auto semibold = QFont::DemiBold;

Shape rounded(double radius) { return Shape::roundedRectangle(radius, CornerStyle::continuous); }

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A text a screen reader reads as a label.
View readable(View view, const QString& name) { return view.accessibility({ .role = QAccessible::StaticText, .name = name }); }

// What the tab bar shows for each tab.
struct TabLabel {
    const char* symbol;
    const char* title;
};

// The titles are short words: the four pills and their gaps share one row of 356 points.
TabLabel tabLabel(IslandTab tab)
{
    switch (tab) {
    case IslandTab::music:
        //: Tab title: what the media player plays, with its transport buttons.
        return { "music.note", QT_TRANSLATE_NOOP("NotchView", "Music") };
    case IslandTab::system:
        //: Tab title: processor, memory and battery.
        return { "cpu", QT_TRANSLATE_NOOP("NotchView", "System") };
    case IslandTab::calendar:
        //: Tab title: today's date and the time.
        return { "calendar", QT_TRANSLATE_NOOP("NotchView", "Calendar") };
    case IslandTab::apps:
        //: Tab title: the running applications.
        return { "square.grid.2x2", QT_TRANSLATE_NOOP("NotchView", "Apps") };
    }
    return { "", "" };
}

View islandShape()
{
    const Shape island = Shape::roundedRectangle(ui::CornerRadii { 0, 0, 22, 22 }, CornerStyle::continuous);
    return island.fill(Qt::black).overlay(island.stroke(white(0.18), 0.8)).shadow(black(0.35), 10, 0, 4).retainedAcrossScales();
}

std::function<double()> constant(double value)
{
    return [value] { return value; };
}

} // namespace

NotchView::NotchView(IslandModel& model, ApplicationRegistry& registry, std::function<void()> terminate)
    : model_(model)
    , registry_(registry)
    , terminate_(std::move(terminate))
    , islandShape_(islandShape())
    , showsProgressRow_(std::getenv("TOVRINEL_BENCH_NO_PROGRESS_ROW") == nullptr)
{
}

View NotchView::body() const
{
    const IslandModel* model = &model_;
    return body(model_.expanded(),
        {
            [model] { return model->widthScale(); },
            [model] { return model->heightScale(); },
            [model] { return model->contentOpacity(); },
        });
}

View NotchView::body(const Values& values) const
{
    return body(values.expanded, { constant(values.widthScale), constant(values.heightScale), constant(values.contentOpacity) });
}

View NotchView::body(bool expanded, const Motion& motion) const
{
    // The island drawing never takes the pointer; the layers in front of it do.
    return ui::layeredStack(Alignment::top,
        {
            visualNotch(motion).allowsHitTesting(false),
            collapsedHoverRegion(expanded),
            expandedLayer(expanded, motion),
        })
        .frame(canvasWidth, canvasHeight, Alignment::top)
        //: The one item of the island's context menu; it ends the program.
        .contextMenu({ { translate("NotchView", "Quit Tovrinel"), terminate_ } });
}

ui::AccessibleElement NotchView::islandElement(bool expanded) const
{
    IslandModel* model = &model_;
    const MediaSnapshot& media = model_.media();
    //: What a screen reader says the island shows: the track's title and artist.
    const QString shows = media.hasSession ? translate("NotchView", "%1 by %2").arg(qt(media.title), qt(media.artist))
                                           : translate("NotchView", "No media playing");
    //: A screen reader's action on the open island: closes it, as the pointer leaving it does.
    const QString closeTitle = translate("NotchView", "Close");
    //: A screen reader's action on the island: opens it, as the pointer over it does.
    const QString openTitle = translate("NotchView", "Open");
    return {
        .role = expanded ? QAccessible::Grouping : QAccessible::PushButton,
        .name = QStringLiteral("Tovrinel"),
        .description = shows,
        .actions = { {
            QAccessibleActionInterface::pressAction(),
            expanded ? closeTitle : openTitle,
            [model, expanded] { model->setExpanded(!expanded); },
        } },
        //: A screen reader's action on the island: opens its context menu.
        .menuTitle = translate("NotchView", "Show menu"),
    };
}

ui::AccessibleAction NotchView::press(std::function<void()> action) const
{
    //: A screen reader's action on a button: what a click on it does.
    return { QAccessibleActionInterface::pressAction(), translate("NotchView", "Press"), std::move(action) };
}

std::function<void(bool)> NotchView::islandHoverHandler() const
{
    return [model = &model_](bool inside) { model->setExpanded(inside); };
}

QString NotchView::translate(const char* context, const char* english) const
{
    return qt(model_.texts().translate(context, english));
}

View NotchView::collapsedHoverRegion(bool expanded) const
{
    // Narrower than the idle island, so a pointer over its ends does not open it.
    if (expanded)
        return {};
    return ui::color(Qt::transparent)
        .frame(hoverWidth, hoverHeight)
        .contentShape(Shape::rectangle())
        .onHover(islandHoverHandler())
        .accessibility(islandElement(false))
        .frame(canvasWidth, canvasHeight, Alignment::top);
}

View NotchView::expandedLayer(bool expanded, const Motion& motion) const
{
    // Drawn while open and while still fading out, but it takes the pointer only while open:
    // while fading, the hover region behind it gets the pointer. Its content stays the same
    // while it fades, so it fades as one kept picture.
    if (!expanded && !(motion.contentOpacity() > fadingThreshold))
        return {};
    auto opacity = expanded ? motion.contentOpacity : [fade = motion.contentOpacity] {
        const double value = fade();
        return value > fadingThreshold ? value : 0;
    };
    return expandedBody()
        .retained()
        .opacity(std::move(opacity))
        .accessibility(islandElement(true))
        .allowsHitTesting(expanded)
        .onHover(islandHoverHandler());
}

View NotchView::expandedBody() const
{
    // The top padding keeps the content clear of the glyph, which stays faintly visible.
    const View tabArea = tabContent().frame(ui::FrameBounds { .maxWidth = unbounded, .maxHeight = unbounded }, Alignment::topLeading);
    return ui::vstack(HorizontalAlignment::center, 8, { tabBar(), tabArea })
        .padding(EdgeInsets { .top = 26, .leading = 12, .bottom = 10, .trailing = 12 })
        .frame(canvasWidth, canvasHeight, Alignment::top)
        .contentShape(Shape::rectangle());
}

View NotchView::tabBar() const
{
    std::vector<View> buttons;
    for (IslandTab tab : allIslandTabs)
        buttons.push_back(tabButton(tab));
    buttons.push_back(ui::spacer(0));
    return ui::hstack(VerticalAlignment::center, 4, std::move(buttons)).accessibility({ .role = QAccessible::PageTabList });
}

View NotchView::tabButton(IslandTab tab) const
{
    const TabLabel label = tabLabel(tab);
    const bool selected = model_.selectedTab() == tab;
    const Shape pill = Shape::capsule(CornerStyle::continuous);
    const View content = ui::hstack(VerticalAlignment::center, 4,
        {
            ui::symbolImage(QString::fromLatin1(label.symbol)).font(Font::system(10, semibold)),
            ui::text(translate("NotchView", label.title)).font(Font::system(11, semibold)),
        })
                             .foregroundStyle(selected ? Qt::white : white(0.45))
                             .padding(EdgeInsets { .top = 6, .leading = 10, .bottom = 6, .trailing = 10 })
                             .background(pill.fill(white(selected ? 0.16 : 0.06)))
                             .contentShape(pill);
    const auto select = [model = &model_, tab] {
        model->setSelectedTab(tab);
        model->refreshUseful();
    };
    return ui::button(content, select)
        .accessibility({
            .role = QAccessible::PageTab,
            .name = translate("NotchView", label.title),
            .selectable = true,
            .selected = selected,
            //: A screen reader's action on a tab: shows that tab.
            .actions = { { QAccessibleActionInterface::pressAction(), translate("NotchView", "Select"), select } },
        });
}

View NotchView::tabContent() const
{
    switch (model_.selectedTab()) {
    case IslandTab::music:
        return musicTab();
    case IslandTab::system:
        return systemTab();
    case IslandTab::calendar:
        return calendarTab();
    case IslandTab::apps:
        return appsTab();
    }
    return {};
}

View NotchView::musicTab() const
{
    const MediaSnapshot& media = model_.media();
    //: The music tab's first line when no player has a track.
    const QString title = media.hasSession ? qt(media.title) : translate("NotchView", "No media playing");
    //: The music tab's second line when no player has a track: a hint to start playing
    //: something in the desktop's music player (it is not a button and does nothing when
    //: clicked). "Apple Music" is the name of that player and stays as it is.
    const QString artist = media.hasSession ? qt(media.artist) : translate("NotchView", "Play Apple Music");
    const View column = ui::vstack(HorizontalAlignment::leading, 2,
        {
            readable(ui::text(title).font(Font::system(13, semibold)).foregroundStyle(grey(0.96)).lineLimit(1), title),
            readable(ui::text(artist).font(Font::system(11)).foregroundStyle(grey(0.55)).lineLimit(1), artist),
        });
    IslandModel* model = &model_;
    //: A screen reader's name of the music tab's middle button while the track plays.
    const QString pause = translate("NotchView", "Pause");
    //: A screen reader's name of the music tab's middle button while nothing plays.
    const QString play = translate("NotchView", "Play");
    const View controls = ui::hstack(VerticalAlignment::center, 6,
        {
            //: A screen reader's name of the music tab's first button.
            controlButton(QStringLiteral("backward.fill"), translate("NotchView", "Previous track"), [model] { model->previous(); }),
            controlButton(media.isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), media.isPlaying ? pause : play,
                [model] { model->togglePlayPause(); }),
            //: A screen reader's name of the music tab's last button.
            controlButton(QStringLiteral("forward.fill"), translate("NotchView", "Next track"), [model] { model->next(); }),
        });
    // A click on the artwork brings the player forward.
    const View row = ui::hstack(VerticalAlignment::center, 12, { ui::button(artworkTile(), [model] { model->raisePlayer(); }), column, ui::spacer(4), controls });
    // The wheel anywhere over the tab sets the volume.
    const auto volume = [model](double delta) { model->turnVolume(delta); };
    // The row is the column's first child whether the progress row follows or not: its
    // elements keep their places in the tree when a track's length becomes known (a player
    // may tell the title first), so a new title is announced as the title's name changing.
    std::vector<View> rows { row };
    if (media.progress && showsProgressRow_)
        rows.push_back(progressRow(*media.progress));
    const View tab = ui::vstack(HorizontalAlignment::leading, progressGap, std::move(rows));
    return tab.frame(ui::FrameBounds { .maxWidth = unbounded, .maxHeight = unbounded }, Alignment::topLeading).contentShape(Shape::rectangle()).onScroll(volume);
}

View NotchView::progressRow(const MediaProgress& progress) const
{
    // For a moment after the wheel turned, the bar shows the volume.
    const auto volume = model_.shownVolume();
    const double fraction = volume ? *volume / 100 : progress.length > 0 ? std::clamp(progress.elapsed / progress.length, 0.0, 1.0) : 0;
    const Shape capsule = Shape::capsule(CornerStyle::continuous);
    View bar = ui::layeredStack(Alignment::leading,
        {
            capsule.fill(white(0.15)).frame(progressBarWidth, 3),
            capsule.fill(white(0.7)).frame(progressBarWidth * fraction, 3),
        })
                   .frame(progressBarWidth, progressRowHeight, Alignment::leading);
    // The whole height of the row takes the click, so a thin bar is not hard to hit.
    if (progress.canSeek && !volume)
        bar = bar.contentShape(Shape::rectangle()).onTapAt([model = &model_](QPointF at) { model->seek(at.x() / progressBarWidth); });
    const auto time = [](double seconds, Alignment alignment) {
        return ui::text(qt(DisplayTexts::trackTime(seconds))).frame(progressTimeWidth, progressRowHeight, alignment);
    };
    // A click on the name moves to the next player, when several run.
    const View name = ui::button(playerLabel().frame(playerNameWidth, progressRowHeight, Alignment::leading).contentShape(Shape::rectangle()),
        [model = &model_] { model->nextPlayer(); });
    return ui::hstack(VerticalAlignment::center, progressSpacing, { name, time(progress.elapsed, Alignment::trailing), bar, time(progress.length, Alignment::trailing) })
        .font(Font::system(10))
        .foregroundStyle(grey(0.55))
        .lineLimit(1);
}

View NotchView::playerLabel() const
{
    const MediaSnapshot& media = model_.media();
    const View name = ui::text(qt(media.playerName));
    const QImage icon = toQImage(media.playerIcon);
    if (icon.isNull())
        return name;
    // The name gets what the icon leaves of the slot.
    return ui::hstack(VerticalAlignment::center, playerIconSpacing,
        { ui::image(icon, imageKey(media.playerIcon), ui::ContentMode::stretch).frame(playerIconSize, playerIconSize),
            name.frame(ui::FrameBounds { .maxWidth = playerNameWidth - playerIconSize - playerIconSpacing }, Alignment::leading) });
}

View NotchView::artworkTile() const
{
    const ImagePtr& artwork = model_.media().artwork;
    const QImage picture = toQImage(artwork);
    // A cover that is not square fills the tile and is cut to it, so it never reaches the
    // title or the pills nor takes their clicks.
    const View content = picture.isNull()
        ? ui::symbolImage(QStringLiteral("music.note")).foregroundStyle(white(0.35))
        : ui::image(picture, imageKey(artwork), ui::ContentMode::fill).frame(52, 52).clipShape(rounded(10));
    //: A screen reader's name of the music tab's picture: the track's cover.
    return rounded(10).fill(grey(0.12)).frame(52, 52).overlay(content).accessibility({ .role = QAccessible::Graphic, .name = translate("NotchView", "Artwork") });
}

View NotchView::controlButton(const QString& symbol, const QString& name, std::function<void()> action) const
{
    const View label = ui::symbolImage(symbol)
                           .font(Font::system(12, semibold))
                           .foregroundStyle(grey(0.96))
                           .frame(28, 28)
                           .background(ui::color(white(0.08)))
                           .clipShape(rounded(8))
                           // The whole square takes the click, its rounded corners too.
                           .contentShape(Shape::rectangle());
    return ui::button(label, action).accessibility({ .role = QAccessible::PushButton, .name = name, .actions = { press(action) } });
}

std::string NotchView::metricValue(const std::string& text, const std::string& label)
{
    const std::string prefix = label + "  ";
    std::string value;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(prefix, from)) != std::string::npos; from = at + prefix.size())
        value.append(text, from, at - from);
    value.append(text, from);
    return value;
}

View NotchView::systemTab() const
{
    // The cards' titles are the labels the model's texts begin with.
    const TextCatalogue& texts = model_.texts();
    const std::string cpu = DisplayTexts::cpuLabel(texts);
    const std::string ram = DisplayTexts::ramLabel(texts);
    const std::string battery = DisplayTexts::batteryLabel(texts);
    return ui::hstack(VerticalAlignment::center, 10,
        {
            metricCard(qt(cpu), qt(metricValue(model_.cpuText(), cpu)), QStringLiteral("cpu")),
            metricCard(qt(ram), qt(metricValue(model_.ramText(), ram)), QStringLiteral("memorychip")),
            metricCard(qt(battery), qt(metricValue(model_.batteryText(), battery)), QStringLiteral("battery.100")),
        });
}

View NotchView::metricCard(const QString& title, const QString& value, const QString& symbol) const
{
    const View header = ui::hstack(VerticalAlignment::center, 4,
        {
            ui::symbolImage(symbol).font(Font::system(10, semibold)),
            ui::text(title).font(Font::system(10, semibold)),
        })
                            .foregroundStyle(white(0.45));
    const View figure = ui::text(value).font(Font::system(16, semibold)).foregroundStyle(Qt::white).lineLimit(1).minimumScaleFactor(0.7);
    return ui::vstack(HorizontalAlignment::leading, 6, { header, figure })
        .padding(10)
        .frame(ui::FrameBounds { .maxWidth = unbounded }, Alignment::leading)
        .background(rounded(12).fill(white(0.08)))
        .accessibility({ .role = QAccessible::StaticText, .name = title + QLatin1Char(' ') + value });
}

View NotchView::calendarTab() const
{
    //: The calendar tab's note under the date and time: no calendar is connected yet;
    //: one may be in a later version. It wraps onto a second line when it must.
    const QString note = translate("NotchView", "Connect Calendar later for events");
    const View tile = ui::layeredStack(Alignment::center,
        {
            rounded(10).fill(grey(0.12)).frame(52, 52),
            ui::symbolImage(QStringLiteral("calendar")).font(Font::system(20, semibold)).foregroundStyle(white(0.85)),
        });
    const View column = ui::vstack(HorizontalAlignment::leading, 2,
        {
            readable(ui::text(qt(model_.calendarTitle())).font(Font::system(13, semibold)).foregroundStyle(grey(0.96)).lineLimit(1), qt(model_.calendarTitle())),
            readable(ui::text(qt(model_.calendarSubtitle())).font(Font::system(11)).foregroundStyle(grey(0.55)).lineLimit(1), qt(model_.calendarSubtitle())),
            readable(ui::text(note).font(Font::system(10)).foregroundStyle(white(0.35)), note),
        });
    return ui::hstack(VerticalAlignment::center, 12, { tile, column, ui::spacer(0) });
}

View NotchView::appsTab() const
{
    std::vector<View> items;
    for (const AppInfo& app : model_.apps())
        items.push_back(appItem(app));
    if (items.empty())
        //: The apps tab when no application runs.
        items.push_back(readable(ui::text(translate("NotchView", "No apps")).font(Font::system(11)).foregroundStyle(white(0.45)), translate("NotchView", "No apps")));
    items.push_back(ui::spacer(0));
    return ui::hstack(VerticalAlignment::center, 8, std::move(items));
}

View NotchView::appItem(const AppInfo& app) const
{
    const QImage icon = toQImage(app.icon);
    const View picture = icon.isNull() ? rounded(8).fill(grey(0.15)).frame(36, 36)
                                       : ui::image(icon, imageKey(app.icon), ui::ContentMode::stretch).frame(36, 36).clipShape(rounded(8));
    const View caption = ui::text(qt(app.name)).font(Font::system(9)).foregroundStyle(white(0.7)).lineLimit(1).frame(52, std::nullopt);
    // The item holds the process id it was built from; the model is left as it is.
    const auto activate = [registry = &registry_, id = app.id] {
        if (const RunningApplicationPtr application = registry->runningApplication(id))
            application->activate(0);
    };
    return ui::button(ui::vstack(HorizontalAlignment::center, 4, { picture, caption }), activate)
        .accessibility({ .role = QAccessible::PushButton, .name = qt(app.name), .actions = { press(activate) } });
}

View NotchView::visualNotch(double widthScale, double heightScale, double contentOpacity) const
{
    return visualNotch(Motion { constant(widthScale), constant(heightScale), constant(contentOpacity) });
}

View NotchView::visualNotch(const Motion& motion) const
{
    // Drawn at the full expanded size and scaled as a picture, so nothing is laid out again
    // while the island moves. The glyph's own scale undoes the island's to keep its size.
    const Shape capsule = Shape::capsule(CornerStyle::continuous);
    const View glyph = capsule.fill(grey(0.18))
                           .frame(6, 13)
                           .overlay(capsule.stroke(white(0.25), 0.6))
                           .padding(ui::EdgeInsets { .top = 10 })
                           .retained()
                           .opacity([fade = motion.contentOpacity] { return 1 - 0.9 * fade(); })
                           .scaleEffect([w = motion.widthScale, h = motion.heightScale] { return QSizeF(compensation(w()), compensation(h())); }, ui::UnitPoint::center);

    return ui::layeredStack(Alignment::top, { islandShape_, glyph })
        .frame(canvasWidth, canvasHeight)
        .scaleEffect([w = motion.widthScale, h = motion.heightScale] { return QSizeF(w(), h()); }, ui::UnitPoint::top)
        .frame(canvasWidth, canvasHeight, Alignment::top);
}

} // namespace tovrinel
