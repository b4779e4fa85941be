// The content page's global edits of found records, the export of the found list and the creation of
// new content records.
#include "zv_content_records.h"
#include "zv_page_common.h"
#include "zv_page_content.h"

#include "zv_action.h"
#include "zv_modal.h"
#include "zv_sparkle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTimer>

using namespace zv_page_common;

namespace {

// Applies one chosen value to many found records, writes the found list out as tab-separated text,
// and requests new content records. A global edit gathers record ids from the rows of
// m_found_table, asks for confirmation, puts one change per suitable record into the queue, and
// asks again before saving. Creation builds a record from a default in the settings, disables the
// create buttons and sends the record over the connection, with a timer to enable the buttons
// again. Both paths use the same kinds of text keys: the combo data decides which edit runs, and
// the menu id decides which default record is taken.
constexpr int create_time_out_ms = 20000;
const char cuid_alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// Counts 26 letters and 10 digits. It has to follow the string above by hand, because sizeof would
// also count the terminating null and give 37.
constexpr int cuid_alphabet_size = 36;

// One row per kind of content that can be created. The menu and create_content both read this
// table, so a new kind needs only a row here plus its texts and its default record.
struct s_content_type
{
    // Serves both as the lookup key in create_content and as the ending of the menu text key, as
    // in create_menu.exam.
    const char* id;
    // Key of the default record in m_settings, whereas name_key is looked up in m_spec.
    const char* default_record;
    const char* name_key;
    // True when a new record also needs a first screen and a cuid.
    bool screens;
};

const s_content_type content_types[] = {
    {"exam", "default_exam_content_record", "create_exam_name_label", true},
    {"lesson", "default_lesson_content_record", "create_lesson_name_label", true},
    {"survey", "default_survey_content_record", "create_survey_name_label", true},
    {"course", "default_course_content_record", "create_course_name_label", false},
    {"message", "default_message_content_record", "create_message_name_label", false},
};

// Up to six characters of the alphabet from a generator seeded with the time in whole seconds; a draw
// in the topmost values adds nothing, so an id may be shorter.
QString content_unique_id()
{
    QRandomGenerator generator(quint32(QDateTime::currentSecsSinceEpoch()));
    // 2147483647 / 36 is 59652323, so a draw of 59652323 gives q = 1 and the letter b. Draws from
    // 2147483628 upwards give q = 36, which lies outside the alphabet and is dropped by the test
    // below.
    const quint32 divisor = qMax(1U, 2147483647U / cuid_alphabet_size);
    QString id;
    for (int draw = 0; draw < 6; ++draw) {
        const quint32 q = quint32(generator.bounded(2147483648U)) / divisor;
        if (q < quint32(cuid_alphabet_size))
            id += QLatin1Char(cuid_alphabet[q]);
    }
    return id;
}

} // namespace

void zv_page_content::build_global_edit(QGridLayout* grid, QWidget* parent, int row)
{
    const auto add = [&](zv_widget& field, const QString& key, int column, int span) {
        field.initialize(parent, zvw_combo_box, m_spec.get_string(key), key);
        place_field(field, grid, row, column, 1, span);
    };
    add(m_global_edit_what, QStringLiteral("global_edit_what_to_change"), 0, 2);
    add(m_global_edit_range, QStringLiteral("global_edit_range"), 2, 1);
    // This and the next three combo boxes share the same grid cells. That works because
    // global_edit_what_change shows at most one of them at a time.
    add(m_global_edit_status, QStringLiteral("global_edit_status"), 3, 2);
    add(m_global_edit_development_status, QStringLiteral("global_edit_development_status"), 3, 2);
    add(m_global_edit_type, QStringLiteral("global_edit_type"), 3, 2);
    add(m_global_edit_account, QStringLiteral("global_edit_account"), 3, 2);
    if (m_global_edit_what.m_combo_box)
        connect(m_global_edit_what.m_combo_box, SIGNAL(currentIndexChanged(int)), this,
                SLOT(global_edit_what_change(int)));
    add_change_button(this, m_spec, m_global_edit_button, parent, grid, row);
    // The row starts hidden and disabled, and stays so until show_global_edit is called with true.
    show_global_edit(false);
}

void zv_page_content::show_global_edit(bool shown)
{
    for (zv_widget* field : {&m_global_edit_what, &m_global_edit_range, &m_global_edit_button}) {
        if (shown)
            field->show_and_enable();
        else
            field->hide_and_disable();
    }
    // The value fields are hidden here but never shown here; which one appears depends on the kind
    // of edit.
    if (!shown) {
        for (zv_widget* field : {&m_global_edit_status, &m_global_edit_development_status,
                                 &m_global_edit_type, &m_global_edit_account})
            field->hide_and_disable();
        return;
    }
    choose_first(m_global_edit_what);
    // Called directly because a combo box emits no signal when its index stays the same, which
    // would leave the matching value field hidden.
    global_edit_what_change(0);
}

