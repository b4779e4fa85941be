#include "zv_page_common.h"
#include "zv_page_users.h"

#include "zv_modal.h"
#include "zv_sparkle.h"

#include <QPushButton>

using namespace zv_page_common;

namespace {

constexpr int change_time_out_ms = 20000;
constexpr int min_name_length = 4;

void drop_field(s_change& change, const QString& tag)
{
    change.change_list.remove(QStringLiteral("<tag>") + tag + QStringLiteral("</tag>"));
    change.change_data.remove(tag);
}

} // namespace

bool zv_page_users::check_for_save(bool ask)
{
    if (m_my_details.read_only)
        return false;
    if (m_sparkle)
        m_sparkle->stop();
    // Moving the current cell commits an open cell editor, whose edit then joins the queue.
    if (m_users_table && m_users_table->rowCount() > 0) {
        const bool was_updating = m_updating;
        m_updating = false;
        m_users_table->setCurrentCell(0, 5);
        m_users_table->setCurrentCell(0, 6);
        m_updating = was_updating;
    }

    QList<int> empty;
    for (int i = 0; i < m_change_queue.size(); ++i) {
        s_change& change = m_change_queue[i];
        if (change.change_list.contains(QStringLiteral("username"))) {
            const QString username = change.change_data.get_string(QStringLiteral("username"));
            if (username.size() < min_name_length) {
                drop_field(change, QStringLiteral("username"));
                emit msg_display(m_spec.get_string(QStringLiteral("username_length_warning")) +
                                 QStringLiteral(" ") + username);
            } else {
                for (const s_user_details& other : qAsConst(m_users)) {
                    if (other.username == username && other.zvid != change.zvid) {
                        drop_field(change, QStringLiteral("username"));
                        emit msg_display(m_spec.get_string(QStringLiteral("username_not_unique_warning")) +
                                         QStringLiteral(" ") + other.first_name + QStringLiteral(" ") +
                                         other.last_name);
                    }
                }
            }
        }
        if (change.change_list.contains(QStringLiteral("password"))) {
            const QString password = change.change_data.get_string(QStringLiteral("password"));
            if (password.size() < min_name_length) {
                drop_field(change, QStringLiteral("password"));
                emit msg_display(m_spec.get_string(QStringLiteral("password_length_warning")));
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
        // The question ran an event loop: the page may have been cleared or made read-only meanwhile.
        if (m_my_details.read_only || m_change_queue.isEmpty())
            return false;
    }
    for (QPushButton* button :
         {m_save_button, m_individual_save_button, m_individual_save_as_button, m_individual_email_button}) {
        if (button)
            button->setDisabled(true);
    }
    emit call_to_connection_signal(
        change_command(QStringLiteral("editor_users_change"), QStringLiteral("user"), m_change_queue),
        change_time_out_ms);
    m_change_queue.clear();
    return true;
}

void zv_page_users::save_button_slot()
{
    check_for_save(false);
}
