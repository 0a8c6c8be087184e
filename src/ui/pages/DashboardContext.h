#pragma once

#include "ui/pages/DashboardServices.h"

#include <QString>
#include <QtGlobal>

class Notifications;
class SettingsStore;
class SlapController;

// Where the dashboard's own hook installer works: the same files as the application delegate's.
struct CodexInstallerConfiguration
{
    QString home;
    QString dataHome;
    quint16 reactionServerPort;
};

// What the dashboard's views are built from. The delegate owns everything referred to here and outlives
// the window.
struct DashboardContext
{
    SettingsStore& settings;
    SlapController& controller;
    Notifications& notifications;
    CodexInstallerConfiguration codexInstaller;
    DashboardServices services;
    // The installed guide that tells how to let the program read the sensor.
    QString sensorGuide = {};
};
