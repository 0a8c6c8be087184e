#pragma once

#include <QColor>
#include <QComboBox>
#include <QStringList>

class QMenu;

// A pill with the selected title and a chevron that opens a menu, a combo box to the keyboard and to
// assistive tools: the face of a `CustomDropdown` and of the rule editor's kind menu. It opens a plain menu of
// the titles (none marked) and reports the chosen row with `chosen`; it never changes its own selection.
// Main thread.
class DropdownPill : public QComboBox
{
    Q_OBJECT

public:
    // The pill's colours; by default grey with the palette's text colours.
    struct Tone
    {
        QColor fill;
        QColor label;
        QColor chevron;
    };

    explicit DropdownPill(QWidget* parent = nullptr);

    static Tone plainTone();
    const Tone& tone() const { return m_tone; }
    void setTone(const Tone& tone);

    void setTitles(const QStringList& titles);
    // The title shown in the pill and the row it stands for (-1 when the value is none of the rows).
    void setSelection(const QString& title, int row);
    QString selectedTitle() const { return m_selectedTitle; }
    // The menu while it is open, else null.
    QMenu* openMenu() const { return m_menu; }

    void showPopup() override;
    void hidePopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void chosen(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Tone m_tone = plainTone();
    bool m_showsFocus = false;
    QString m_selectedTitle;
    QMenu* m_menu = nullptr;
};
