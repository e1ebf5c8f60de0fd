/*
 * Shows a ViewHost in a QWidget: input, size and paint events go to the host, and its requests for
 * repaints and rebuilds come back as calls queued on the event loop. Hover is one pointer
 * position, or none, that the host is told. A leave can be held back by leaveHold_, and then
 * leaveHeld_ stays set until settleLeave() settles it or a newer pointer position makes it void.
 */
#include "ui/host/HostingView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace tovrinel::ui {

HostingView::HostingView(RootBuilder build, QWidget* parent)
    : QWidget(parent)
    , host_(std::move(build), QSizeF(size()),
          {
              // The damage is known once the model holds its new values, on a later turn.
              .needsDisplay =
                  [this] {
                      // Further requests before the queued call runs are covered by that call,
                      // which reads the damage when it runs.
                      if (!std::exchange(updateQueued_, true))
                          QMetaObject::invokeMethod(
                              this,
                              [this] {
                                  // Cleared first, so that a request arriving from here on queues
                                  // a new update.
                                  updateQueued_ = false;
                                  update(host_.damage());
                              },
                              Qt::QueuedConnection);
                  },
              .needsRebuild = [this] { QMetaObject::invokeMethod(this, [this] { host_.rebuildIfNeeded(); }, Qt::QueuedConnection); },
              .pointerSensitiveRegionChanged = [this](const QRegion& region) { emit pointerSensitiveRegionChanged(region); },
          })
{
    setMouseTracking(true); // hover needs moves without a button held
    setAutoFillBackground(false);
}

HostingView::~HostingView() = default;

void HostingView::followPointer()
{
    leaveHeld_ = false;
    // Asks for the cursor's real position, since no event has to arrive to bring it.
    pointerAt(QPointF(mapFromGlobal(QCursor::pos())));
}

void HostingView::pointerAt(std::optional<QPointF> at)
{
    // Outside the widget counts as no pointer. The point is rounded first: in a widget 100 wide, x
    // = 99.6 becomes 100 and is outside.
    host_.pointerMoved(at && rect().contains(at->toPoint()) ? at : std::nullopt);
}

void HostingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    host_.paint(painter);
}

// The canvas got the widget's size at construction, so it has to follow later changes.
void HostingView::resizeEvent(QResizeEvent*) { host_.setCanvas(QSizeF(size())); }

void HostingView::enterEvent(QEnterEvent* event)
{
    leaveHeld_ = false;
    host_.pointerMoved(event->position());
}

void HostingView::leaveEvent(QEvent*)
{
    // While the leave is held, the host keeps the last position and hover stays as it is.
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
    // Does nothing unless a leave is being held, so a late call cannot override a position that
    // came from a newer enter or move.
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

void HostingView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::vector<MenuItem> items = host_.menuAt(event->pos());
    if (items.empty()) {
        // Ignoring the event lets Qt offer it to the parent widget.
        event->ignore();
        return;
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : items) {
        QAction* action = menu->addAction(item.title);
        // The action's function is copied into the connection, so it still works if the views are
        // rebuilt while the menu is open. An item without a function closes the menu and does
        // nothing else.
        connect(action, &QAction::triggered, menu, [run = item.action] {
            if (run)
                run();
        });
    }
    // While the menu is open it holds the pointer, so where the pointer went is not told
    // to us; once it closes, hover follows where the pointer really is.
    connect(menu, &QMenu::aboutToHide, this, [this] { QMetaObject::invokeMethod(this, [this] { followPointer(); }, Qt::QueuedConnection); });
    // popup() returns at once, so the menu has to outlive this method; it is on the heap and
    // deletes itself on closing.
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace tovrinel::ui
