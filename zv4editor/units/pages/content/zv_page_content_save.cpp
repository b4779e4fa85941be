#include "zv_content_records.h"
#include "zv_page_common.h"
#include "zv_page_content.h"

#include "zv_edit.h"

#include "zv_modal.h"
#include "zv_numbers.h"
#include "zv_sparkle.h"
#include "zv_table.h"
#include "zv_text_rules.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>

using namespace zv_page_common;

namespace {

constexpr int min_name_length = 2;
constexpr int max_tags_per_entry = 500;
constexpr int combo_removal_ms = 250;

int number(const QString& text, int missing)
{
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    return ok ? zv_numbers::clamp_to_int(value) : missing;
}

// The row that now shows the record: a sorted table may have moved it since its cell was clicked.
int row_of(const QTableWidget* table, const QString& zvid, int row)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0) && table->item(r, 0)->text() == zvid)
            return r;
    return row;
}

// The first position of each zvid in the records: a few look-ups walk the list, more hash it once.
class record_positions
{
public:
    explicit record_positions(const QList<s_content_record_details>& records) : m_records(records) {}

    int value(const QString& zvid)
    {
        if (!m_hashed && ++m_walks > k_walks)
            hash_records();
        if (m_hashed)
            return m_positions.value(zvid, -1);
        const auto added = m_added.constFind(zvid);
        if (added != m_added.constEnd())
            return added.value();
        for (int i = 0; i < m_records.size(); ++i)
            if (m_records.at(i).zvid == zvid)
                return i;
        return -1;
    }
    // A record appended at position under zvid.
    void insert(const QString& zvid, int position)
    {
        if (m_hashed)
            m_positions.insert(zvid, position);
        else
            m_added.insert(zvid, position);
    }
    // The record at position is about to take zvid: the positions stay as they were (the old zvid
    // still finds it), as a hash made before would keep them.
    void replacing(int position, const QString& zvid)
    {
        if (!m_hashed && m_records.at(position).zvid != zvid)
            hash_records();
    }
    // The records moved (one was removed): every position is found anew.
    void reset()
    {
        m_hashed = false;
        m_positions.clear();
        m_added.clear();
    }

private:
    static constexpr int k_walks = 8;

    void hash_records()
    {
        m_hashed = true;
        m_positions.reserve(m_records.size());
        for (int i = 0; i < m_records.size(); ++i)
            if (!m_positions.contains(m_records.at(i).zvid))
                m_positions.insert(m_records.at(i).zvid, i);
        for (auto it = m_added.constBegin(); it != m_added.constEnd(); ++it)
            m_positions.insert(it.key(), it.value());
        m_added.clear();
    }

    const QList<s_content_record_details>& m_records;
    QHash<QString, int> m_positions;
    QHash<QString, int> m_added;
    bool m_hashed = false;
    int m_walks = 0;
};

} // namespace

void zv_page_content::add_change_to_queue(QString zvid, QString tag, QString value)
{
    if (m_updating || m_read_only)
        return;
    m_save_queue->queue(zvid, tag, value);
}

void zv_page_content::add_change_over_stale(QString zvid, QString tag, QString value)
{
    if (m_updating || m_read_only)
        return;
    m_save_queue->queue_over_stale(zvid, tag, value);
}

bool zv_page_content::check_name(const QString& zvid, const QString& name, int row)
{
    Q_UNUSED(row)
    if (zv_text_rules::seen_length(name) < min_name_length) {
        emit msg_display(m_spec.get_string(QStringLiteral("name_length_warning")) + QStringLiteral(" ") +
                         name);
        return false;
    }
    const QString lower = name.toLower();
    bool taken = false;
    for (const s_content_record_details& content : qAsConst(m_content_records)) {
        if (content.zvid != zvid && content.name_lower == lower) {
            taken = true;
            break;
        }
    }
    // Names queued or on their way for other records are as good as taken.
    for (const s_change& change : m_save_queue->unconfirmed()) {
        if (taken)
            break;
        if (change.zvid != zvid && change_tags(change).contains(QStringLiteral("name")) &&
            zv_string::typed_text(change.change_data.get_string(QStringLiteral("name"))).toLower() == lower)
            taken = true;
    }
    if (taken) {
        emit msg_display(m_spec.get_string(QStringLiteral("name_not_unique_warning")) + QStringLiteral(" ") +
                         name);
        return false;
    }
    return true;
}

