#pragma once

#include <QPointF>
#include <QWidget>

class ContentView;
struct DashboardContext;

// The dashboard's one window: frameless and translucent, 640 × 660, centred once when made. The hosted
// card draws its own corners, heading and lights; where no compositor blends translucent windows, a
// rounded mask keeps the corners from showing black. Closing only hides it. A press in the card's top strip
// moves the window, as a title bar would. Escape and Ctrl+W hide it as the red light does, unless a menu,
// sheet or alert is open. Main thread.
class DashboardWindow final : public QWidget
{
    Q_OBJECT

public:
    // How far down from the top a press drags the window.
    static constexpr int dragStripHeight = 28;

    explicit DashboardWindow(DashboardContext& context, QWidget* parent = nullptr);

    ContentView* contentView() const { return m_content; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void centreOnScreen();
    void closeByKey();
    void updateMask();

    ContentView* m_content;
    bool m_isMovingByHand = false;
    QPointF m_pressOffset;
};
