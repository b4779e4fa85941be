#include "zv_page_accounts.h"
#include "zv_page_common.h"

#include "zv_modal.h"
#include "zv_sparkle.h"

#include <QPushButton>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

constexpr int change_time_out_ms = 20000;
constexpr int min_name_length = 2;
constexpr int max_compared_keys = 500;

} // namespace

void zv_page_accounts::add_change_to_queue(QString zvid, QString tag, QString data)
{
    if (m_filling || m_read_only)
        return;
    queue_change(m_change_queue, zvid, tag, data);
}

int zv_page_accounts::account_index(const QString& zvid) const
{
    for (int i = 0; i < m_account_list.size(); ++i) {
        if (m_account_list.at(i).zvid == zvid)
            return i;
    }
    return -1;
}

bool zv_page_accounts::check_name(QString zvid, QString name, int row)
{
    auto put_back = [&] {
        const bool was_filling = m_filling;
        m_filling = true;
        const int index = account_index(zvid);
        if (index >= 0 && row >= 0) {
            if (QTableWidgetItem* item = m_found_table->item(row, 2))
                item->setText(m_account_list.at(index).name);
        }
        m_filling = was_filling;
    };
    if (name.size() < min_name_length) {
        emit msg_display(m_spec.get_string(QStringLiteral("name_length_warning")) + QStringLiteral(" ") +
                         name);
        put_back();
        return false;
    }
    if (has_markup(name)) {
        emit msg_display(m_spec.get_string(QStringLiteral("markup_not_allowed_warning")));
        put_back();
        return false;
    }
    const QString lower = name.toLower();
    for (const s_account_details& account : qAsConst(m_account_list)) {
        if (account.zvid != zvid && account.name_lower == lower) {
            emit msg_display(m_spec.get_string(QStringLiteral("name_not_unique_warning")));
            put_back();
            return false;
        }
    }
    return true;
}

bool zv_page_accounts::check_for_save(bool ask)
{
    if (m_read_only)
        return false;
    // Moving the current cell commits an open cell editor, whose edit then joins the queue.
    if (m_found_table && m_found_table->rowCount() > 0) {
        const bool was_filling = m_filling;
        m_filling = false;
        m_found_table->setCurrentCell(0, 6);
        m_found_table->setCurrentCell(0, 5);
        m_filling = was_filling;
    }
    remove_all_cell_widgets();

    const QString name_item = QStringLiteral("<tag>name</tag>");
    QStringList queued_names; // lower-case names that earlier entries of this save give their accounts
    QList<int> empty;
    for (int i = 0; i < m_change_queue.size(); ++i) {
        s_change& change = m_change_queue[i];
        if (change.change_list.contains(name_item)) {
            const QString name = change.change_data.get_string(QStringLiteral("name"));
            bool accepted = check_name(change.zvid, name, -1);
            // Two renames of one save may not give two accounts one name either.
            if (accepted && queued_names.contains(name.toLower())) {
                emit msg_display(m_spec.get_string(QStringLiteral("name_not_unique_warning")));
                accepted = false;
            }
            if (accepted) {
                queued_names << name.toLower();
            } else {
                change.change_list.remove(name_item);
                change.change_data.remove(QStringLiteral("name"));
            }
        }
        const int index = account_index(change.zvid);
        if (index >= 0) {
            const zv_string& record = m_account_list.at(index).account_record;
            QStringList same;
            const QStringList tags = change_tags(change);
            for (int k = 0; k < tags.size() && k < max_compared_keys; ++k) {
                const QString& tag = tags.at(k);
                if (tag.isEmpty())
                    break;
                if (record.get_string(tag) == change.change_data.get_string(tag))
                    same << tag;
            }
            for (const QString& tag : qAsConst(same)) {
                change.change_list.remove(QStringLiteral("<tag>") + tag + QStringLiteral("</tag>"));
                change.change_data.remove(tag);
            }
        }
        if (change.change_list.isEmpty())
            empty.prepend(i);
    }
    for (int i : qAsConst(empty))
        m_change_queue.removeAt(i);
    if (m_change_queue.isEmpty())
        return false;

    if (ask) {
        emit msg_display(QString());
        const auto answer =
            zv_modal::question(this, question_title(m_spec, m_connection_name),
                               m_spec.get_string(QStringLiteral("details_have_changed_warning")),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            m_change_queue.clear();
            return false;
        }
    }
    m_save_button->setDisabled(true);
    m_individual_save_button->setDisabled(true);
    emit call_to_connection_signal(
        change_command(QStringLiteral("editor_accounts_change"), QStringLiteral("account"), m_change_queue),
        change_time_out_ms);
    m_change_queue.clear();
    return true;
}

void zv_page_accounts::save_button_slot()
{
    check_for_save(false);
}
