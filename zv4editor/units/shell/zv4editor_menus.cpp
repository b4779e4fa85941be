#include "zv4editor.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Alt and the first letter open a menu, unless the text names its own key.
QString with_mnemonic(const QString& title)
{
    return title.contains(QLatin1Char('&')) || title.isEmpty() ? title : QStringLiteral("&") + title;
}

} // namespace

void zv4editor::build_menus()
{
    const auto add = [this](QMenu* menu, const QString& text, void (zv4editor::*slot)(),
                            const QList<QKeySequence>& keys = {}) {
        auto* action = new QAction(text, this);
        if (!keys.isEmpty())
            action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, slot);
        menu->addAction(action);
        return action;
    };
    const auto native = [](const char* text) {
        return QKeySequence(QString::fromLatin1(text), QKeySequence::NativeText);
    };
    // The menus' two groups of texts, each taken once from the specification and read from there.
    const zv_string main_texts(spec_text(QStringLiteral("main_app_strings")));
    const zv_string edit_texts(spec_text(QStringLiteral("ob_edit")));
    const auto menu_text = [&main_texts](const QString& key) { return main_texts.get_string(key); };
    const auto edit_text = [&edit_texts](const char* key) {
        return edit_texts.get_string(QString::fromLatin1(key));
    };

    m_file_menu = menuBar()->addMenu(with_mnemonic(menu_text(QStringLiteral("file_menu_label"))));
    m_connections_action = new QAction(menu_text(QStringLiteral("connections_menu_label")), this);
    m_connections_action->setMenuRole(QAction::PreferencesRole);
    connect(m_connections_action, &QAction::triggered, this, &zv4editor::display_connections);
    m_connections_action->setEnabled(false);
    m_file_menu->addAction(m_connections_action);
    m_file_menu->addSeparator();
    add(m_file_menu, menu_text(QStringLiteral("new_view_menu_label")), &zv4editor::new_dock);
    add(m_file_menu, menu_text(QStringLiteral("save_menu_label")), &zv4editor::save_slot,
        QKeySequence::keyBindings(QKeySequence::Save));
    m_file_menu->addSeparator();
    add(m_file_menu, menu_text(QStringLiteral("quit_menu_label")), &zv4editor::quit_action,
        QKeySequence::keyBindings(QKeySequence::Quit));

    QMenu* edit_menu = menuBar()->addMenu(with_mnemonic(edit_text("button")));
    add(edit_menu, edit_text("cut"), &zv4editor::edit_menu_cut, QKeySequence::keyBindings(QKeySequence::Cut));
    add(edit_menu, edit_text("copy"), &zv4editor::edit_menu_copy,
        QKeySequence::keyBindings(QKeySequence::Copy));
    add(edit_menu, edit_text("paste"), &zv4editor::edit_menu_paste,
        QKeySequence::keyBindings(QKeySequence::Paste));
    add(edit_menu, edit_text("duplicate"), &zv4editor::edit_menu_duplicate, {native("Ctrl+D")});
    add(edit_menu, edit_text("delete"), &zv4editor::edit_menu_delete,
        QKeySequence::keyBindings(QKeySequence::Delete) << QKeySequence(Qt::Key_Backspace));
    edit_menu->addSeparator();
    add(edit_menu, edit_text("select_all"), &zv4editor::edit_menu_select_all,
        QKeySequence::keyBindings(QKeySequence::SelectAll));

    QMenu* help_menu =
        menuBar()->addMenu(with_mnemonic(menu_text(QStringLiteral("help_menu_label"))) + QStringLiteral(" "));
    add(help_menu, menu_text(QStringLiteral("help_on_this")), &zv4editor::context_help,
        {native("F1"), native("Ctrl+H")});
    add(help_menu, menu_text(QStringLiteral("help_contents")), &zv4editor::contents_help);
    add(help_menu, menu_text(QStringLiteral("help_search")), &zv4editor::search_help);
    help_menu->addSeparator();
    // Support mode: a saved user name that ends in the mark adds the log file to the Help menu.
    if (m_configuration.m_text.contains(QStringLiteral("(w)</username>"))) {
        add(help_menu, QStringLiteral("Show Log File"), &zv4editor::show_log_file);
        help_menu->addSeparator();
    }
    add(help_menu, menu_text(QStringLiteral("send_feedback.label")), &zv4editor::send_feedback);
    add(help_menu, menu_text(QStringLiteral("web_site.label")), &zv4editor::visit_website);
}
