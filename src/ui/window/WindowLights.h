#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <QWidget>

// The drawn window lights of the dashboard's card: red, yellow, green, 8 apart. While the pointer is over
// the group the red light shows a cross; the red light closes the active window, the other two do
// nothing. Main thread.
class WindowLights final : public QWidget
{
    Q_OBJECT

public:
    // Where the group sits in the card: 12 from its left and top edges.
    static constexpr QPoint origin{12, 12};

    explicit WindowLights(QWidget* parent = nullptr);

    bool isHovering() const { return m_isHovering; }
    QAbstractButton* closeButton() const { return m_close; }
    // Where each light's circle lies, in this widget's coordinates: red, yellow, green.
    QRectF lightRect(int index) const;

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovering(bool isHovering);

    QAbstractButton* m_close;
    bool m_isHovering = false;
};
