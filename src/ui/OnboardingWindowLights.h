#pragma once

#include <QWidget>

class QPushButton;

// The drawn window lights in the card's top-left corner: a red close light, a yellow and a green one that
// do nothing. The pointer over the group shows the cross on the red light. Main thread.
class OnboardingWindowLights final : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingWindowLights(QWidget* parent = nullptr);

    bool isHoveringTrafficLights() const { return m_isHoveringTrafficLights; }

    // Closes the application's active window; nothing happens when none is active.
    static void closeWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    void trafficLightCircle(QPainter& painter, const QPointF& centre, const QColor& colour) const;

    QPushButton* m_closeLight;
    bool m_isHoveringTrafficLights = false;
};