void zv_page_content::prune_changes()
{
    m_save_queue->prune();
}

bool zv_page_content::check_for_record_save(bool ask, bool& confirmed)
{
    if (m_sparkle)
        m_sparkle->stop();
    // Moving the current cell commits an open cell editor, whose edit then joins the queue.
    commit_found_editor(m_found_table, 6, 5, m_updating);
    remove_all_cell_widgets();

    const QList<s_change> queued = m_save_queue->queued();
    bool dropped = false;
    for (const s_change& change : queued)
        if (change_tags(change).contains(QStringLiteral("name")) &&
            !check_name(change.zvid,
                        zv_string::typed_text(change.change_data.get_string(QStringLiteral("name"))), -1)) {
            m_save_queue->unqueue(change.zvid, QStringLiteral("name"));
            dropped = true;
        }
    prune_changes();
    // Refused changes wait apart until the user corrects or drops them; what is still unconfirmed
    // from an earlier save goes again, under the newer values. A No drops the queued changes, and the
    // queue has the page show their records as stored again.
    const bool asking = ask && !m_save_queue->queued().isEmpty();
    const bool sent = m_save_queue->save(ask, question_title(m_spec, m_connection_name),
                                         m_spec.get_string(QStringLiteral("details_have_changed_warning")),
                                         [this] { return !m_read_only; });
    // What the checks refused goes from the cells and fields, which show the stored values again.
    if (dropped) {
        const bool was_updating = m_updating;
        refresh_found_rows();
        redisplay_shown_record({});
        m_updating = was_updating;
    }
    // A Yes to the question sends; the editor's screens need not ask again.
    confirmed = asking && sent;
    return sent;
}

void zv_page_content::save_button_slot()
{
    user_save(false);
}

bool zv_page_content::user_save(bool ask)
{
    // The changes kept after a refusal go too; a refusal asks about them again. A viewer who may not
    // change records keeps them held: nothing could go.
    if (!m_read_only) {
        m_save_queue->release_refused();
        if (m_edit)
            m_edit->release_refused();
    }
    return check_for_save(ask);
}

void zv_page_content::wire_save_queue()
{
    s_save_queue_page page(this, m_spec, m_connection_name, QStringLiteral("content"));
    page.save_buttons = [this] {
        return m_station_connection ? QList<QPushButton*>{m_save_button, m_individual_save_button,
                                                          m_individual_access_save_button}
                                    : QList<QPushButton*>{};
    };
    page.buttons_back = [this] { set_save_buttons(); };
    // As the screens' saves: the status line says what is saved.
    page.quiet_confirmations = true;
    page.record_name = [this](const QString& zvid) {
        const int index = content_index(zvid);
        return index >= 0 ? m_content_records.at(index).name : QString();
    };
    // The cells and the shown record show the stored values again, under what is still on its way.
    page.stored = [this](const QString& zvid, const QString& tag, QString& value) {
        const int index = content_index(zvid);
        if (index < 0)
            return false;
        value = m_content_records.at(index).record.get_string(tag);
        return true;
    };
    page.dropped = [this](const QStringList&) {
        const bool was_updating = m_updating;
        refresh_found_rows();
        redisplay_shown_record({});
        m_updating = was_updating;
    };
    m_save_queue->attach(page);
    connect(m_save_queue, &zv_save_queue::send_signal, this, &zv_page_content::call_to_connection_signal);
    connect(m_save_queue, &zv_save_queue::message_signal, this, &zv_page_content::msg_display);
}

