/*
 * Shows a list of applications and lets the user pick one. Each row carries its application's path
 * as item data, so the answer does not depend on the visible name. The Choose button follows the
 * selection, and selectedPath() reads the selection back for the caller.
 */
#include "app/ApplicationChooserDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int pathRole = Qt::UserRole;

QIcon applicationIcon(const QString& iconName)
{
    const QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    // An absolute path is loaded as an image file; a bare name such as "text-editor" is looked up
    // in the icon theme, with the generic icon as fallback.
    if (QDir::isAbsolutePath(iconName))
        return QIcon(iconName);
    return QIcon::fromTheme(iconName, fallback);
}

} // namespace

ApplicationChooserDialog::ApplicationChooserDialog(const QList<DesktopApplication>& applications, QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Choose Application"));
    m_list->setIconSize(QSize(24, 24));
    m_list->setUniformItemSizes(true);
    for (const DesktopApplication& application : applications) {
        // Passing the list as parent both adds the row and gives the list ownership of it.
        auto* item = new QListWidgetItem(applicationIcon(application.iconName), application.name, m_list);
        item->setData(pathRole, application.path);
        item->setToolTip(application.path);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_chooseButton = buttons->addButton(QStringLiteral("Choose"), QDialogButtonBox::AcceptRole);
    m_chooseButton->setDefault(true);
    // Nothing is selected yet, and the selection handler below enables the button.
    m_chooseButton->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(420, 480);

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        m_chooseButton->setEnabled(!m_list->selectedItems().isEmpty());
    });
    // Activating a row chooses and confirms in one step. The row is made current first so that
    // selectedPath() finds it after accept().
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        m_list->setCurrentItem(item);
        accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Reports the selection whether the dialog was accepted or cancelled, so the caller must check the
// dialog's result as well.
std::optional<QString> ApplicationChooserDialog::selectedPath() const
{
    // The current item may only carry the focus frame; what counts is the selection.
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first()->data(pathRole).toString();
}
