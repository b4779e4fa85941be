// The tree's context menus: on the next version's row the report, export and import, copying and
// pasting all screens, the version-3 import and copying the lending content's pass rules; on a
// screen of the next version copying the selected screens and pasting. Built apart from the
// dispatch of the chosen item's data text, so that no menu has to run for a test.
#include "zv_edit.h"

#include "zv_screen_transfer.h"
#include "zv_screen_tree.h"
#include "zv_sparkle.h"
#include "zv_tree_item.h"

#include <QCursor>
#include <QFile>
#include <QMenu>

namespace {

QAction* add_item(QMenu* menu, const QString& text, const QString& data)
{
    QAction* action = menu->addAction(text);
    action->setData(data);
    return action;
}

} // namespace

QMenu* zv_edit::build_tree_menu(zv_tree_item* row)
{
    if (!m_tree || !row)
        return nullptr;
    const bool clipboard = QFile::exists(zv_screen_transfer::clipboard_path());
    auto text = [this](const char* key) { return m_texts.get_string(QLatin1String(key)); };
    if (row->m_kind == tree_next_version) {
        auto* menu = new QMenu(m_tree);
        add_item(menu, text("display_content_report.menu"), QStringLiteral("display_report"));
        if (m_user_type == user_super_user) {
            add_item(menu, text("export_screens.menu"), QStringLiteral("export_screens"));
            add_item(menu, text("import_screens.menu"), QStringLiteral("import_screens"));
        }
        add_item(menu, text("copy_screens.menu"), QStringLiteral("copy_screens"));
        add_item(menu, text("paste_screens.menu"), QStringLiteral("paste_screens"))->setEnabled(clipboard);
        add_item(menu, text("import_v3_screens.menu"), QStringLiteral("import_v3_screens"));
        if (!m_pass_rules_source_name.isEmpty())
            add_item(menu,
                     text("copy_pass_rules.menu") + QLatin1Char(' ') +
                         zv_string::typed_text(m_pass_rules_source_name),
                     QStringLiteral("copy_pass_rules"));
        return menu;
    }
    if (row->m_kind == tree_next_version_screen) {
        auto* menu = new QMenu(m_tree);
        add_item(menu, text("copy_individual_screen.menu"), QStringLiteral("copy_individual_screen"));
        add_item(menu, text("paste_individual_screen.menu"), QStringLiteral("paste_individual_screen"))
            ->setEnabled(clipboard);
        return menu;
    }
    return nullptr;
}

void zv_edit::dispatch_tree_menu(const QString& data)
{
    if (data == QLatin1String("display_report")) {
        display_content_report();
    } else if (data == QLatin1String("export_screens")) {
        export_screens();
    } else if (data == QLatin1String("import_screens")) {
        import_screens();
    } else if (data == QLatin1String("copy_screens")) {
        copy_screens(QStringList());
    } else if (data == QLatin1String("paste_screens") || data == QLatin1String("paste_individual_screen")) {
        paste_screens(true);
    } else if (data == QLatin1String("import_v3_screens")) {
        import_v3_screens();
    } else if (data == QLatin1String("copy_pass_rules")) {
        copy_pass_rules();
    } else if (data == QLatin1String("copy_individual_screen")) {
        if (m_tree && dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)))
            copy_screens(selected_next_version_screens());
    }
}

void zv_edit::tree_content_menu(QPoint pos)
{
    if (!m_tree)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    QMenu* menu = build_tree_menu(dynamic_cast<zv_tree_item*>(m_tree->itemAt(pos)));
    if (!menu)
        return;
    QAction* chosen = menu->exec(QCursor::pos());
    const QString data = chosen ? chosen->data().toString() : QString();
    if (!data.isEmpty())
        dispatch_tree_menu(data);
    delete menu;
}

void zv_edit::copy_pass_rules()
{
    if (m_read_only || m_content_read_only || m_content_id.isEmpty() || m_pass_rules_source_name.isEmpty())
        return;
    const zv_string source(m_pass_rules_source);
    // Queued, not written into the stored record: until the station has them a No or a refusal shows
    // the stored rules again, and every "differs" test still compares with what the station holds.
    for (const QString& key : {QStringLiteral("pass_rules"), QStringLiteral("zvcats")})
        send_content_change(key, source.get_string(key));
    if (m_current_version != -1)
        return;
    const zv_string working = working_record();
    display_categories(working, true);
    display_pass_rules(working.m_text, true);
}
