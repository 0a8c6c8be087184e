/*
 * Sets up a fixed-size frameless window around the content view and does itself what a title bar
 * would do. The constructor sizes the window before centring it, because centring reads the size.
 * Each showing settles the window's shape anew, and press, move and release share m_isMovingByHand
 * and m_pressOffset while the window follows the pointer.
 */
#include "app/DashboardWindow.h"

#include "platform/overlay/X11Compositing.h"
#include "ui/controls/Logo.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/ContentView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

DashboardWindow::DashboardWindow(DashboardContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_content(new ContentView(context, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Bonkly"));
    setWindowIcon(Logo::icon());
    setFixedSize(BonklyMainLayout::cardWidth, BonklyMainLayout::cardHeight);
    // The window holds the focus when it opens, so no control shows a focus ring until Tab is pressed.
    setFocusPolicy(Qt::ClickFocus);
    setFocus();
    centreOnScreen();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &DashboardWindow::closeByKey);
    }
}

void DashboardWindow::closeByKey()
{
    // An open menu, sheet or alert owns these keys: Escape ends it, never the window beneath.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    close();
}

void DashboardWindow::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available geometry leaves out panels and docks. With 1920 by 1080 free at the origin,
    // center() is (959, 539), so a window of 640 by 660 goes to (639, 209).
    const QRect available = screen->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
}

void DashboardWindow::showEvent(QShowEvent* event)
{
    updateMask();
    QWidget::showEvent(event);
}

void DashboardWindow::updateMask()
{
    // Asked at each showing, as a compositor may have started or stopped since the last one;
    // clearMask drops a mask set by an earlier showing.
    if (X11Compositing::translucentWindowsWork()) {
        clearMask();
        return;
    }
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), BonklyMainLayout::cardRadius, BonklyMainLayout::cardRadius);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
}

void DashboardWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || event->position().y() >= dragStripHeight)
        return QWidget::mousePressEvent(event);
    event->accept();
    // The window manager moves the window; without one that can, we follow the pointer ourselves.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_isMovingByHand = true;
    // With the window at (100, 50) and a press at (130, 60), the offset is (30, 10); a pointer at
    // (200, 90) then puts the window at (170, 80).
    m_pressOffset = event->globalPosition() - QPointF(pos());
}

void DashboardWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isMovingByHand)
        return QWidget::mouseMoveEvent(event);
    move((event->globalPosition() - m_pressOffset).toPoint());
}

void DashboardWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_isMovingByHand = false;
    QWidget::mouseReleaseEvent(event);
}
