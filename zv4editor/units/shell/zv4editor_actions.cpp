#include "zv4editor.h"

#include "zv_connect.h"
#include "zv_connections.h"
#include "zv_dock.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_page_interface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>

namespace {

// The widget with the keyboard focus and its ancestors, at most 15 widgets.
QList<QWidget*> focus_chain()
{
    QList<QWidget*> chain;
    for (QWidget* widget = QApplication::focusWidget(); widget && chain.size() < 15;
         widget = widget->parentWidget())
        chain << widget;
    return chain;
}

void delete_forward(QLineEdit* field)
{
    field->del();
}

template <typename Field>
void delete_forward(Field* field)
{
    field->textCursor().deleteChar();
}

// The Edit menu's one-letter commands on a plain text field.
template <typename Field>
void text_field_command(Field* field, const QString& command)
{
    if (command == QLatin1String("x"))
        field->cut();
    else if (command == QLatin1String("c"))
        field->copy();
    else if (command == QLatin1String("v"))
        field->paste();
    else if (command == QLatin1String("a"))
        field->selectAll();
    else if (command == QLatin1String("r"))
        delete_forward(field);
}

// The focused table outside the editor and the log view (whose edit_call takes the menu's commands).
QAbstractItemView* focused_table()
{
    const QList<QWidget*> chain = focus_chain();
    for (QWidget* widget : chain)
        if (widget->objectName() == QLatin1String("edit_class"))
            return nullptr;
    return chain.isEmpty() ? nullptr : qobject_cast<QAbstractItemView*>(chain.first());
}

// The Edit menu's keys that a table acts on itself: select all, copy and delete (with Backspace), by
// which a create table empties its chosen cells.
bool is_table_key(const QKeyEvent* key)
{
    return key->matches(QKeySequence::Delete) || key->matches(QKeySequence::SelectAll) ||
           key->matches(QKeySequence::Copy) ||
           (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier);
}

// A command of the menu, chosen with the mouse while a table has the focus, goes to the table as its
// key; the table's override of the menu's keys (eventFilter) lets it through.
void table_command(QAbstractItemView* table, const QString& command)
{
    int key = 0;
    if (command == QLatin1String("r"))
        key = Qt::Key_Delete;
    else if (command == QLatin1String("a"))
        key = QKeySequence(QKeySequence::SelectAll)[0];
    else if (command == QLatin1String("c"))
        key = QKeySequence(QKeySequence::Copy)[0];
    if (key == 0)
        return;
    QKeyEvent press(QEvent::KeyPress, key & ~int(Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask)));
    if (is_table_key(&press))
        QCoreApplication::sendEvent(table, &press);
}

} // namespace

zv_dock* zv4editor::create_dock(QString last_connection, QString display_levels)
{
    auto* view = new zv_dock(spec_text(QStringLiteral("default_view_name")), this, m_specification.m_text,
                             m_connections, last_connection, display_levels);
    connect(this, &zv4editor::update_connection_menus, view, &zv_dock::update_connections);
    view->setAllowedAreas(Qt::LeftDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, view);
    m_views.append(view);
    // A view's page and place are written when they change, not only at quit.
    if (view->m_view_combo)
        connect(view->m_view_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv4editor::save_layout_later);
    connect(view, &QDockWidget::topLevelChanged, this, &zv4editor::save_layout_later);
    connect(view, &QDockWidget::dockLocationChanged, this, &zv4editor::save_layout_later);
    save_layout_later();
    return view;
}

void zv4editor::new_dock()
{
    if (m_views.size() >= 10) {
        if (m_message)
            m_message->display(spec_text(QStringLiteral("maximum_views_warning")));
        return;
    }
    zv_dock* view = create_dock(QString(), m_configuration.get_string(QStringLiteral("base_dock_display")));
    if (!m_views.isEmpty() && m_views.first() != view)
        tabifyDockWidget(m_views.first(), view);
    view->show();
    view->raise();
}

void zv4editor::dock_closed(zv_dock* dock)
{
    m_views.removeAll(dock);
    dock->deleteLater();
    save_layout_later();
}

void zv4editor::reset_size_minimum(QSize new_minimum)
{
    const QSize minimum = new_minimum.expandedTo(QSize(740, 440));
    setMinimumSize(minimum);
    for (zv_dock* view : qAsConst(m_views))
        view->setMinimumSize(minimum - QSize(40, 40));
}

