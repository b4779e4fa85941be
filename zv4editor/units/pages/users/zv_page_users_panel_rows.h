// The row pattern of a result's detail panel, shared by the files that build its sections: section
// titles, item rows and spacer labels, each on the next free grid row of the panel.
#pragma once

#include "zv_page_users.h"

#include <QFont>
#include <QLabel>

// A person of a result record (completer, amender, canceller): "first last (username)".
inline QString result_person(const zv_string& record)
{
    return record.get_string(QStringLiteral("in_first_name")) + QStringLiteral(" ") +
           record.get_string(QStringLiteral("in_last_name")) + QStringLiteral(" (") +
           record.get_string(QStringLiteral("in_username")) + QStringLiteral(")");
}

struct zv_page_users::s_panel_rows
{
    s_result_display& display;
    const zv_string& spec;
    QFont bold;
    bool marks_hidden = false;
    QString link_id;
    int last = 3; // the last grid row used

    QString text(const char* key) const { return spec.get_string(QString::fromLatin1(key)); }
    QString item_title(const char* key) const { return QStringLiteral(" ") + text(key); }
    QLabel* make(const QString& label_text) const
    {
        auto* label = new QLabel(label_text, display.panel);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    void put(QWidget* widget, int row, int column, Qt::Alignment alignment = Qt::Alignment()) const
    {
        display.grid->addWidget(widget, row, column, alignment);
    }

    QLabel* section(const char* key, QList<QPointer<QWidget>>& list)
    {
        QLabel* title = make(text(key));
        title->setFont(bold);
        put(title, ++last, 0);
        list << title;
        return title;
    }
    QLabel* section(const char* key) { return section(key, display.detail_widgets); }

    // An item row on the next row: " " + the key's text, then the value; the title goes to title.
    QLabel* item(const char* key, const QString& value, QPointer<QLabel>& title,
                 QList<QPointer<QWidget>>& list, Qt::Alignment alignment = Qt::Alignment())
    {
        ++last;
        title = make(item_title(key));
        QLabel* value_label = make(value);
        put(title, last, 0, alignment);
        put(value_label, last, 1, alignment);
        list << title.data() << value_label;
        return value_label;
    }
    QLabel* item(const char* key, const QString& value, QPointer<QLabel>& title)
    {
        return item(key, value, title, display.detail_widgets);
    }

    QLabel* spacer(QList<QPointer<QWidget>>& list)
    {
        QLabel* label = make(QStringLiteral(" "));
        label->setMaximumHeight(1);
        put(label, ++last, 0);
        list << label;
        display.spacer_labels << label;
        return label;
    }
    QLabel* spacer() { return spacer(display.detail_widgets); }
};

// Whether a widget of a result panel is shown: its own state, whatever the page's tab or view shows.
inline bool panel_shows(const QWidget* widget)
{
    return widget && !widget->isHidden();
}
