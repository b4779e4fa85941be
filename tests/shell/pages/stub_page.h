// Stand-in pages for the view's tests: each records the calls the view makes, in one shared list, and
// offers the page interface's signals so that the wiring can be seen to carry them.
#pragma once

#include "zv_rows.h"
#include "zv_table.h"
#include "zv_types.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

// Every call of every stand-in page, as "object_name.operation" or "object_name.operation:detail".
QStringList& page_calls();

// Calls made by the view go to the shared list, while data that arrives through the slot stays in
// the page's own m_received. The answers a page gives come from plain members, which a test sets
// beforehand.
class stub_page : public QWidget
{
    Q_OBJECT

public:
    stub_page(QWidget* parent, QString form_text, QString display_levels)
        : QWidget(parent), m_form_text(form_text), m_display_levels(display_levels)
    {}

    // The object name is read at each call, so it must be set before the view uses the page:
    // "page_a" and "clear" give "page_a.clear", and without a name the entry starts with the dot.
    void note(const QString& call) { page_calls() << objectName() + QStringLiteral(".") + call; }

    void clear() { note(QStringLiteral("clear")); }
    // Gives the same prepared answer as user_save, false unless a test changes it; only the
    // recorded detail, "ask" or "send", depends on the argument.
    bool check_for_save(bool ask)
    {
        note(QStringLiteral("check_for_save:") + (ask ? QStringLiteral("ask") : QStringLiteral("send")));
        return m_save_answer;
    }
    bool user_save(bool ask)
    {
        note(QStringLiteral("user_save:") + (ask ? QStringLiteral("ask") : QStringLiteral("send")));
        return m_save_answer;
    }
    int unsent_create_rows() const { return m_create_rows; }
    // Builds the tag from the object name, so that each page's part can be recognised in a joined
    // text. The call itself is not recorded.
    QString find_display_level() { return QStringLiteral("<") + objectName() + QStringLiteral("_dl/>"); }
    void sparkle() { note(QStringLiteral("sparkle")); }
    // Records the types in full but only the length of the list: types "a" and "b" with three
    // entries give "update_data:a,b|3".
    void update_data(QStringList types, QStringList list)
    {
        note(QStringLiteral("update_data:") + types.join(QLatin1Char(',')) + QStringLiteral("|") +
             QString::number(list.size()));
    }

    QString m_form_text;
    QString m_display_levels;
    QString m_connection_name;
    bool m_save_answer = false;
    int m_create_rows = 0;
    QStringList m_received;

signals:
    void msg_display(QString);
    void call_to_connection_signal(QString, int);
    void text_pulse(QString);

public slots:
    void data_available_slot(QString type, QString data) { m_received << type + QStringLiteral(":") + data; }
};

// Not a stub_page: its entries carry the fixed prefix "editor." whatever the object name is, so
// two editors cannot be told apart in the list.
class zv_edit : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    void edit_call(QString command) { page_calls() << QStringLiteral("editor.edit_call:") + command; }
    bool m_station_connection = false;
    bool m_check_published_images = false;
    QString m_database_folder;
    QString m_connection_name;
};

// Log views share the prefix "log_view." in the call list; which of them got some data shows only
// in its own m_received.
class zv_log_view : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    void edit_call(QString command) { page_calls() << QStringLiteral("log_view.edit_call:") + command; }
    QString m_database_folder;
    QStringList m_received;

public slots:
    void data_available_slot(QString type, QString data) { m_received << type + QStringLiteral(":") + data; }
};
