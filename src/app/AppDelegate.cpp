/*
 * Runs the tray program by tying stored settings, engine, menu, dashboard and agent reactions
 * together. A menu action enters through perform(), which mostly just writes a setting; the
 * resulting change signal leads to settingsChanged(), which pushes the settings into the running
 * parts and refreshes title and menu. The engine, the reaction server and the dashboard are made
 * on first use. Start-up has a fixed order: login state is read, the status item is set up,
 * signals are connected, and then the settings are applied. Two flags guard against re-entry and
 * repeated menu refills.
 */
#include "app/AppDelegate.h"

#include "agent/CodexReactionServer.h"
#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsKeyFile.h"
#include "analytics/AnalyticsLite.h"
#include "analytics/NotificationOptions.h"
#include "app/DashboardWindow.h"
#include "app/DesktopApplicationChooser.h"
#include "app/LaunchAtLogin.h"
#include "app/SensorGuide.h"
#include "app/StatusItem.h"
#include "app/StatusMenuContent.h"
#include "common/Diagnostics.h"
#include "engine/controller/SlapController.h"
#include "platform/autostart/XdgAutostartLoginItem.h"
#include "platform/updater/ReleasePageUpdater.h"
#include "ui/pages/DashboardContext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QMenu>
#include <QTimer>

// Members are built in the order of their declaration, and the settings store needs the
// notifications and defaults before it. The initializers read m_environment because the parameter
// has already been moved from.
AppDelegate::AppDelegate(Environment environment,
                         MakeEngine makeEngine,
                         std::unique_ptr<AlertPresenter> alertPresenter,
                         QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_makeEngine(std::move(makeEngine))
    , m_alertPresenter(std::move(alertPresenter))
    , m_defaults(m_environment.configHome)
    , m_settings(m_defaults, m_notifications, AnalyticsLite::shared())
    , m_loginItem(std::make_unique<XdgAutostartLoginItem>(m_environment.configHome, m_environment.executablePath))
    , m_codexInstaller(m_environment.home, m_environment.dataHome, m_environment.reactionServerPort)
    , m_codexHookActions(m_codexInstaller, m_settings)
    , m_updaterController(std::make_unique<ReleasePageUpdater>(
          ReleasePageUpdater::buildReleasePage(),
          [](const QUrl& url) { return QDesktopServices::openUrl(url); },
          [this](const QString& title, const QString& message) { showAlert(title, message); }))
{
    connect(&m_statusMenu, &StatusMenu::triggered, this, &AppDelegate::perform);
}

AppDelegate::~AppDelegate() = default;

// The login item's real state is copied into the settings first, because applySettings() writes
// that setting back to the login item. Without the copy, a stale stored value would overrule the
// present autostart state.
void AppDelegate::applicationDidFinishLaunching()
{
    // A tray program has no dock icon or main menu to give up; the status item is the way in.
    m_settings.setLaunchAtLogin(m_loginItem->isEnabled());
    // Filling the menu asks for the voice packs, which builds the engine if nothing has done so
    // yet.
    setupStatusItem();
    // Connected after the first writes to the settings, so those do not start an apply pass. The
    // direct connection means the running parts are up to date when the emit returns.
    connect(
        &m_notifications, &Notifications::settingsChanged, this, &AppDelegate::settingsChanged, Qt::DirectConnection);
    connect(
        &m_notifications, &Notifications::slapCountChanged, this, &AppDelegate::slapCountChanged, Qt::DirectConnection);
    // No signal announces the values already stored, so the first pass is made by hand.
    applySettings();
    showDashboard();
    // Comes before the session event, which is tracked through the analytics object configured
    // here.
    configureAnalytics();
    recordSessionStarted();
}

void AppDelegate::applicationWillTerminate()
{
    // The server goes first because it is a source of reactions for the controller.
    stopReactionServer();
    SlapController& controller = slapController();
    controller.accelerometer().stop();
    controller.usbMonitor().stop();
    controller.lidAngleReader().stop();
}

void AppDelegate::applySettings()
{
    // Storing a replacement voice pack below can signal a settings change, which leads back here.
    // The nested call returns at once and the outer pass carries on with the values it reads.
    if (m_isApplyingSettings)
        return;
    m_isApplyingSettings = true;
    SlapController& controller = slapController();

    // A stored pack that is no longer on offer is replaced by the first one: with A and B on offer
    // and C stored, A is stored and loaded. An empty list proves nothing about the choice, so the
    // stored pack is kept.
    const QList<VoicePack> packs = availablePacks();
    VoicePack chosen = m_settings.voicePack();
    if (!packs.isEmpty() && !packs.contains(chosen))
        chosen = packs.first();
    if (chosen != m_settings.voicePack())
        m_settings.setVoicePack(chosen);
    controller.audioPlayer().loadPack(chosen);
    controller.updateDetectorConfig();

    // The stored positions are doubled, so 0.5 gives a multiplier of 1 and 1.0 gives 2.
    controller.screenFlash().setIntensityMultiplier(2 * m_settings.screenFlashIntensity());
    controller.screenShaker().setIntensityMultiplier(2 * m_settings.shakeIntensity());
    controller.brightnessFlash().setIntensityMultiplier(2 * m_settings.brightnessFlashIntensity());
    controller.hapticFeedback().setIntensityMultiplier(2 * m_settings.hapticIntensity());

    setLaunchAtLogin(*m_loginItem, m_settings.launchAtLogin());

    // This follows its own setting and not isEnabled(), so the server may run while the sensors
    // are stopped.
    if (m_settings.codexReactionsEnabled())
        codexReactionServer().start();
    else
        stopReactionServer();

    // While enabled, start() is called again on each pass, whichever setting changed. The USB
    // monitor has a switch of its own, but turning the program off stops it whatever that switch
    // says.
    if (m_settings.isEnabled()) {
        controller.start();
        if (m_settings.usbMoanerEnabled())
            controller.usbMonitor().start();
        else
            controller.usbMonitor().stop();
    } else {
        controller.accelerometer().stop();
        controller.usbMonitor().stop();
        controller.lidAngleReader().stop();
    }
    m_isApplyingSettings = false;
}

// Applying comes first because it may replace the voice pack, and the title and menu should be
// built from the corrected settings.
void AppDelegate::settingsChanged()
{
    applySettings();
    updateStatusItemTitle();
    rebuildMenu();
}

// The count configures no running part, so nothing is applied and just the displays are refreshed.
void AppDelegate::slapCountChanged()
{
    updateStatusItemTitle();
    rebuildMenu();
}

void AppDelegate::setupStatusItem()
{
    // The item gets the menu object itself, so later refills change its rows without a new item.
    // The first refill is direct, so the rows are there before the event loop turns.
    m_statusItem = std::make_unique<StatusItem>(m_statusMenu.menu());
    updateStatusItemTitle();
    refillMenu();
}

void AppDelegate::updateStatusItemTitle()
{
    // Before setupStatusItem() there is no item, and the call does nothing. An empty optional as
    // the second argument means that no count is to be shown.
    if (m_statusItem)
        m_statusItem->setTitle(StatusMenuContent::title(m_settings),
                               m_settings.showCountInMenuBar() ? std::optional(m_settings.totalSlapCount())
                                                               : std::nullopt);
}

void AppDelegate::rebuildMenu()
{
    // Refilling inside a row's own action would pull the row out from under the control that fired it.
    if (m_isMenuRefillPending)
        return;
    m_isMenuRefillPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refill, so a request made during it queues another one instead of
            // being lost.
            m_isMenuRefillPending = false;
            refillMenu();
        },
        Qt::QueuedConnection);
}

