#pragma once

#include "app/AppDelegate.h"

#include <QString>
#include <filesystem>

// Builds the engine from this machine's real parts: the motion, lid and USB sensors over sysfs, /dev and
// /proc, the audio output, the effects over every screen and the action runner. Main thread.
class MachineEngineFactory
{
public:
    struct Roots
    {
        std::filesystem::path sysfs;
        std::filesystem::path dev;
        std::filesystem::path proc;
        QString resourceFolder; // the built-in voice packs and agent sounds
    };

    MachineEngineFactory(AppDelegate::Environment environment, Roots roots);

    // The installed resources below the prefix when they exist, else those of the source tree.
    static QString resourceFolder(const QString& installPrefix);

    AppDelegate::Engine operator()(SettingsStore& settings, Notifications& notifications) const;

private:
    AppDelegate::Environment m_environment;
    Roots m_roots;
};
