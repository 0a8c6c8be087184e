/*
 * Forwards a slot call to a stored function; being the context's child, the relay is deleted with
 * it.
 */
#include "ui/controls/BindingRelay.h"

BindingRelay::BindingRelay(std::function<void()> onChange, QObject* context)
    : QObject(context)
    , m_onChange(std::move(onChange))
{}

QMetaMethod BindingRelay::fireMethod()
{
    // The lookup is by signature text, so renaming the slot or giving it parameters must be
    // matched here.
    return staticMetaObject.method(staticMetaObject.indexOfSlot("fire()"));
}

void BindingRelay::fire()
{
    m_onChange();
}