bool zv_page_content::restore_kept_changes()
{
    const QList<s_change> offered = m_save_queue->open(m_settings.get_string(QStringLiteral("db_path")),
                                                       m_rights.get_string(QStringLiteral("zvid")));
    if (offered.isEmpty())
        return false;
    prune_changes();
    if (m_save_queue->queued().isEmpty())
        return false;
    emit msg_display(m_spec.get_string(QStringLiteral("content_changes_not_saved_warning")));
    return true;
}

void zv_page_content::set_save_buttons()
{
    const bool locked =
        page_locked(m_read_only, m_user_type, m_rights, QStringLiteral("cannot_edit_content"));
    m_save_button->setDisabled(locked);
    const bool shown = m_shown_record >= 0 && m_shown_record < m_content_records.size();
    for (QPushButton* button : {m_individual_save_button, m_individual_access_save_button})
        if (button)
            button->setDisabled(locked || !shown || m_record_locked);
}

void zv_page_content::remove_all_cell_widgets()
{
    for (zv_table_edit_combo* editor : {&m_status_combo, &m_account_combo, &m_type_combo}) {
        if (editor->combo && m_found_table && editor->row >= 0 && editor->row < m_found_table->rowCount())
            m_found_table->removeCellWidget(editor->row, editor->column);
        editor->row = -1;
        editor->column = -1;
        editor->record_id.clear();
    }
    zv_table_edit_combo& pass = m_pass_category_combo;
    QTableWidget* grid = m_individual.count(QStringLiteral("individual_pass_category"))
                             ? individual(QStringLiteral("individual_pass_category")).m_category_table.data()
                             : nullptr;
    if (grid && pass.row >= 0 && pass.row < grid->rowCount())
        grid->removeCellWidget(pass.row, pass.column);
    pass.row = -1;
    pass.column = -1;
}

void zv_page_content::place_cell_combo(zv_table_edit_combo& editor, int row, int column,
                                       const QStringList& names, const QStringList& values,
                                       const QString& current, const char* slot)
{
    auto* combo = new QComboBox;
    for (int i = 0; i < names.size(); ++i)
        combo->addItem(names.at(i), values.at(i));
    combo->setCurrentIndex(qMax(0, values.indexOf(current)));
    editor.row = row;
    editor.column = column;
    editor.combo = combo;
    editor.record_id = m_found_table->item(row, 0) ? m_found_table->item(row, 0)->text() : QString();
    m_found_table->setCellWidget(row, column, combo);
    connect(combo, SIGNAL(activated(int)), this, slot);
}

void zv_page_content::found_content_cell_clicked(int row, int column)
{
    remove_all_cell_widgets();
    QTableWidgetItem* item = m_found_table->item(row, column);
    if (!item || item->flags() != Qt::ItemIsEnabled || !m_found_table->item(row, 0))
        return;
    const int index = content_index(m_found_table->item(row, 0)->text());
    if (index < 0)
        return;
    const s_content_record_details& content = m_content_records.at(index);
    const zv_string effective = zv_content_records::effective_record(content, m_save_queue->unconfirmed());
    if (column == 3) {
        QStringList names;
        QStringList values;
        for (int t = 0; t <= 4; ++t) {
            // Only a super user turns content into a course or a message, or back.
            if (m_user_type != user_super_user && (t == 0 || t == 4))
                continue;
            names << type_name(t);
            values << QString::number(t);
        }
        place_cell_combo(m_type_combo, row, column, names, values,
                         effective.get_string(QStringLiteral("c_type")), SLOT(type_edit(int)));
    } else if (column == 4) {
        QStringList names;
        QStringList values;
        for (int s : {1, 2, 0, -1}) {
            names << status_name(s);
            values << QString::number(s);
        }
        place_cell_combo(m_status_combo, row, column, names, values,
                         effective.get_string(QStringLiteral("status")), SLOT(status_edit(int)));
    } else if (column == 5) {
        QStringList names;
        QStringList values;
        for (const s_account_details& account : qAsConst(m_accounts)) {
            if (m_user_type < user_database_manager)
                break;
            names << account.name;
            values << QStringLiteral("<a>") + account.zvid + QStringLiteral("</a>");
        }
        if (names.isEmpty())
            return;
        place_cell_combo(m_account_combo, row, column, names, values,
                         effective.get_string(QStringLiteral("account_id")), SLOT(account_edit(int)));
    }
}

