#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <optional>

// The filled primary button: optional symbol and title in white, centred, on the accent, taking the full
// width offered. `clicked` is its action. Drawn at half opacity while disabled. Main thread.
class GlassButton : public QPushButton
{
    Q_OBJECT

public:
    GlassButton(const QString& title, const std::optional<QString>& icon, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    struct Look
    {
        qreal spacing;
        qreal iconFontSize;
        qreal titleFontSize;
        QColor content;
        qreal verticalPadding;
        QColor background;
        std::optional<QColor> outline;
        qreal outlineWidth;
    };

    GlassButton(const QString& title, const std::optional<QString>& icon, Look look, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    qreal iconSize() const;

    std::optional<QString> m_icon;
    Look m_look;
};