void AppDelegate::refillMenu()
{
    // Settings, packs and hook state are read now and not when the refill was requested, so one
    // refill covers all changes made in between.
    const QList<VoicePack> packs = availablePacks();
    const CodexHookInstallState installRowState = m_codexInstaller.installState();
    const CodexHookInstallState removeRowState = m_codexInstaller.installState();
    m_statusMenu.setRows(StatusMenuContent::rows(m_settings, packs, installRowState, removeRowState));
}

SlapController& AppDelegate::slapController()
{
    // The controller marks whether the engine exists, so the factory must return one. The engine
    // is not replaced afterwards, which keeps references to the controller valid for the
    // delegate's life.
    if (!m_engine.controller)
        m_engine = m_makeEngine(m_settings, m_notifications);
    return *m_engine.controller;
}

QList<VoicePack> AppDelegate::availablePacks()
{
    // Called for its effect: it fills m_engine, whose pack function is read next. An engine
    // without that function yields an empty list, which applySettings() takes as a reason to keep
    // the stored pack.
    slapController();
    return m_engine.availablePacks ? m_engine.availablePacks() : QList<VoicePack>();
}

CodexReactionServer& AppDelegate::codexReactionServer()
{
    if (!m_codexReactionServer) {
        // Runs on the server thread: only copies the reaction into a post. Posts to a destroyed delegate
        // are dropped by Qt, and the server (with its thread) ends before the delegate does.
        auto forward = [this](const AgentReaction& reaction) {
            // slapController() is called inside the posted part, so the engine is built and used
            // on the delegate's thread and not on the server's.
            QMetaObject::invokeMethod(
                this, [this, reaction] { slapController().handleAgentReaction(reaction); }, Qt::QueuedConnection);
        };
        m_codexReactionServer = std::make_unique<CodexReactionServer>(forward, m_environment.reactionServerPort);
    }
    return *m_codexReactionServer;
}

