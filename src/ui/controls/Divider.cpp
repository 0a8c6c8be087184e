/*
 * Paints a strip 0.8 high in a widget fixed at height 1, and lets mouse events pass to what lies
 * beneath.
 */
#include "ui/controls/Divider.h"

#include "ui/controls/Theme.h"

#include <QPainter>

Divider::Divider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 0.8), Theme::divider());
}
