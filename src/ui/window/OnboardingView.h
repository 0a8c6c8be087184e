#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
struct DashboardContext;

// The first-run screen shown in the dashboard window until onboarding is complete: it selects the pack
// "pain", switches the program on and completes after three slaps counted from the moment it came on
// screen. Without a working motion sensor it says so and offers a way on. Main thread.
class OnboardingView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 requiredSlapCount = 3;
    // How long the full progress stays on screen before completion, so the third count is seen.
    static constexpr int completionPauseMs = 700;

    explicit OnboardingView(DashboardContext& context, QWidget* parent = nullptr);

    // Each time the view comes on screen: takes the starting count, selects and loads "pain", switches on.
    void handleAppear();
    // A new slap count while the view is shown; the threshold reached schedules the completion.
    void handleSlapCountChange(qint64 count);
    // Stores "pain" and the completed flag; runs once.
    void finishOnboarding();

    qint64 startingSlapCount() const { return m_startingSlapCount; }
    qint64 progress() const;
    QString progressText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeContent();
    QLabel* makeText(const QString& text, qreal size, qreal opacity);
    QLabel* makeLogo();
    QWidget* makeSensorNotice();
    QPushButton* makeContinueButton();
    void refreshProgress();
    void refreshSensorNotice();
    void drawBackdrop(QPainter& painter);
    void drawGlints(QPainter& painter) const;
    void renderCachedImages(qreal devicePixelRatio);

    DashboardContext& m_context;
    qint64 m_startingSlapCount = 0;
    QTimer m_completionPause;
    QLabel* m_progressLabel = nullptr;
    QWidget* m_sensorNotice = nullptr; // the notice with its way on
    QLabel* m_sensorNoticeText = nullptr;
    // The background picture and the blurred clouds, rendered once per device pixel ratio.
    QImage m_background;
    QImage m_clouds;
    qreal m_cachedRatio = 0;
};
