#pragma once

#include <QComboBox>
#include <QStringList>

class QMenu;

// The face of a `CustomDropdown`: a grey pill with the selected title and a chevron, a combo box to the
// keyboard and to assistive tools. It opens a plain menu of the titles (none marked) and reports the chosen
// row with `chosen`; it never changes its own selection. Main thread.
class DropdownPill final : public QComboBox
{
    Q_OBJECT

public:
    explicit DropdownPill(QWidget* parent = nullptr);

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

private:
    QString m_selectedTitle;
    QMenu* m_menu = nullptr;
};