void zv_page_content::found_content_cell_changed(int row, int column)
{
    if (m_updating || column != 2 || !m_found_table->item(row, 0) || !m_found_table->item(row, 2))
        return;
    const QString zvid = m_found_table->item(row, 0)->text();
    const int index = content_index(zvid);
    if (index < 0)
        return;
    const QString name = capitalised(m_found_table->item(row, 2)->text().simplified());
    // A station keeps names as plain values: what it cannot hold is refused, naming the character.
    const QChar refused = m_station_connection ? station_refused_character(name) : QChar();
    const bool was_updating = m_updating;
    m_updating = true;
    if (name == m_content_records.at(index).name) {
        m_save_queue->set_back(zvid, QStringLiteral("name"),
                               m_content_records.at(index).record.get_string(QStringLiteral("name")));
        m_found_table->item(row, 2)->setText(name);
    } else if (!refused.isNull() || !check_name(zvid, name, row)) {
        if (!refused.isNull())
            emit msg_display(
                refused_character_warning(m_spec, QStringLiteral("markup_not_allowed_warning"), refused));
        m_found_table->item(row, 2)->setText(zv_string::typed_text(
            zv_content_records::effective_record(m_content_records.at(index), m_save_queue->unconfirmed())
                .get_string(QStringLiteral("name"))));
    } else {
        m_updating = false;
        add_change_to_queue(zvid, QStringLiteral("name"), stored_value(name, m_station_connection));
        m_updating = true;
        m_found_table->item(row, 2)->setText(name);
    }
    m_updating = was_updating;
}

void zv_page_content::status_edit(int selection)
{
    zv_table_edit_combo& editor = m_status_combo;
    if (!editor.combo || editor.row < 0)
        return;
    const QString zvid = editor.record_id;
    const int row = editor.row;
    const int index = content_index(zvid);
    const QString value = editor.combo->itemData(selection).toString();
    if (index >= 0) {
        if (!zv_content_records::activation_allowed(m_content_records.at(index), value.toInt())) {
            emit msg_display(m_spec.get_string(QStringLiteral("publish.status_and_publish_warning")));
        } else {
            add_change_to_queue(zvid, QStringLiteral("status"), value);
            if (QTableWidgetItem* cell = m_found_table->item(row_of(m_found_table, zvid, row), 4))
                cell->setText(status_name(value.toInt()));
        }
    }
    QTimer::singleShot(combo_removal_ms, this, SLOT(remove_all_cell_widgets()));
}

void zv_page_content::type_edit(int selection)
{
    take_cell_choice(m_type_combo, selection, QStringLiteral("c_type"), 3,
                     [this](const QString& value) { return type_name(value.toInt()); });
}

void zv_page_content::account_edit(int selection)
{
    take_cell_choice(m_account_combo, selection, QStringLiteral("account_id"), 5,
                     [this](const QString& value) { return account_text(value); });
}

void zv_page_content::take_cell_choice(const zv_table_edit_combo& editor, int selection, const QString& tag,
                                       int column, const std::function<QString(const QString&)>& shown)
{
    if (!editor.combo || editor.row < 0)
        return;
    const QString value = editor.combo->itemData(selection).toString();
    add_change_to_queue(editor.record_id, tag, value);
    if (QTableWidgetItem* cell =
            m_found_table->item(row_of(m_found_table, editor.record_id, editor.row), column))
        cell->setText(shown(value));
    QTimer::singleShot(combo_removal_ms, this, SLOT(remove_all_cell_widgets()));
}

// ---- The change feed -----------------------------------------------------------------------------