void zv_page_content::fill_global_edit_accounts()
{
    QComboBox* combo = m_global_edit_account.m_combo_box;
    if (!combo)
        return;
    combo->clear();
    const QString own = m_rights.get_string(QStringLiteral("account_id"));
    // Users below database manager are offered only their own account, so they cannot hand records
    // to another one from this list.
    for (const s_account_details& account : qAsConst(m_accounts)) {
        if (m_user_type >= user_database_manager || account.zvid == own)
            combo->addItem(account.name, account.zvid);
    }
    choose_first(m_global_edit_account);
}

void zv_page_content::global_edit_what_change(int)
{
    // The choice is read from the item's data and not from the index passed in, so the order of
    // the entries may change freely.
    const QString what = combo_data(m_global_edit_what);
    if (what.isEmpty())
        return;
    const QList<QPair<QString, zv_widget*>> choices = {
        {QStringLiteral("set_status"), &m_global_edit_status},
        {QStringLiteral("set_development_status"), &m_global_edit_development_status},
        {QStringLiteral("set_type"), &m_global_edit_type},
        {QStringLiteral("set_account"), &m_global_edit_account}};
    // A choice without a value of its own, such as export_list_as_text, matches no entry and
    // leaves all four fields hidden.
    for (const auto& choice : choices) {
        if (choice.first == what)
            choice.second->show_and_enable();
        else
            choice.second->hide_and_disable();
    }
}

void zv_page_content::export_found_list(bool ticked_only)
{
    QString text;
    for (int row = 0; row < m_found_table->rowCount(); ++row) {
        if (ticked_only && !ticked(m_found_table, row))
            continue;
        QStringList fields;
        // Columns 2 to 5 match the four headings added below; columns 0 and 1 hold the record id
        // and the tick and are left out.
        for (int column = 2; column <= 5; ++column)
            fields << cell_text(m_found_table, row, column);
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    // Tested before the heading goes in front, so a list without matching rows exports nothing
    // instead of a lone heading.
    if (text.isEmpty())
        return;
    export_text_and_say(this, m_spec, QStringLiteral("Name\tType\tStatus\tOrganization\n\n") + text,
                        [this](const QString& said) { emit msg_display(said); });
}

void zv_page_content::global_edit_button_slot(bool)
{
    if (m_updating || m_read_only)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    remove_all_cell_widgets();
    const QString what = combo_data(m_global_edit_what);
    const QString range = combo_data(m_global_edit_range);
    if (what.isEmpty() || range.isEmpty())
        return;
    // Any range other than selected means every row of the found list.
    const bool selected = range == QLatin1String("selected");
    // Export needs neither ids nor confirmation and queues nothing, so it leaves before the
    // gathering starts.
    if (what == QLatin1String("export_list_as_text")) {
        export_found_list(selected);
        return;
    }

    QStringList zvids;
    for (int row = 0; row < m_found_table->rowCount(); ++row) {
        const QTableWidgetItem* tick = m_found_table->item(row, 1);
        // Rows without a tick cell, or with one that has no flags at all, are not counted as
        // records to change.
        if (!tick || tick->flags() == Qt::NoItemFlags)
            continue;
        if (selected && !ticked(m_found_table, row))
            continue;
        const QString zvid = cell_text(m_found_table, row, 0);
        if (!zvid.isEmpty())
            zvids << zvid;
    }
    // A record listed under two courses is one record to change.
    zvids.removeDuplicates();
    if (zvids.isEmpty()) {
        emit msg_display(
            m_spec.get_string(selected && m_found_table->rowCount() > 0
                                  ? QStringLiteral("global_edit_number_of_selected_content_affected_warning")
                                  : QStringLiteral("global_edit_number_of_found_content_affected_warning")));
        return;
    }
    emit msg_display(QString());
    // This first question counts the distinct records gathered, before it is known how many of
    // them really change. Refusing leaves the queue untouched.
    if (!confirm_count(this, m_spec, m_connection_name, int(zvids.size()),
                       QStringLiteral("global_edit_number_of_content_affected_warning")))
        return;

    QString tag;
    QString value;
    if (what == QLatin1String("set_status")) {
        tag = QStringLiteral("status");
        value = combo_data(m_global_edit_status);
    } else if (what == QLatin1String("set_development_status")) {
        tag = QStringLiteral("development_status");
        value = combo_data(m_global_edit_development_status);
    } else if (what == QLatin1String("set_type")) {
        tag = QStringLiteral("c_type");
        value = combo_data(m_global_edit_type);
    } else if (what == QLatin1String("set_account")) {
        tag = QStringLiteral("account_id");
        const QString account = combo_data(m_global_edit_account);
        // The account is stored inside an a element. An empty choice must stay an empty string,
        // because empty tags would pass the test for an empty value below.
        value = account.isEmpty() ? QString() : QStringLiteral("<a>") + account + QStringLiteral("</a>");
    } else {
        return;
    }
    if (value.isEmpty())
        return;
    int queued = 0;
    for (const QString& zvid : qAsConst(zvids)) {
        const int index = content_index(zvid);
        if (index < 0)
            continue;
        // From here each record has to pass several tests, and one that fails is skipped without
        // stopping the others. With ten records gathered, three already at the value and one
        // refused, queued ends at 6.
        const s_content_record_details& content = m_content_records.at(index);
        // Each record is judged by what the user sees of it, queued values included.
        const zv_string shown = zv_content_records::effective_record(content, changes());
        // Comparing with the effective record means that a value already queued is not queued
        // twice, while a return to the stored value still counts as a change.
        if (shown.get_string(tag) == value)
            continue;
        if (tag == QLatin1String("status") && !zv_content_records::activation_allowed(content, value.toInt()))
            continue;
        if (tag == QLatin1String("c_type") && m_user_type != user_super_user) {
            // Below a super user nothing becomes or stops being a course or a message.
            const int from = content.c_type;
            const int to = value.toInt();
            // Codes 0 and 4 are barred on both sides: a change from 1 to 4 or from 0 to 2 is
            // skipped, while 1 to 3 goes through.
            if (from == 0 || from == 4 || to == 0 || to == 4)
                continue;
        }
        add_change_to_queue(zvid, tag, value);
        ++queued;
    }
    if (queued == 0) {
        emit msg_display(m_spec.get_string(QStringLiteral("global_edit_content_none_affected_warning")));
        return;
    }
    display_search_result();
    emit msg_display(QString());
    // The second question counts the changes actually queued. Refusing it skips only the save;
    // nothing here takes the queued changes back.
    if (confirm_count(this, m_spec, m_connection_name, queued,
                      QStringLiteral("global_edit_content_save_warning")))
        check_for_save(false);
}

// ---- Creating content ----------------------------------------------------------------------------

QMenu* zv_page_content::make_create_menu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const s_content_type& type : content_types) {
        const QString id = QString::fromLatin1(type.id);
        auto* action = new zv_action(m_spec.get_string(QStringLiteral("create_menu.") + id), menu, id, 0);
        connect(action, SIGNAL(view_signal(QString, int)), this, SLOT(create_content(QString, int)));
        menu->addAction(action);
    }
    return menu;
}

