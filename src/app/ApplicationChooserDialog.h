#pragma once

#include "platform/workspace/DesktopApplication.h"

#include <QDialog>
#include <QList>
#include <optional>

class QListWidget;
class QPushButton;

// "Choose Application": one of the given applications, by name and icon, confirmed with "Choose" or a
// double click. Typing a name's first letters selects it. Main thread.
class ApplicationChooserDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ApplicationChooserDialog(const QList<DesktopApplication>& applications, QWidget* parent = nullptr);

    // The entry of the selected application; nothing while none is selected.
    std::optional<QString> selectedPath() const;
    QListWidget* list() const { return m_list; }
    QPushButton* chooseButton() const { return m_chooseButton; }

private:
    QListWidget* m_list;
    QPushButton* m_chooseButton;
};
