#pragma once

#include "ui/controls/Binding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>

class DropdownPill;

// A labelled pull-down choice. Untyped, it shows titles and reports the chosen row; `bind` offers a list of
// typed options with their titles for a binding of one option. Main thread.
class CustomDropdown final : public QWidget
{
    Q_OBJECT

public:
    explicit CustomDropdown(const QString& label, QWidget* parent = nullptr);

    void setTitles(const QStringList& titles);
    void setSelection(const QString& title, int row);
    QString selectedTitle() const;
    DropdownPill* pill() const { return m_pill; }

    // `options` in display order, titled by `displayName`; options are told apart by their own equality.
    // A selection among none of them still shows its title.
    template <class Option>
    void bind(const Binding<Option>& selection,
              const QList<Option>& options,
              const std::function<QString(const Option&)>& displayName)
    {
        QStringList titles;
        for (const Option& option : options)
            titles.append(displayName(option));
        setTitles(titles);
        const auto show = [this, selection, options, displayName] {
            const Option current = selection.value();
            const auto found = std::find(options.begin(), options.end(), current);
            setSelection(displayName(current), found == options.end() ? -1 : int(found - options.begin()));
        };
        show();
        selection.observe(this, show);
        connect(this, &CustomDropdown::optionChosen, this, [selection, options](int row) {
            selection.setValue(options.at(row));
        });
    }

signals:
    void optionChosen(int row);

private:
    DropdownPill* m_pill;
};
