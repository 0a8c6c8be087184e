#pragma once

#include <QObject>
#include <QTimer>

// Says in one diagnostic line when the desktop has no system tray shortly after start-up: without one, a
// closed dashboard can only be brought back by starting the program again. Tray hosts may start after the
// session's autostart programs, so a missing tray is looked for once more before anything is said.
// Main thread.
class TrayHostCheck final : public QObject
{
public:
    static constexpr int defaultDelayMs = 5000;
    static constexpr const char* noTrayLine =
        "No system tray found: Bonkly has no tray icon, and a closed dashboard comes back only by starting Bonkly "
        "again. On GNOME, install and enable the AppIndicator extension (gnome-shell-extension-appindicator).";

    explicit TrayHostCheck(int delayMs = defaultDelayMs, QObject* parent = nullptr);

    // Looks now and, without a tray, once more after the delay; only that second look logs.
    void start();

private:
    void lookAgain();

    QTimer m_secondLook;
};
