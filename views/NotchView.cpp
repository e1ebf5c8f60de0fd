#include "views/NotchView.h"

#include "ui/paint/Shape.h"

#include <QCoreApplication>

namespace tovrinel {

using ui::Alignment;
using ui::CornerStyle;
using ui::Shape;
using ui::View;

namespace {

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)); }
QColor grey(double whiteLevel) { return QColor::fromRgbF(static_cast<float>(whiteLevel), static_cast<float>(whiteLevel), static_cast<float>(whiteLevel)); }

// The factor that undoes an island scale in the glyph; a scale too small (or not a number)
// is left alone and the glyph shrinks with the island.
double compensation(double scale) { return scale > NotchView::smallestCompensatedScale ? 1 / scale : 1; }

View islandShape()
{
    const Shape island = Shape::roundedRectangle(ui::CornerRadii { 0, 0, 22, 22 }, CornerStyle::continuous);
    return island.fill(Qt::black).overlay(island.stroke(white(0.18), 0.8)).shadow(black(0.35), 10, 0, 4);
}

} // namespace

NotchView::NotchView(IslandModel& model, std::function<void()> terminate)
    : model_(model)
    , terminate_(std::move(terminate))
    , islandShape_(islandShape())
{
}

View NotchView::body() const
{
    return body({ model_.expanded(), model_.widthScale(), model_.heightScale(), model_.contentOpacity() });
}

View NotchView::body(const Values& values) const
{
    // The island drawing never takes the pointer; the layers in front of it do.
    return ui::layeredStack(Alignment::top,
        {
            visualNotch(values.widthScale, values.heightScale, values.contentOpacity).allowsHitTesting(false),
            collapsedHoverRegion(values),
            expandedLayer(values),
        })
        .frame(canvasWidth, canvasHeight, Alignment::top)
        .contextMenu({ { QCoreApplication::translate("NotchView", "Quit Tovrinel"), terminate_ } });
}

std::function<void(bool)> NotchView::islandHoverHandler() const
{
    return [model = &model_](bool inside) { model->setExpanded(inside); };
}

View NotchView::collapsedHoverRegion(const Values& values) const
{
    // Narrower than the idle island, so a pointer over its ends does not open it.
    if (values.expanded)
        return {};
    return ui::color(Qt::transparent)
        .frame(hoverWidth, hoverHeight)
        .contentShape(Shape::rectangle())
        .onHover(islandHoverHandler())
        .frame(canvasWidth, canvasHeight, Alignment::top);
}

View NotchView::expandedLayer(const Values& values) const
{
    // Drawn while open and while still fading out, but it takes the pointer only while open:
    // while fading, the hover region behind it gets the pointer.
    if (!values.expanded && !(values.contentOpacity > fadingThreshold))
        return {};
    return expandedBody().opacity(values.contentOpacity).allowsHitTesting(values.expanded).onHover(islandHoverHandler());
}

View NotchView::expandedBody() const
{
    // The tab bar and the tabs come here; until then the area is there to take the pointer.
    return ui::color(Qt::transparent).frame(canvasWidth, canvasHeight, Alignment::top).contentShape(Shape::rectangle());
}

View NotchView::visualNotch(double widthScale, double heightScale, double contentOpacity) const
{
    // Drawn at the full expanded size and scaled as a picture, so nothing is laid out again
    // while the island moves. The glyph's own scale undoes the island's to keep its size.
    const Shape capsule = Shape::capsule(CornerStyle::continuous);
    const View glyph = capsule.fill(grey(0.18))
                           .frame(6, 13)
                           .overlay(capsule.stroke(white(0.25), 0.6))
                           .padding(ui::EdgeInsets { .top = 10 })
                           .opacity(1 - 0.9 * contentOpacity)
                           .scaleEffect(compensation(widthScale), compensation(heightScale), ui::UnitPoint::center);

    return ui::layeredStack(Alignment::top, { islandShape_, glyph })
        .frame(canvasWidth, canvasHeight)
        .scaleEffect(widthScale, heightScale, ui::UnitPoint::top)
        .frame(canvasWidth, canvasHeight, Alignment::top);
}

} // namespace tovrinel