void zv_page_content::apply_feed_tag(int index, const QString& tag, const zv_string& data)
{
    s_content_record_details& content = m_content_records[index];
    m_kept_marks.changed(index);
    const QString value = data.get_string(tag);
    content.record.set(tag, value);
    if (tag == QLatin1String("name")) {
        content.name = zv_string::typed_text(value);
        content.name_lower = content.name.toLower();
    } else if (tag == QLatin1String("status")) {
        const int status = number(value, -2);
        if (status >= -1 && status <= 2)
            content.status = status;
    } else if (tag == QLatin1String("c_type")) {
        content.c_type = number(value, content.c_type);
    } else if (tag == QLatin1String("account_id")) {
        content.account_id = value;
    } else if (tag == QLatin1String("description")) {
        content.description = zv_string::typed_text(value);
    } else if (tag == QLatin1String("linked_content")) {
        content.linked_content = value;
    }
}

// Every found row shows its record as stored, with the changes not yet confirmed over it. A sorted table
// moves a row as soon as its name is written, so each row's cells are taken before any is written.
void zv_page_content::refresh_found_rows(const QSet<QString>* only)
{
    if (!m_found_table)
        return;
    QHash<QString, int> positions;
    if (only && only->size() <= 8) {
        // A few records are found by a walk each, not by hashing every record's zvid.
        for (const QString& zvid : *only) {
            const int index = content_index(zvid);
            if (index >= 0)
                positions.insert(zvid, index);
        }
    } else {
        for (int i = 0; i < m_content_records.size(); ++i) {
            const QString& zvid = m_content_records.at(i).zvid;
            if ((!only || only->contains(zvid)) && !positions.contains(zvid))
                positions.insert(zvid, i);
        }
    }
    const bool was_updating = m_updating;
    m_updating = true;
    QList<QPair<int, QVector<QTableWidgetItem*>>> rows;
    // Ungrouped, a record has one row: once every changed record's row is found the rest are not read.
    // Grouped by course, content of two courses has a row under each.
    const bool one_row_each = !m_fill_grouped;
    for (int row = 0; row < m_found_table->rowCount() && !positions.isEmpty(); ++row) {
        QTableWidgetItem* id = m_found_table->item(row, 0);
        const auto found = id ? positions.find(id->text()) : positions.end();
        if (found == positions.end())
            continue;
        const int index = found.value();
        if (one_row_each)
            positions.erase(found);
        if (index < 0 || index >= m_content_records.size())
            continue;
        QVector<QTableWidgetItem*> cells;
        for (int column = 2; column <= 5; ++column)
            cells << m_found_table->item(row, column);
        rows << qMakePair(index, cells);
    }
    for (const auto& row : qAsConst(rows)) {
        const s_content_record_details& content = m_content_records.at(row.first);
        const zv_string effective =
            zv_content_records::effective_record(content, m_save_queue->unconfirmed());
        // A status out of range leaves the entry's own, as the feed does.
        int status = number(effective.get_string(QStringLiteral("status")), content.status);
        if (status < -1 || status > 2)
            status = content.status;
        const QStringList texts = {
            zv_string::typed_text(effective.get_string(QStringLiteral("name"))),
            type_name(number(effective.get_string(QStringLiteral("c_type")), content.c_type)),
            status_name(status), account_text(effective.get_string(QStringLiteral("account_id")))};
        for (int column = 0; column < 4; ++column)
            if (QTableWidgetItem* cell = row.second.at(column))
                cell->setText(texts.at(column));
    }
    m_updating = was_updating;
}

void zv_page_content::update_data(QStringList type_list, QStringList data_list)
{
    // The rows not read yet will hold the change; those read already take it after the last slice.
    if (m_listing) {
        m_held_feed << qMakePair(type_list, data_list);
        return;
    }
    // What was held goes first; nothing goes in while borrowers borrow anew.
    if (m_held_slices->waiting() || m_held_slices->held()) {
        m_held_slices->add(type_list, data_list);
        return;
    }
    take_in_feed(type_list, data_list);
}