void AppDelegate::stopReactionServer()
{
    codexReactionServer().stop();
}

void AppDelegate::configureAnalytics()
{
    const AnalyticsKeyFile keyFile(m_environment.configHome, m_environment.installPrefix);
    // The description is left unset, so it stays absent from the default notification.
    NotificationOptions defaultNotification;
    defaultNotification.title = QStringLiteral("Bonkly Alert");
    defaultNotification.body = QStringLiteral("A slap was detected!");
    defaultNotification.sound = QStringLiteral("default");
    AnalyticsLite::shared().configure(keyFile.apiKey(), AnalyticsLite::defaultEndpoint(), 50, defaultNotification);
}

void AppDelegate::recordSessionStarted()
{
    // Queued, so the event is tracked once the event loop runs, and its time is taken then and not
    // when start-up made this call.
    QMetaObject::invokeMethod(
        this,
        [] {
            AnalyticsLite::shared().track(AnalyticsEvent(
                {.eventName = QStringLiteral("session_started"), .occurredAt = QDateTime::currentDateTimeUtc()}));
        },
        Qt::QueuedConnection);
}

void AppDelegate::showAlert(const QString& title, const QString& message)
{
    m_alertPresenter->showAlert(title, message);
}

void AppDelegate::showDashboard()
{
    // Braced initializers are evaluated from left to right, so slapController() has built the
    // engine before m_engine.audioPlayer is read further down. Keep that order, or the player
    // could be null on first use.
    if (!m_dashboardWindow) {
        m_dashboardContext = std::make_unique<DashboardContext>(DashboardContext{
            m_settings,
            slapController(),
            m_notifications,
            {m_environment.home, m_environment.dataHome, m_environment.reactionServerPort},
            {.applicationChooser = std::make_shared<DesktopApplicationChooser>(), .audioPlayer = m_engine.audioPlayer},
            SensorGuide::path(m_environment.installPrefix),
        });
        // The window is given the member context, which is declared before it and so outlives it.
        m_dashboardWindow = std::make_unique<DashboardWindow>(*m_dashboardContext);
    }
    // show() brings back a closed window; the next two calls bring forward one that is open but
    // covered.
    m_dashboardWindow->show();
    m_dashboardWindow->raise();
    m_dashboardWindow->activateWindow();
}

// Most cases just change a setting, and the change signal does the rest. The selectors without a
// case here carry a value and are passed on to select() and then setIntensity().
void AppDelegate::perform(MenuSelector selector, const QVariant& value)
{
    switch (selector) {
    case MenuSelector::showDashboard:
        return showDashboard();
    case MenuSelector::checkForUpdates:
        return m_updaterController->checkForUpdates();
    case MenuSelector::toggleEnabled:
        return toggle(&SettingsStore::isEnabled, &SettingsStore::setIsEnabled);
    case MenuSelector::toggleLaunchAtLogin:
        return toggle(&SettingsStore::launchAtLogin, &SettingsStore::setLaunchAtLogin);
    case MenuSelector::toggleDynamicVolume:
        return toggle(&SettingsStore::dynamicVolume, &SettingsStore::setDynamicVolume);
    case MenuSelector::toggleScreenFlash:
        return toggle(&SettingsStore::screenFlashEnabled, &SettingsStore::setScreenFlashEnabled);
    case MenuSelector::toggleScreenShake:
        return toggle(&SettingsStore::screenShakeEnabled, &SettingsStore::setScreenShakeEnabled);
    case MenuSelector::toggleBrightnessFlash:
        return toggle(&SettingsStore::brightnessFlashEnabled, &SettingsStore::setBrightnessFlashEnabled);
    case MenuSelector::toggleHapticFeedback:
        return toggle(&SettingsStore::hapticFeedbackEnabled, &SettingsStore::setHapticFeedbackEnabled);
    case MenuSelector::toggleUSBMonitor:
        return toggle(&SettingsStore::usbMoanerEnabled, &SettingsStore::setUsbMoanerEnabled);
    case MenuSelector::toggleLidAngleSensor:
        return toggle(&SettingsStore::lidAngleSensorEnabled, &SettingsStore::setLidAngleSensorEnabled);
    case MenuSelector::toggleCodexReactions:
        return toggle(&SettingsStore::codexReactionsEnabled, &SettingsStore::setCodexReactionsEnabled);
    case MenuSelector::installCodexHook:
        return installCodexHook();
    case MenuSelector::removeCodexHook:
        return removeCodexHook();
    case MenuSelector::testCodexReaction:
        return testCodexReaction();
    case MenuSelector::resetCount:
        m_settings.setTotalSlapCount(0);
        // Reaches slapCountChanged(), which refreshes the title and the menu with the new count.
        emit m_notifications.slapCountChanged();
        return;
    case MenuSelector::quitApp:
        return QCoreApplication::quit();
    default:
        // select() returns true for a selector it owns even when the value was rejected, so a bad
        // choice is not tried as an intensity.
        if (!select(selector, value))
            setIntensity(selector, value);
    }
}

