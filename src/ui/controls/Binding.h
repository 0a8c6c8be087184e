#pragma once

#include "ui/controls/BindingRelay.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>
#include <functional>
#include <utility>

// A two-way binding to one value owned elsewhere: read it, write an edit into it, and hear when it changes.
// Controls are given bindings and keep no value of their own. Main thread.
template <class T> class Binding
{
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // Connects `onChange` to the value's change announcement for as long as `context` lives.
    using Observer = std::function<void(QObject* context, std::function<void()> onChange)>;

    Binding(Getter get, Setter set, Observer observe)
        : m_get(std::move(get))
        , m_set(std::move(set))
        , m_observe(std::move(observe))
    {}

    // The Q_PROPERTY `name` of `object`, which must be writable, of type T and have a NOTIFY signal.
    static Binding property(QObject& object, const char* name)
    {
        const QMetaObject* meta = object.metaObject();
        const int index = meta->indexOfProperty(name);
        const QMetaProperty property = index < 0 ? QMetaProperty() : meta->property(index);
        if (!property.isValid() || !property.isWritable() || !property.hasNotifySignal() ||
            property.metaType() != QMetaType::fromType<T>())
            qFatal("Binding: %s has no writable, notifying property \"%s\" of that type", meta->className(), name);
        QObject* source = &object;
        return Binding([source, property] { return property.read(source).template value<T>(); },
                       [source, property](const T& value) { property.write(source, QVariant::fromValue(value)); },
                       [source, property](QObject* context, std::function<void()> onChange) {
                           QObject::connect(source,
                                            property.notifySignal(),
                                            new BindingRelay(std::move(onChange), context),
                                            BindingRelay::fireMethod());
                       });
    }

    // A value with a getter, a setter and a change signal of its own (the dashboard's view-local values).
    template <class Object, class Result, class Argument, class... SignalArguments>
    static Binding member(Object& object,
                          Result (Object::*get)() const,
                          void (Object::*set)(Argument),
                          void (Object::*changed)(SignalArguments...))
    {
        Object* source = &object;
        return Binding([source, get] { return T((source->*get)()); },
                       [source, set](const T& value) { (source->*set)(value); },
                       [source, changed](QObject* context, std::function<void()> onChange) {
                           QObject::connect(source, changed, context, [onChange = std::move(onChange)] { onChange(); });
                       });
    }

    T value() const { return m_get(); }
    void setValue(const T& value) const { m_set(value); }
    void observe(QObject* context, std::function<void()> onChange) const { m_observe(context, std::move(onChange)); }

    // The same value seen through a conversion each way (for example a number shown as an option).
    template <class U> Binding<U> map(std::function<U(const T&)> to, std::function<T(const U&)> from) const
    {
        const Binding self = *this;
        return Binding<U>([self, to] { return to(self.value()); },
                          [self, from](const U& value) { self.setValue(from(value)); },
                          m_observe);
    }

private:
    Getter m_get;
    Setter m_set;
    Observer m_observe;
};