void zv_page_content::take_in_feed(const QStringList& type_list, const QStringList& data_list)
{
    const bool was_updating = m_updating;
    m_updating = true;
    bool refused = false;
    bool borrowing_changed = false;
    bool list_changed = false;
    bool created_arrived = false;
    bool statuses_changed = false;
    // The records whose rows show something new; every row's when account names change.
    QSet<QString> changed_rows;
    // The records changed, created or deleted, by every zvid they had.
    QSet<QString> touched;
    bool every_row = false;
    bool deleted = false;
    QStringList shown_tags;
    const QString shown_zvid = m_shown_record >= 0 && m_shown_record < m_content_records.size()
                                   ? m_content_records.at(m_shown_record).zvid
                                   : QString();
    record_positions positions(m_content_records);
    const QStringList borrow = zv_content_records::borrow_keys() << QStringLiteral("lend_settings");
    QStringList lent;
    for (const QString& key : zv_content_records::borrow_keys())
        lent << zv_content_records::borrowed_groups(key);
    lent << QStringLiteral("zvcats");

    for (int i = 0; i < type_list.size(); ++i) {
        const QString& type = type_list.at(i);
        const zv_string entry(i < data_list.size() ? data_list.at(i) : QString());
        if (type == QLatin1String("accounts")) {
            const QString zvid = entry.get_string(QStringLiteral("zvid"));
            const zv_string data(entry.get_string(QStringLiteral("data_changed")));
            if (entry.get_string(QStringLiteral("tags_changed"))
                    .contains(QStringLiteral("<tag>name</tag>")) &&
                !zvid.isEmpty()) {
                m_account_names.insert(zvid, data.get_string(QStringLiteral("name")));
                list_changed = true;
                every_row = true;
            }
            continue;
        }
        if (type == QLatin1String("usergroups")) {
            apply_usergroup_entry(entry);
            continue;
        }
        if (type == QLatin1String("settings")) {
            const zv_string tags(entry.get_string(QStringLiteral("tags_changed")));
            const zv_string data(entry.get_string(QStringLiteral("data_changed")));
            long long position = 0;
            for (int read = 0; read < max_tags_per_entry; ++read) {
                const QString tag = tags.get_from_list(position, QStringLiteral("tag"));
                if (tag.isEmpty())
                    break;
                m_settings.set(tag, data.get_string(tag));
            }
            continue;
        }
        if (type == QLatin1String("content_edit")) {
            if (m_edit)
                m_edit->update_data(entry.m_text);
            continue;
        }
        if (type != QLatin1String("content_records"))
            continue;
        const QString zvid = entry.get_string(QStringLiteral("zvid"));
        // An empty batch ends a refused or dropped save: what was sent comes back into the queue.
        if (zvid.isEmpty()) {
            refused = true;
            continue;
        }
        const zv_string tags(entry.get_string(QStringLiteral("tags_changed")));
        const zv_string data(entry.get_string(QStringLiteral("data_changed")));
        long long position = 0;
        for (int read = 0; read < max_tags_per_entry; ++read) {
            const QString tag = tags.get_from_list(position, QStringLiteral("tag"));
            if (tag.isEmpty())
                break;
            int index = positions.value(zvid);
            if (tag == QLatin1String("create")) {
                const s_content_record_details content = content_details_from_record(data);
                if (content.zvid.isEmpty() || (m_user_type <= user_learning_manager &&
                                               !visible_to(m_user_type, m_rights, content.account_id)))
                    continue;
                touched << zvid << content.zvid;
                if (index >= 0) {
                    touched << m_content_records.at(index).zvid;
                    positions.replacing(index, content.zvid);
                    m_content_records[index] = content;
                    m_kept_marks.changed(index);
                } else {
                    positions.insert(content.zvid, m_content_records.size());
                    m_kept_marks.changed(m_content_records.size());
                    m_content_records << content;
                }
                borrowing_changed = true;
                list_changed = true;
                changed_rows.insert(content.zvid);
                if (!m_created_zvid.isEmpty() && content.zvid == m_created_zvid)
                    created_arrived = true;
                continue;
            }
            if (tag == QLatin1String("delete_record")) {
                // A change of a deleted record could only be refused for ever.
                if (find_change(m_save_queue->unconfirmed(), zvid) >= 0) {
                    m_save_queue->drop_record(zvid);
                    emit msg_display(
                        m_spec.get_string(QStringLiteral("content_deleted_changes_dropped_warning")));
                }
                if (index >= 0) {
                    touched << zvid << m_content_records.at(index).zvid;
                    // Its borrowers take their own groups back.
                    if (zv_content_records::lends(m_content_records.at(index)))
                        borrowing_changed = true;
                    m_content_records.removeAt(index);
                    m_kept_marks.removed(index);
                    positions.reset();
                    m_found.removeAll(index);
                    for (int& found : m_found)
                        if (found > index)
                            --found;
                    if (m_shown_record == index)
                        close_shown_record();
                    else if (m_shown_record > index)
                        --m_shown_record;
                    list_changed = true;
                    statuses_changed = true;
                    deleted = true;
                }
                continue;
            }
            m_save_queue->confirm(zvid, tag, data.get_string(tag));
            if (index < 0)
                continue;
            touched << zvid << m_content_records.at(index).zvid;
            apply_feed_tag(index, tag, data);
            // The content lists show names and hold only content of some statuses.
            if (tag == QLatin1String("status") || tag == QLatin1String("name"))
                statuses_changed = true;
            if (!shown_zvid.isEmpty() && zvid == shown_zvid) {
                shown_tags << tag;
                feed_editor(zvid, tag, data.get_string(tag));
            }
            if (borrow.contains(tag) || tag == QLatin1String("c_type") ||
                (zv_content_records::lends(m_content_records.at(index)) &&
                 lent.contains(tag.section(QLatin1Char('.'), 0, 0))))
                borrowing_changed = true;
            list_changed = true;
            changed_rows.insert(zvid);
        }
    }

    if (borrowing_changed)
        borrow_anew(touched);
    // A long list borrows from the event loop: what hangs on its borrowing follows its last slice.
    const bool borrowed = borrowing_changed && !m_borrowing;
    // A list borrowed at once has every row refreshed, as do values a refusal sends back to the queue;
    // borrowing copies no text that a row shows, so a long list refreshes only the rows of the records
    // the feed changed.
    every_row = every_row || borrowed || refused;
    // The queue says so itself and finds the refused record when the save held several.
    if (refused)
        m_save_queue->refuse(QString());
    if (list_changed && m_found_table) {
        // Cells follow the records, and the row of a deleted record goes.
        for (int row = deleted ? m_found_table->rowCount() - 1 : -1; row >= 0; --row) {
            QTableWidgetItem* id = m_found_table->item(row, 0);
            if (id && !id->text().isEmpty() && positions.value(id->text()) < 0) {
                remove_all_cell_widgets();
                m_found_table->removeRow(row);
                m_found_number_label->setText(m_spec.get_string(QStringLiteral("found_number_label")) +
                                              QStringLiteral(" ") + QString::number(m_found.size()));
            }
        }
        refresh_found_rows(every_row ? nullptr : &changed_rows);
    }
    set_save_buttons();
    if (statuses_changed || borrowed)
        populate_content_boxes();
    // The shown record may have moved in the list; it is found again by its zvid.
    if (!shown_zvid.isEmpty()) {
        m_shown_record = content_index(shown_zvid);
        if (m_shown_record >= 0 && (!shown_tags.isEmpty() || borrowed || statuses_changed))
            redisplay_shown_record(shown_tags);
    }
    m_updating = was_updating;
    if (created_arrived)
        show_created_content();
    // A publish request that waited for this save runs now that the feed has been applied.
    if (m_edit)
        m_edit->publish();
}

