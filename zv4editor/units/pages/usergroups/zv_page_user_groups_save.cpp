#include "zv_page_common.h"
#include "zv_page_user_groups.h"

#include "zv_modal.h"
#include "zv_sparkle.h"

#include <QPushButton>

using namespace zv_page_common;

namespace {

constexpr int change_time_out_ms = 20000;
constexpr int min_name_length = 2;

} // namespace

void zv_page_user_groups::add_change_to_queue(QString zvid, QString tag, QString data)
{
    if (m_filling || m_read_only)
        return;
    queue_change(m_change_queue, zvid, tag, data);
}

bool zv_page_user_groups::check_for_save(bool ask)
{
    if (m_read_only)
        return false;
    if (m_sparkle)
        m_sparkle->stop();
    // Moving the current cell commits an open cell editor, whose edit then joins the queue.
    if (m_found_table && m_found_table->rowCount() > 0) {
        const bool was_filling = m_filling;
        m_filling = false;
        m_found_table->setCurrentCell(0, 5);
        m_filling = was_filling;
    }

    const QString name_item = QStringLiteral("<tag>name</tag>");
    QList<int> empty;
    for (int i = 0; i < m_change_queue.size(); ++i) {
        s_change& change = m_change_queue[i];
        if (change.change_list.contains(QStringLiteral("name"))) {
            const QString name = change.change_data.get_string(QStringLiteral("name"));
            if (name.size() < min_name_length) {
                change.change_list.remove(name_item);
                change.change_data.remove(QStringLiteral("name"));
                emit msg_display(m_spec.get_string(QStringLiteral("name_length_warning")) +
                                 QStringLiteral(" ") + name);
                continue;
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
        change_command(QStringLiteral("editor_user_groups_change"), QStringLiteral("group"), m_change_queue),
        change_time_out_ms);
    m_change_queue.clear();
    return true;
}

void zv_page_user_groups::save_button_slot()
{
    check_for_save(false);
}
