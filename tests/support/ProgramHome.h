#pragma once

#include "app/AppDelegate.h"
#include "app/MachineEngineFactory.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/TempHome.h"

#include <functional>
#include <memory>

class AlertPresenter;

// The program's set-up in a temporary HOME: the environment the delegate is given, installed nowhere, and
// empty sysfs, /dev and /proc trees below HOME, so the machine has no sensors unless a test brings its own.
class ProgramHome
{
public:
    ProgramHome();

    const TempHome& home() const { return m_home; }
    // Writes user defaults before the program reads them.
    void store(const std::function<void(IniUserDefaults&)>& stored) const;

    // `port`: the reaction server's (0: any free one).
    AppDelegate::Environment environment(quint16 port = 0) const;
    // The empty trees, with the built-in resources of the build tree.
    MachineEngineFactory::Roots roots() const;

    // The delegate over the real engine, launched; the caller ends it with applicationWillTerminate.
    std::unique_ptr<AppDelegate> launch(std::unique_ptr<AlertPresenter> alerts,
                                        quint16 port = 0,
                                        const MachineEngineFactory::Roots* roots = nullptr) const;

private:
    TempHome m_home;
};