void zv_page_content::borrow_anew(const QSet<QString>& touched)
{
    // Borrowers take their own text again from the stored records before the lent groups are copied,
    // so an un-lent or re-lent record keeps nothing of its former lender: the first pass over the list
    // does that and notes the lenders, the second borrows. A record kept as one that names no lender is
    // unchanged since its last reading and is not read again; one that named a lender takes its stored
    // text again even when it names none now, so that it keeps nothing it borrowed. A borrower that
    // borrowed since it last changed, and names no touched record, holds what it would borrow again:
    // every record of a zvid it names is as it was, so its lender is too.
    const int count = m_content_records.size();
    m_lenders.clear();
    m_borrowing = false;
    const auto each = [this, count, touched](int row) {
        const int index = row < count ? row : row - count;
        if (index >= m_content_records.size())
            return;
        if (row >= count) {
            const bool may_borrow =
                size_t(index) < m_lenders.may_borrow.size() && m_lenders.may_borrow[size_t(index)];
            zv_content_records::apply_borrowing(m_content_records, index, m_lenders);
            if (may_borrow)
                m_kept_marks.borrowed_at(index);
            return;
        }
        const zv_content_records::kept_marks::e_kept kept = m_kept_marks.at(index);
        const auto names_touched = [&]() {
            for (const QString& zvid : m_kept_marks.named_at(index))
                if (touched.contains(zvid))
                    return true;
            return false;
        };
        if (kept == zv_content_records::kept_marks::unnamed ||
            (kept == zv_content_records::kept_marks::borrowed && !names_touched())) {
            zv_content_records::note_unnamed(m_lenders, index);
            return;
        }
        s_content_record_details& content = m_content_records[index];
        if (kept == zv_content_records::kept_marks::lender) {
            zv_content_records::note_lender(m_lenders, content, index, {false, true});
            return;
        }
        zv_content_records::s_borrow_marks marks = zv_content_records::borrow_marks(content);
        const bool named = marks.names || kept == zv_content_records::kept_marks::named ||
                           kept == zv_content_records::kept_marks::borrowed;
        const QString stored =
            named && m_content_records_table ? m_content_records_table->get_record(content.zvid) : QString();
        if (!stored.isEmpty()) {
            const int state = content.list_state;
            content = content_details_from_record(zv_string(stored));
            content.list_state = state;
            marks = zv_content_records::borrow_marks(content);
        }
        zv_content_records::note_lender(m_lenders, content, index, marks);
        m_kept_marks.keep(index, marks);
    };
    // Rows left for the loop: the feed behind this batch, and a search, wait for the last one.
    const auto waits = [this](int, int) {
        m_borrowing = true;
        hold_feed();
    };
    m_reading->start([count]() { return 2 * count; }, {m_found_table}, each, waits,
                     [this]() {
                         m_lenders.clear();
                         feed_editor_borrowing();
                         if (!m_borrowing)
                             return;
                         m_borrowing = false;
                         const bool was_updating = m_updating;
                         m_updating = true;
                         populate_content_boxes();
                         if (m_shown_record >= 0)
                             redisplay_shown_record({});
                         m_updating = was_updating;
                         hold_feed();
                         if (m_search_waits) {
                             m_search_waits = false;
                             find_content_slot();
                         }
                     });
}

void zv_page_content::apply_usergroup_entry(const zv_string& entry)
{
    const QString zvid = entry.get_string(QStringLiteral("zvid"));
    const zv_string tags(entry.get_string(QStringLiteral("tags_changed")));
    const zv_string data(entry.get_string(QStringLiteral("data_changed")));
    s_usergroup_details* group = nullptr;
    for (s_usergroup_details& candidate : m_usergroups)
        if (candidate.zvid == zvid) {
            group = &candidate;
            break;
        }
    // A group the page does not know stays unknown until the next log-on.
    if (!group || zvid.isEmpty())
        return;
    long long position = 0;
    for (int read = 0; read < max_tags_per_entry; ++read) {
        const QString tag = tags.get_from_list(position, QStringLiteral("tag"));
        if (tag.isEmpty())
            break;
        const QString value = data.get_string(tag);
        if (tag == QLatin1String("status"))
            group->status = number(value, -2);
        else if (tag == QLatin1String("name"))
            group->name = value;
        else if (tag == QLatin1String("account_id"))
            group->account_id = value;
        else if (tag == QLatin1String("linked_content"))
            group->linked_content = value;
    }
}