void zv_page_content::create_content(QString id, int)
{
    zv_string record;
    const s_content_type* type = nullptr;
    for (const s_content_type& candidate : content_types)
        if (id == QLatin1String(candidate.id))
            type = &candidate;
    if (type) {
        record = zv_string(m_settings.get_string(QString::fromLatin1(type->default_record)));
        record.set(QStringLiteral("name"), m_spec.get_string(QString::fromLatin1(type->name_key)));
        if (id == QLatin1String("course") && m_find_sort_by_course.m_check_box)
            m_find_sort_by_course.m_check_box->setCheckState(Qt::Unchecked);
    }
    // Covers a record with no account entry as well as one whose only entry is empty. The user's
    // own account is then filled in, or the literal first_account if the rights name none.
    if (account_items(record.get_string(QStringLiteral("account_id"))).isEmpty() ||
        record.get_string(QStringLiteral("account_id")) == QLatin1String("<a></a>")) {
        QString account = m_rights.get_string(QStringLiteral("account_id"));
        if (account.isEmpty())
            account = QStringLiteral("first_account");
        record.set(QStringLiteral("account_id"), QStringLiteral("<a>") + account + QStringLiteral("</a>"));
    }
    for (QPushButton* button : {m_create_button, m_individual_create_button})
        if (button)
            button->setDisabled(true);
    if (type && type->screens) {
        zv_string screen(m_spec.get_string(QStringLiteral("blank_screen_template")));
        screen.set(QStringLiteral("screen_id"), QStringLiteral("001"));
        // The size entry belongs to the template and is dropped before the screen becomes screen
        // 001 of the new record.
        screen.remove(QStringLiteral("template_screen_size"));
        record.set(QStringLiteral("first_zv_screen"), screen.m_text);
        record.set(QStringLiteral("cuid"), content_unique_id());
    }
    m_created_name = record.get_string(QStringLiteral("name"));
    // A reply lost on the way would keep both buttons disabled until the next log-on.
    if (!m_create_timer) {
        m_create_timer = new QTimer(this);
        m_create_timer->setSingleShot(true);
        connect(m_create_timer, SIGNAL(timeout()), this, SLOT(create_time_out()));
    }
    m_create_timer->start(create_time_out_ms);
    emit call_to_connection_signal(QStringLiteral("<cmd>editor_new_content</cmd><new_content>") +
                                       record.m_text + QStringLiteral("</new_content>"),
                                   create_time_out_ms);
}

void zv_page_content::create_time_out()
{
    // The rights are worked out anew, so a time-out cannot enable the buttons on a locked page or
    // while m_last_log_on is empty.
    const bool allowed =
        !page_locked(m_read_only, m_user_type, m_rights, QStringLiteral("cannot_edit_content"));
    for (QPushButton* button : {m_create_button, m_individual_create_button})
        if (button)
            button->setEnabled(allowed && !m_last_log_on.isEmpty());
}
