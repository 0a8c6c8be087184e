#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

// A button in the borderless style: its text alone, with no panel or fill at rest, on hover or on press;
// the text darkens while pressed. Reached with Tab, where a thin accent ring shows the focus. Main thread.
class BorderlessButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 4;
    static constexpr int verticalPadding = 2;

    BorderlessButton(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