// The new value is the opposite of the stored one, not of what the menu row shows, so a row that
// is out of date cannot set the wrong state.
void AppDelegate::toggle(bool (SettingsStore::*read)() const, void (SettingsStore::*write)(bool))
{
    (m_settings.*write)(!(m_settings.*read)());
}

// The choice rows: a represented value of the wrong type or out of range changes nothing.
bool AppDelegate::select(MenuSelector selector, const QVariant& value)
{
    const int type = value.typeId();
    switch (selector) {
    case MenuSelector::selectVoicePack:
        if (type == QMetaType::QString)
            m_settings.setVoicePack(VoicePack(value.toString()));
        return true;
    case MenuSelector::selectSensitivity:
        // The conversion runs before the type test, and a text "2" would convert to 2; the type
        // test is what turns it away.
        if (const auto level = fromRawValue<SensitivityLevel>(value.toInt()); type == QMetaType::Int && level)
            m_settings.setSensitivity(*level);
        return true;
    case MenuSelector::selectCooldown:
        // The match is exact, so a row must carry its interval as a double: an integer 1 is
        // ignored.
        if (type == QMetaType::Double)
            m_settings.setCooldownInterval(value.toDouble());
        return true;
    case MenuSelector::selectLidAngleSensitivity:
        if (const auto level = fromRawValue<LidAngleSensitivity>(value.toInt()); type == QMetaType::Int && level)
            m_settings.setLidAngleSensitivity(*level);
        return true;
    // Tells perform() that this is not a choice row, so it goes on to setIntensity().
    default:
        return false;
    }
}

bool AppDelegate::setIntensity(MenuSelector selector, const QVariant& value)
{
    // Slider values must arrive as doubles. The result says whether a setting was written, and
    // perform() does not use it.
    if (value.typeId() != QMetaType::Double)
        return false;
    const double position = value.toDouble();
    switch (selector) {
    case MenuSelector::screenFlashIntensityChanged:
        m_settings.setScreenFlashIntensity(position);
        return true;
    case MenuSelector::shakeIntensityChanged:
        m_settings.setShakeIntensity(position);
        return true;
    case MenuSelector::brightnessIntensityChanged:
        m_settings.setBrightnessFlashIntensity(position);
        return true;
    case MenuSelector::hapticIntensityChanged:
        m_settings.setHapticIntensity(position);
        return true;
    case MenuSelector::volumeChanged:
        m_settings.setVolume(static_cast<float>(position));
        return true;
    default:
        return false;
    }
}

void AppDelegate::installCodexHook()
{
    // A returned error means failure, and an empty result means success. The alert blocks until it
    // is dismissed, so the menu refill is requested after that, on success and failure alike,
    // since the hook rows depend on the installer's state.
    if (const auto error = m_codexHookActions.install())
        showAlert(QStringLiteral("Could Not Install Codex Hook"), error->errorDescription());
    else
        showAlert(QStringLiteral("Codex Reactions Installed"),
                  QStringLiteral("Open a new Codex thread or restart Codex so it reviews and loads the new hook."));
    rebuildMenu();
}

void AppDelegate::removeCodexHook()
{
    // Works like installCodexHook(), with an error present only on failure and a refill in both
    // cases.
    if (const auto error = m_codexHookActions.remove())
        showAlert(QStringLiteral("Could Not Remove Codex Hook"), error->errorDescription());
    else
        showAlert(QStringLiteral("Codex Hook Removed"),
                  QStringLiteral("Open a new Codex thread or restart Codex for the change to fully apply."));
    rebuildMenu();
}

void AppDelegate::testCodexReaction()
{
    m_codexHookActions.sendTestReaction(this);
    // Refreshes the rows in case the test has changed the state they show.
    rebuildMenu();
}
