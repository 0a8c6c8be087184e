#pragma once

#include "agent/CodexHookInstaller.h"
#include "ui/pages/AppTab.h"
#include "ui/pages/CodexHookActions.h"
#include "ui/pages/DashboardContext.h"
#include "ui/pages/VoicePackImportSheet.h"

#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

// The page area of the dashboard: the heading and page of the active tab, the voice-pack import sheet and
// the two message alerts. It holds the values the pages share, which survive tab changes, and a hook
// installer of its own over the delegate's files. Each page is made the first time its tab is shown and
// kept. Main thread.
class BonklyControlsView final : public QWidget
{
    Q_OBJECT

public:
    BonklyControlsView(DashboardContext& context, AppTab activeTab, QWidget* parent = nullptr);
    ~BonklyControlsView() override;

    SettingsStore& settings() const { return m_context.settings; }
    SlapController& controller() const { return m_context.controller; }
    Notifications& notifications() const { return m_context.notifications; }
    CodexHookInstaller& codexInstaller() { return m_codexInstaller; }
    CodexHookActions& codexHookActions() { return m_codexHookActions; }
    DashboardServices& services() const { return m_context.services; }
    const QString& sensorGuide() const { return m_context.sensorGuide; }

    AppTab activeTab() const { return m_activeTab; }
    void setActiveTab(AppTab tab);
    // The page of `tab` once it has been shown, else null.
    QWidget* page(AppTab tab) const { return m_pages.value(tab); }
    QString headingText() const;

    const QList<QUrl>& pendingImportURLs() const { return m_pendingImportURLs; }
    void setPendingImportURLs(const QList<QUrl>& urls);
    const QString& importPackName() const { return m_importPackName; }
    void setImportPackName(const QString& name);
    bool isImportSheetPresented() const { return m_isImportSheetPresented; }
    void setIsImportSheetPresented(bool presented);
    const std::optional<QString>& importErrorMessage() const { return m_importErrorMessage; }
    void setImportErrorMessage(const std::optional<QString>& message);
    const std::optional<QString>& codexMessage() const { return m_codexMessage; }
    void setCodexMessage(const std::optional<QString>& message);

    // The import sheet while it is shown, the alerts while they are open; else null.
    VoicePackImportSheet* importSheet() const { return m_importSheet; }
    QMessageBox* importAlert() const { return m_importAlert; }
    QMessageBox* codexAlert() const { return m_codexAlert; }

    // The General tab's Reset: count 0, then "slapCountChanged"; no confirmation.
    void resetCount();

signals:
    void pendingImportURLsChanged();
    void importPackNameChanged();
    void isImportSheetPresentedChanged();
    void codexMessageChanged();

private:
    QWidget* makePage(AppTab tab);
    void showActivePage();
    void presentImportSheet();
    // Opens, updates or closes an alert as its message comes and goes; dismissing it clears the message.
    // The alert is modal over `over`'s window, takes the keyboard and gives it back to that window.
    void presentAlert(QPointer<QMessageBox>& alert,
                      QWidget* over,
                      const QString& title,
                      const std::optional<QString>& message,
                      void (BonklyControlsView::*clear)(const std::optional<QString>&));

    DashboardContext& m_context;
    CodexHookInstaller m_codexInstaller;
    CodexHookActions m_codexHookActions;
    AppTab m_activeTab;
    QLabel* m_heading;
    QVBoxLayout* m_layout;
    QMap<AppTab, QWidget*> m_pages;
    QList<QUrl> m_pendingImportURLs;
    QString m_importPackName;
    bool m_isImportSheetPresented = false;
    std::optional<QString> m_importErrorMessage;
    std::optional<QString> m_codexMessage;
    QPointer<VoicePackImportSheet> m_importSheet;
    QPointer<QMessageBox> m_importAlert;
    QPointer<QMessageBox> m_codexAlert;
};
