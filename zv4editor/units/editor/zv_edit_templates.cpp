// The screen button's menu (a blank screen, duplicates, the screen templates of the content's size and
// of other sizes, saving as a template, deleting) and saving or deleting a screen template. A
// template is a content_edit record of no content, under an id of its own, with the name the user
// typed kept in "template_name".
#include "zv_edit.h"

#include "zv_action.h"
#include "zv_modal.h"
#include "zv_plain_text.h"
#include "zv_screen_transfer.h"
#include "zv_table.h"

#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString template_content = QStringLiteral("zv_special_template");
const int max_template_objects = 500;

// The name shown for a template: the typed name, or the id of a template saved before names were kept.
QString template_name(const zv_string& record)
{
    const QString name = record.get_string(QStringLiteral("template_name"));
    return zv_string::typed_text(name.isEmpty() ? record.get_string(QStringLiteral("zvid")) : name);
}

} // namespace

void zv_edit::screen_menu_changed()
{
    m_screen_menu_stale = true;
    if (m_tabs && m_layout_tab && m_tabs->currentWidget() == m_layout_tab)
        create_screen_menu();
}

void zv_edit::create_screen_menu()
{
    if (!m_content_edit_table || !m_screen_button)
        return;
    m_screen_menu_stale = false;
    if (QMenu* old = m_screen_button->menu()) {
        m_screen_button->setMenu(nullptr);
        old->clear();
        old->deleteLater();
    }
    auto* menu = new QMenu(m_screen_button);
    menu->setAttribute(Qt::WA_MacNormalSize);
    const QString size_text = screen_size_text();

    auto* blank =
        new zv_action(m_texts.get_string(QStringLiteral("ob_screen.create_blank")), menu, QString(), 0);
    connect(blank, SIGNAL(view_signal(QString, int)), this, SLOT(create_screen(QString, int)));
    menu->addAction(blank);
    auto* duplicate =
        new zv_action(m_texts.get_string(QStringLiteral("ob_screen.duplicate")), menu, QString(), 0);
    connect(duplicate, SIGNAL(view_signal(QString, int)), this, SLOT(duplicate_screen(QString, int)));
    menu->addAction(duplicate);
    menu->addSeparator();

    // Sorted by the name shown, case-sensitively; equal names by their record text.
    QStringList keyed;
    for (const QString& zvid : m_cid_hash.values(template_content)) {
        const zv_string record(m_content_edit_table->get_record(zvid));
        if (record.is_empty() || record.get_int(QStringLiteral("status")) == -1)
            continue;
        keyed << template_name(record) + QStringLiteral("zvbreak_point") + record.m_text;
    }
    keyed.sort(Qt::CaseSensitive);
    m_templates.clear();
    for (const QString& key : qAsConst(keyed))
        m_templates << key.mid(key.indexOf(QLatin1String("zvbreak_point")) + 13);
    QList<zv_action*> other_sizes;
    for (const QString& text : qAsConst(m_templates)) {
        const zv_string record(text);
        auto* item = new zv_action(template_name(record), menu, record.get_string(QStringLiteral("zvid")), 0);
        connect(item, SIGNAL(view_signal(QString, int)), this, SLOT(create_screen(QString, int)));
        if (record.get_string(QStringLiteral("template_screen_size")) == size_text)
            menu->addAction(item);
        else
            other_sizes << item;
    }
    if (!other_sizes.isEmpty()) {
        QMenu* sizes = menu->addMenu(m_texts.get_string(QStringLiteral("ob_screen.other_sizes")));
        for (zv_action* item : qAsConst(other_sizes)) {
            item->setParent(sizes);
            sizes->addAction(item);
        }
    }
    if (m_settings.get_int(QStringLiteral("who_creates_screen_templates"), 4) <= m_user_type) {
        menu->addSeparator();
        menu_action(menu, QStringLiteral("ob_screen.save_template"), SLOT(save_as_template()));
    }
    menu->addSeparator();
    menu_action(menu, QStringLiteral("ob_screen.delete"), SLOT(delete_screen()));
    m_screen_button->setMenu(menu);
}

void zv_edit::save_as_template()
{
    bool accepted = false;
    const QString typed =
        zv_modal::text(this, m_texts.get_string(QStringLiteral("ob_screen.dialog_title")),
                       m_texts.get_string(QStringLiteral("ob_screen.dialog_text")), QString(), &accepted)
            .simplified();
    if (!accepted)
        return;
    const QString title = question_title();
    // The live template of a typed name, if there is one.
    auto find_template = [this](const QString& name) -> QString {
        for (const QString& text : qAsConst(m_templates))
            if (template_name(zv_string(text)) == name)
                return zv_string(text).get_string(QStringLiteral("zvid"));
        return QString();
    };
    if (typed.contains(QLatin1String("delete delete"))) {
        const QString name = QString(typed).remove(QStringLiteral("delete delete")).simplified();
        const QString zvid = find_template(name);
        if (zvid.isEmpty())
            return;
        // A template belongs to no version: the lock of the version on display does not hold it.
        const bool was_locked = m_version_read_only;
        m_version_read_only = false;
        // No undo step: it would land on the undo list of the screen being edited.
        add_change_to_queue(zvid, QString(), QStringLiteral("status"), QStringLiteral("-1"), QString(),
                            QString());
        m_version_read_only = was_locked;
        emit check_for_content_save(true);
        return;
    }
    if (typed.isEmpty()) {
        zv_modal::warning(this, title, m_texts.get_string(QStringLiteral("template_name_empty_warning")));
        return;
    }
    zv_screen* screen = shown_screen();
    if (!screen || screen->m_saved_data.is_empty())
        return;
    QString zvid = find_template(typed);
    if (!zvid.isEmpty()) {
        const auto answer =
            zv_modal::question(this, title,
                               zv_plain_text(m_texts.get_string(QStringLiteral("template_replace_question")) +
                                             QStringLiteral("\n\n") + typed),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    } else {
        zvid = m_texts.generate_unique_id(QStringLiteral("template"));
    }
    zv_string record(
        zv_screen_transfer::renew_record_objects(screen->m_saved_data.m_text, max_template_objects));
    record.set(QStringLiteral("content_id"), template_content);
    record.set(QStringLiteral("zvid"), zvid);
    record.set(QStringLiteral("template_name"), zv_string::stored_text(typed));
    record.remove(QStringLiteral("flagged"));
    record.remove(QStringLiteral("flagged_by"));
    record.set(QStringLiteral("template_screen_size"), screen_size_text());
    request_new_screen(zvid, record.m_text, save_time_out_ms);
}
