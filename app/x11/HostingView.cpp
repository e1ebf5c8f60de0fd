/*
 * Passes a widget's paint, resize and pointer events to a view host, in widget coordinates. A
 * leave may be held back, so the host keeps the last position it was told until settleLeave()
 * resolves it; a newer enter, move or followPointer() drops the held leave instead.
 */
#include "app/x11/HostingView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <utility>

namespace tovrinel {

HostingView::HostingView(ui::ViewHost& host, QWidget* parent)
    : QWidget(parent)
    , host_(host)
{
    setMouseTracking(true); // hover needs moves without a button held
    setAutoFillBackground(false);
}

void HostingView::followPointer()
{
    leaveHeld_ = false;
    pointerAt(QPointF(mapFromGlobal(QCursor::pos())));
}

void HostingView::pointerAt(std::optional<QPointF> at)
{
    // toPoint() rounds first: in a widget 100 wide, x = 99.4 is inside, while 99.6 becomes 100 and
    // is reported as no pointer.
    host_.pointerMoved(at && rect().contains(at->toPoint()) ? at : std::nullopt);
}

void HostingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    host_.paint(painter);
}

void HostingView::resizeEvent(QResizeEvent*) { host_.setCanvas(QSizeF(size())); }

void HostingView::enterEvent(QEnterEvent* event)
{
    leaveHeld_ = false;
    host_.pointerMoved(event->position());
}

void HostingView::leaveEvent(QEvent*)
{
    leaveHeld_ = leaveHold_ && leaveHold_();
    if (!leaveHeld_)
        host_.pointerMoved(std::nullopt);
}

void HostingView::mouseMoveEvent(QMouseEvent* event)
{
    leaveHeld_ = false;
    host_.pointerMoved(event->position());
}

void HostingView::settleLeave(std::optional<QPointF> pointer)
{
    // The flag is cleared before the host is told, so a held leave settles once; with none held,
    // the position is ignored.
    if (std::exchange(leaveHeld_, false))
        pointerAt(pointer);
}

void HostingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        host_.primaryPressed(event->position());
}

void HostingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        host_.primaryReleased(event->position());
}

void HostingView::wheelEvent(QWheelEvent* event)
{
    // A purely horizontal scroll has a zero y and is dropped.
    if (const int delta = event->angleDelta().y(); delta != 0)
        host_.scrolled(event->position(), delta);
}

void HostingView::contextMenuEvent(QContextMenuEvent* event)
{
    // Ignored, the event goes on to the parent widget.
    if (!secondaryClick_) {
        event->ignore();
        return;
    }
    secondaryClick_(QPointF(event->pos()));
    event->accept();
}

} // namespace tovrinel
