#pragma once

#include "agent/AgentReaction.h"
#include "agent/CodexHookInstaller.h"
#include "app/AlertPresenter.h"
#include "app/MenuSelector.h"
#include "app/StatusMenu.h"
#include "engine/controller/SlapController.h"
#include "engine/settings/Notifications.h"
#include "engine/settings/SettingsStore.h"
#include "engine/settings/VoicePack.h"
#include "platform/autostart/LoginItemService.h"
#include "platform/defaults/IniUserDefaults.h"
#include "platform/updater/UpdaterController.h"
#include "ui/pages/CodexHookActions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class AudioPlayer;
class CodexReactionServer;
class DashboardWindow;
class StatusItem;
struct DashboardContext;

// The application delegate: owns every long-lived object of the process, runs start-up, applies the
// settings after every change, keeps the status item and menu, forwards agent reactions to the engine and
// stops the server and sensors at the end. Lives on the main thread; only the reaction server's callback
// runs on the server thread, and it does nothing but post.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    // Where the program finds and keeps its files; the real ones in main, temporary ones in tests.
    struct Environment
    {
        QString home;
        QString configHome; // $XDG_CONFIG_HOME
        QString dataHome;   // $XDG_DATA_HOME
        QString executablePath;
        QString installPrefix;
        quint16 reactionServerPort;
    };

    // The engine as the delegate uses it: the controller and its player's list of the packs on offer.
    struct Engine
    {
        // The platform services that the controller's parts use; declared first so they outlive it.
        std::shared_ptr<void> services;
        std::unique_ptr<SlapController> controller;
        std::function<QList<VoicePack>()> availablePacks;
        // The controller's clip player itself, for the dashboard's Audio page; null where the engine has none.
        AudioPlayer* audioPlayer = nullptr;
    };
    using MakeEngine = std::function<Engine(SettingsStore& settings, Notifications& notifications)>;

    // Creates the settings store, the hook installer and the updater; the engine is built on first use.
    AppDelegate(Environment environment,
                MakeEngine makeEngine,
                std::unique_ptr<AlertPresenter> alertPresenter,
                QObject* parent = nullptr);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // Pushes the stored settings into the running parts; a change made while applying does not re-enter.
    void applySettings();

    // The title shown by the status item and the menu rows, from the stored state.
    void updateStatusItemTitle();
    // Refills the menu on the next turn of the event loop; several requests make one refill.
    void rebuildMenu();
    // The one entry to every menu action; `value` is the row's represented object or the slider's value.
    void perform(MenuSelector selector, const QVariant& value);

    // An alert with one "OK" button, through the alert presenter.
    void showAlert(const QString& title, const QString& message);
    // Shows, raises and activates the dashboard window, making it the first time.
    void showDashboard();

    SettingsStore& settings() { return m_settings; }
    Notifications& notifications() { return m_notifications; }
    SlapController& slapController();
    CodexReactionServer& codexReactionServer();
    StatusMenu& statusMenu() { return m_statusMenu; }
    const StatusItem* statusItem() const { return m_statusItem.get(); }
    // Null until the first showDashboard(), then the same window for the life of the delegate.
    DashboardWindow* dashboardWindow() const { return m_dashboardWindow.get(); }

private:
    void settingsChanged();
    void slapCountChanged();
    void setupStatusItem();
    void refillMenu();
    QList<VoicePack> availablePacks();
    void stopReactionServer();
    void configureAnalytics();
    void recordSessionStarted();
    void installCodexHook();
    void removeCodexHook();
    void testCodexReaction();
    void toggle(bool (SettingsStore::*read)() const, void (SettingsStore::*write)(bool));
    bool select(MenuSelector selector, const QVariant& value);
    bool setIntensity(MenuSelector selector, const QVariant& value);

    Environment m_environment;
    MakeEngine m_makeEngine;
    std::unique_ptr<AlertPresenter> m_alertPresenter;
    Notifications m_notifications;
    IniUserDefaults m_defaults;
    SettingsStore m_settings;
    std::unique_ptr<LoginItemService> m_loginItem;
    Engine m_engine;
    CodexHookInstaller m_codexInstaller;
    CodexHookActions m_codexHookActions;
    std::unique_ptr<UpdaterController> m_updaterController;
    std::unique_ptr<CodexReactionServer> m_codexReactionServer;
    StatusMenu m_statusMenu;
    std::unique_ptr<StatusItem> m_statusItem;
    bool m_isApplyingSettings = false;
    bool m_isMenuRefillPending = false;
    // Last, so the window goes before everything its views refer to.
    std::unique_ptr<DashboardContext> m_dashboardContext;
    std::unique_ptr<DashboardWindow> m_dashboardWindow;
};