void zv4editor::display_connections()
{
    // The dialog says itself that no keyring answered: the message would only tell it again, behind it.
    if (m_message && m_message->isVisible() &&
        m_message->m_label->text() == spec_text(QStringLiteral("no_keyring_warning")))
        m_message->display(QString());
    if (m_connections_dialog) {
        m_connections_dialog->show();
        m_connections_dialog->raise();
        return;
    }
    m_connections_dialog = new zv_connections(this, m_connections, m_database_folder, m_specification.m_text);
    connect(m_connections_dialog, &zv_connections::warning_message, this,
            &zv4editor::message_from_connection);
    connect(m_connections_dialog, &zv_connections::pref_help, this, &zv4editor::preference_help);
    connect(m_connections_dialog, &zv_connections::connection_from_dialog, this,
            &zv4editor::connection_from_dialog_slot);
    m_connections_dialog->move(x() + (width() - m_connections_dialog->width()) / 2,
                               y() + (height() - m_connections_dialog->height()) / 2);
    m_connections_dialog->show();
    if (m_connections_dialog->m_update_check_box) {
        m_connections_dialog->m_update_check_box->setChecked(
            m_configuration.get_int(QStringLiteral("do_not_check_for_updates")) == 1);
        connect(m_connections_dialog, &zv_connections::edit_update_check, this, &zv4editor::edit_update_slot);
    }
}

void zv4editor::show_log_on(quint16 array_number)
{
    display_connections();
    m_connections_dialog->display_connection(array_number);
    m_connections_dialog->m_connection_list->setCurrentRow(array_number);
    if (auto* tabs = m_connections_dialog->findChild<QTabWidget*>(QStringLiteral("tabs")))
        tabs->setCurrentIndex(0);
    if (auto* password = m_connections_dialog->findChild<QLineEdit*>(QStringLiteral("password")))
        password->setFocus(Qt::OtherFocusReason);
}

void zv4editor::new_connection_to_add(zv_connect* connection)
{
    emit update_connection_menus(connection);
    if (!connection)
        return;
    m_connections.append(connection);
    connect(connection, &zv_connect::warning_message, this, &zv4editor::message_from_connection);
    // Asked after the warning, outside the connection's own call.
    connect(connection, &zv_connect::log_on_again_offered, this, &zv4editor::offer_log_on_again,
            Qt::QueuedConnection);
    connect(connection, &zv_connect::need_log_on_details, this, &zv4editor::show_log_on);
    connect(connection, &zv_connect::update_live_connections, this, &zv4editor::update_live_connection_list);
    connection->m_live_addresses = m_live_connections.join(QLatin1Char(' '));
}

void zv4editor::message_from_connection(QString msg)
{
    if (m_message)
        m_message->display(msg);
}

