#pragma once

#include <QMetaMethod>
#include <QObject>
#include <functional>

// Carries a property's NOTIFY signal, which is known only at run time, to a function. Lives with the
// binding's context object, so the connection ends with it.
class BindingRelay final : public QObject
{
    Q_OBJECT

public:
    BindingRelay(std::function<void()> onChange, QObject* context);

    static QMetaMethod fireMethod();

public slots:
    void fire();

private:
    std::function<void()> m_onChange;
};
