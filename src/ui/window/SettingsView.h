#pragma once

#include <QWidget>

struct DashboardContext;

// The settings content on its own: the main layout, for a host that is not the dashboard window.
class SettingsView final : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsView(DashboardContext& context, QWidget* parent = nullptr);
};
