#include "ui/pages/BonklyControlsView.h"

#include "engine/settings/Notifications.h"
#include "engine/settings/SettingsStore.h"
#include "ui/controls/Theme.h"
#include "ui/pages/ActionsPage.h"
#include "ui/pages/AudioPage.h"
#include "ui/pages/CodexPage.h"
#include "ui/pages/EffectsPage.h"
#include "ui/pages/GeneralPage.h"
#include "ui/pages/VoicePackImportSheet.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

BonklyControlsView::BonklyControlsView(DashboardContext& context, AppTab activeTab, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_codexInstaller(
          context.codexInstaller.home, context.codexInstaller.dataHome, context.codexInstaller.reactionServerPort)
    , m_codexHookActions(m_codexInstaller, context.settings)
    , m_activeTab(activeTab)
    , m_heading(new QLabel(this))
    , m_layout(new QVBoxLayout(this))
{
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setFont(Theme::font(22, QFont::Medium));
    Theme::setTextColour(m_heading, Theme::textPrimary());
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(18);
    m_layout->addWidget(m_heading);
    showActivePage();
}

BonklyControlsView::~BonklyControlsView() = default;

void BonklyControlsView::setActiveTab(AppTab tab)
{
    if (tab == m_activeTab)
        return;
    m_activeTab = tab;
    showActivePage();
}

QString BonklyControlsView::headingText() const
{
    return m_heading->text();
}

QWidget* BonklyControlsView::makePage(AppTab tab)
{
    switch (tab) {
    case AppTab::general:
        return new GeneralPage(*this, this);
    case AppTab::effects:
        return new EffectsPage(*this, this);
    case AppTab::actions:
        return new ActionsPage(*this, this);
    case AppTab::audio:
        return new AudioPage(*this, this);
    case AppTab::codex:
        return new CodexPage(*this, this);
    }
    return nullptr;
}

void BonklyControlsView::showActivePage()
{
    m_heading->setText(rawValue(m_activeTab));
    QWidget* active = m_pages.value(m_activeTab);
    if (!active) {
        active = makePage(m_activeTab);
        m_pages.insert(m_activeTab, active);
        m_layout->addWidget(active);
    }
    // Hidden pages take no room, so the scrolling area is as tall as the page shown.
    for (QWidget* page : std::as_const(m_pages))
        page->setVisible(page == active);
}

void BonklyControlsView::setPendingImportURLs(const QList<QUrl>& urls)
{
    if (urls == m_pendingImportURLs)
        return;
    m_pendingImportURLs = urls;
    emit pendingImportURLsChanged();
}

void BonklyControlsView::setImportPackName(const QString& name)
{
    if (name == m_importPackName)
        return;
    m_importPackName = name;
    emit importPackNameChanged();
}

void BonklyControlsView::setIsImportSheetPresented(bool presented)
{
    if (presented == m_isImportSheetPresented)
        return;
    m_isImportSheetPresented = presented;
    presentImportSheet();
    emit isImportSheetPresentedChanged();
}

void BonklyControlsView::setImportErrorMessage(const std::optional<QString>& message)
{
    if (message == m_importErrorMessage)
        return;
    m_importErrorMessage = message;
    // Over the sheet while it is shown: as a window of its own over the dashboard, the alert left the sheet
    // without the keyboard once dismissed, and the window manager could stack it under the sheet.
    QWidget* over = m_importSheet && m_importSheet->isVisible() ? static_cast<QWidget*>(m_importSheet) : this;
    presentAlert(m_importAlert,
                 over,
                 QStringLiteral("Couldn’t Import Voice Pack"),
                 m_importErrorMessage,
                 &BonklyControlsView::setImportErrorMessage);
}

void BonklyControlsView::setCodexMessage(const std::optional<QString>& message)
{
    if (message == m_codexMessage)
        return;
    m_codexMessage = message;
    presentAlert(
        m_codexAlert, this, QStringLiteral("Codex Reactions"), m_codexMessage, &BonklyControlsView::setCodexMessage);
    emit codexMessageChanged();
}

void BonklyControlsView::presentImportSheet()
{
    if (!m_isImportSheetPresented) {
        if (m_importSheet) {
            m_importSheet->hide();
            m_importSheet->deleteLater();
        }
        return;
    }
    // Parented to the view, so the sheet never outlives the values it edits; modal over the view's window.
    m_importSheet = new VoicePackImportSheet(*this, this);
    m_importSheet->setWindowModality(Qt::WindowModal);
    // Closed by the window system (Escape, the title bar): the sheet is no longer presented.
    connect(m_importSheet, &QDialog::finished, this, [this] { setIsImportSheetPresented(false); });
    m_importSheet->open();
}

void BonklyControlsView::presentAlert(QPointer<QMessageBox>& alert,
                                      QWidget* over,
                                      const QString& title,
                                      const std::optional<QString>& message,
                                      void (BonklyControlsView::*clear)(const std::optional<QString>&))
{
    if (!message) {
        if (alert) {
            QMessageBox* closing = alert;
            alert = nullptr;
            closing->hide();
            closing->deleteLater();
        }
        return;
    }
    if (!alert) {
        alert = new QMessageBox(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, over);
        alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
        alert->setWindowModality(Qt::WindowModal);
        const QPointer<QWidget> returnTo = over->window();
        connect(alert, &QMessageBox::finished, this, [this, &alert, clear, returnTo] {
            alert->deleteLater();
            alert = nullptr;
            (this->*clear)(std::nullopt);
            // A window manager need not give the keyboard back to the window under a closed dialog.
            if (returnTo && returnTo->isVisible())
                returnTo->activateWindow();
        });
        // The text first: a message box sizes itself when it opens, not when its text changes later.
        alert->setInformativeText(*message);
        alert->open();
        alert->activateWindow();
        return;
    }
    alert->setInformativeText(*message);
}

void BonklyControlsView::resetCount()
{
    m_context.settings.setTotalSlapCount(0);
    emit m_context.notifications.slapCountChanged();
}
