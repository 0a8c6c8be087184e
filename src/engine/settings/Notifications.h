#pragma once

#include <QObject>

class SettingsStore;

// The program's notification centre: one object, created by the application delegate and handed to every
// poster and observer. Posting is emitting the signal; observers connect on the main thread with direct
// connections, so each runs synchronously inside the post, as a notification centre delivers.
class Notifications : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // After every persisted assignment of a setting but the slap count, and after a rule is saved.
    void settingsChanged(SettingsStore* store);
    // Posted by whoever changed the slap count (the controller after a counted slap, the count resets).
    void slapCountChanged();
    // After onboardingComplete was assigned true.
    void onboardingCompleted();
};