void zv4editor::offer_log_on_again()
{
    QPointer<zv_connect> connection = qobject_cast<zv_connect*>(sender());
    if (!connection || connection->m_state != cs_disconnected)
        return;
    const auto answer =
        zv_modal::question(this, spec_text(QStringLiteral("application_title")),
                           connection->m_connection.get_string(QStringLiteral("connection_name")) +
                               QStringLiteral(" - ") + spec_text(QStringLiteral("log_on_again_question")),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // A connection the user logged on or removed meanwhile is left as it is.
    if (answer == QMessageBox::Yes && connection && connection->m_state == cs_disconnected)
        connection->change_state(cs_connected);
}

void zv4editor::update_live_connection_list(bool connecting, QString address)
{
    if (connecting)
        m_live_connections.append(address);
    else
        m_live_connections.removeAll(address);
    const QString live = m_live_connections.join(QLatin1Char(' '));
    for (zv_connect* connection : qAsConst(m_connections))
        connection->m_live_addresses = live;
}

void zv4editor::connection_from_dialog_slot(const QString connection_name)
{
    for (zv_dock* view : qAsConst(m_views)) {
        if (!view->isVisible() || !view->m_connection_combo)
            continue;
        const int index = view->m_connection_combo->findText(connection_name, Qt::MatchExactly);
        if (index >= 0)
            view->m_connection_combo->setCurrentIndex(index);
        return;
    }
}

void zv4editor::save_slot()
{
    // The status line counts the changes of every view's pages and sends the user here for them: each
    // view saves them all, the changes held after a refusal too; the view in the keyboard focus first.
    QList<zv_dock*> views;
    for (QWidget* widget : focus_chain())
        if (auto* view = qobject_cast<zv_dock*>(widget)) {
            views << view;
            break;
        }
    for (zv_dock* view : qAsConst(m_views))
        if (!views.contains(view))
            views << view;
    for (zv_dock* view : qAsConst(views))
        view->save_all(false);
    // The status line answers every save at once: saved, or what still waits.
    m_save_asked = true;
    update_save_status();
}

void zv4editor::edit_action(QString command)
{
    for (QWidget* widget : focus_chain()) {
        if (widget->objectName() == QLatin1String("edit_class") && zv_pages::edit_call(widget, command))
            return;
    }
    // Outside the editor and the log view the menu acts on the focused text field or table.
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        text_field_command(line, command);
    else if (auto* rich = qobject_cast<QTextEdit*>(focus))
        text_field_command(rich, command);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        text_field_command(plain, command);
    else if (QAbstractItemView* table = focused_table())
        table_command(table, command);
}

bool zv4editor::eventFilter(QObject* watched, QEvent* event)
{
    // The menu holds its keys window-wide and would take them from a table of the window (its own or a
    // floating view's) before the table saw them; the keys the table acts on itself stay the table's.
    if (event->type() == QEvent::ShortcutOverride && watched == QApplication::focusWidget() &&
        is_table_key(static_cast<QKeyEvent*>(event)) && focused_table() == watched) {
        QWidget* top = static_cast<QWidget*>(watched)->window();
        if (qobject_cast<QDockWidget*>(top) && top->parentWidget())
            top = top->parentWidget()->window();
        if (top == this) {
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void zv4editor::edit_menu_cut()
{
    edit_action(QStringLiteral("x"));
}

void zv4editor::edit_menu_copy()
{
    edit_action(QStringLiteral("c"));
}

void zv4editor::edit_menu_paste()
{
    edit_action(QStringLiteral("v"));
}

void zv4editor::edit_menu_duplicate()
{
    edit_action(QStringLiteral("d"));
}

void zv4editor::edit_menu_select_all()
{
    edit_action(QStringLiteral("a"));
}

void zv4editor::edit_menu_delete()
{
    edit_action(QStringLiteral("r"));
}

void zv4editor::context_help()
{
    for (zv_dock* view : qAsConst(m_views)) {
        if (view->isActiveWindow()) {
            view->show_help(QStringLiteral("context"));
            return;
        }
    }
}

void zv4editor::contents_help()
{
    for (zv_dock* view : qAsConst(m_views)) {
        if (view->isActiveWindow()) {
            view->show_help(QStringLiteral("index"));
            return;
        }
    }
}

void zv4editor::search_help()
{
    for (zv_dock* view : qAsConst(m_views)) {
        if (view->isActiveWindow())
            view->show_help(QStringLiteral("search"));
    }
}

void zv4editor::preference_help()
{
    for (zv_dock* view : qAsConst(m_views)) {
        if (view->isVisible())
            view->show_help(QStringLiteral("preferences"));
    }
}

void zv4editor::send_feedback()
{
    zv_modal::open_url(QUrl(spec_text(QStringLiteral("send_feedback.link"))));
}

void zv4editor::visit_website()
{
    zv_modal::open_url(QUrl(spec_text(QStringLiteral("web_site.link"))));
}

void zv4editor::show_log_file()
{
    zv_modal::open_url(QUrl::fromLocalFile(zv_string().find_folder(folder_library) +
                                           QStringLiteral("Zovira/logs/editor.log")));
}

void zv4editor::ask_about_editing()
{
    // Without a content page in the base view a Yes could not be acted on, so nothing is asked.
    if (m_views.isEmpty() || !m_views.first()->has_page(QStringLiteral("page_content")))
        return;
    const auto answer = zv_modal::question(this, spec_text(QStringLiteral("application_title")),
                                           spec_text(QStringLiteral("ask_about_editing")),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes || m_views.isEmpty() ||
        !m_views.first()->has_page(QStringLiteral("page_content")))
        return;
    zv_dock* base = m_views.first();
    base->combo_change(QStringLiteral("page_content"));
    if (QWidget* content = base->page(QStringLiteral("page_content")))
        zv_pages::content_show_previous(content);
}
