#pragma once

#include <QString>
#include <QWidget>

class BonklyControlsView;
class CustomToggle;
class DigitsLabel;
class QLabel;
class RevealContainer;

// The Effects tab: the four screen and haptic effects with their strengths, the USB trigger and the lid
// trigger with the sensor's status and live angle and speed. Every control writes its setting at once; a
// slider shows only while its effect is on. The live rows follow the controller's publications (up to 30 a
// second) by repainting just their value. Main thread.
class EffectsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit EffectsPage(BonklyControlsView& view, QWidget* parent = nullptr);

    // The live rows' texts: the whole number nearest the value (halves away from zero) and the unit. A value
    // with no such 64-bit whole number (not finite, or beyond the range) shows a dash instead of digits.
    static QString angleText(double degrees);
    static QString velocityText(double degreesPerSecond);
    // The lid toggle's subtitle while the machine has no lid sensor.
    static QString lidSensorDescription();

private:
    QWidget* makeEffectCard(const QString& toggleTitle,
                            const char* enabledProperty,
                            const QString& sliderTitle,
                            const char* intensityProperty);
    QWidget* makeUsbCard();
    QWidget* makeLidCard();
    QWidget* makeLiveContent(QWidget* parent);
    QWidget* makeStatusContent(QWidget* parent);
    QWidget* makeLiveRow(const QString& title, DigitsLabel*& value, QWidget* parent);
    void showLidContent(bool animated);
    void showLidStatus();

    BonklyControlsView& m_view;
    CustomToggle* m_lidToggle = nullptr;
    RevealContainer* m_lidReveal = nullptr;
    QWidget* m_liveContent = nullptr;
    QWidget* m_statusContent = nullptr;
    QLabel* m_statusText = nullptr;
    DigitsLabel* m_angle = nullptr;
    DigitsLabel* m_velocity = nullptr;
};
