// The station's settings on the home page: date patterns, type titles, the force-finish level and
// the panels the user gets, applied once per log-on; relative dates and the force-button rule.
#include "zv_page_me.h"

#include "zv_home_protocol.h"
#include "zv_push_button.h"

#include <QLabel>

using namespace zv_home;

// The newest settings are stored on each call, but the rest runs in full just once: a filled
// m_date_format marks it as done. An empty long date pattern returns before anything is applied,
// so a later call gets another try.
void zv_page_me::update_db_settings(QString settings)
{
    m_settings = zv_string(settings);
    if (!m_date_format.isEmpty())
        return;
    m_date_format = m_settings.get_string(QStringLiteral("date_format_long_no_day"));
    if (m_date_format.isEmpty())
        return;
    m_time_format = m_settings.get_string(QStringLiteral("date_format_time_only"));

    // Rows that fail the account rule are noted by index and taken out after the loop, since
    // removing them inside it would shift the rows still to come. From type 4 up the rule is not
    // asked.
    for (QList<zv_result_display>* rows : {&m_live_results, &m_paused_results}) {
        QList<int> marked;
        for (int i = 0; i < rows->size(); ++i) {
            zv_result_display& row = (*rows)[i];
            if (user_type() <= 3 && !passes_account_rule(row.exam_data)) {
                marked << i;
                continue;
            }
            if (!row.started_label)
                continue;
            const QDateTime start =
                QDateTime::fromString(row.exam_data.get_string(QStringLiteral("start_time")), stamp_format);
            row.started_label->setText(text(QStringLiteral("started")) + QStringLiteral(" ") +
                                       (start.isValid() ? start.toString(m_date_format) : QString()));
            if (user_type() >= 4 && !row.percent_label) {
                row.percent_label = new QLabel(m_parking);
                row.percent_label->setTextFormat(Qt::PlainText);
                row.percent_label->setText(text(QStringLiteral("percent_correct")) + QStringLiteral(" ") +
                                           row.exam_data.get_string(QStringLiteral("c_percent")));
            }
            if (row.last_contact_label)
                row.last_contact_label->setText(
                    text(QStringLiteral("last_contact")) + QStringLiteral(" ") +
                    get_relative_date(row.exam_data.get_string(QStringLiteral("last_contact"))));
        }
        for (int index : qAsConst(marked))
            remove_result(rows->at(index));
        // Goes from the last index down so that the smaller ones still fit: with 1 and 3 marked,
        // taking out 1 first would move row 3 to 2.
        for (int i = marked.size() - 1; i >= 0; --i)
            rows->removeAt(marked.at(i));
    }

    const char* const titles[] = {
        "guest_title",     "user_title", "tutor_title", "learning_manager_title", "database_manager_title",
        "super_user_title"};
    m_user_type_titles.clear();
    for (const char* key : titles)
        m_user_type_titles << m_settings.get_string(QString::fromLatin1(key));
    // A missing or low setting gives 2 and a huge one 1000, so the value also fits the int it is
    // narrowed to.
    const int level =
        int(qBound<long long>(2, m_settings.get_int(QStringLiteral("can_force_finish"), 0), 1000));
    if (level != m_force_finish_level) {
        m_force_finish_level = level;
        enforce_force_finish_privilege();
    }
    // Has to follow the rebuilding of m_user_type_titles, because update_user_display looks up the
    // type's title there.
    QList<int> marked;
    for (int i = 0; i < m_users.size(); ++i) {
        const zv_user_display& row = m_users.at(i);
        if (user_type() <= 4 &&
            !m_station_address.contains(row.data.get_string(QStringLiteral("host_name")))) {
            marked << i;
            continue;
        }
        update_user_display(row, row.data);
    }
    for (int index : qAsConst(marked))
        remove_user(m_users.at(index));
    for (int i = marked.size() - 1; i >= 0; --i)
        m_users.removeAt(marked.at(i));

    // A missing button setting counts as 5, so lower types get the panel just when the setting
    // allows it: a value of 3 opens it to types 3, 4 and 5. The live and paused panels share one
    // setting.
    const int type = user_type();
    const bool live = m_settings.get_int(QStringLiteral("show_live_button"), 5) <= type;
    m_live_panel.enabled = live;
    m_paused_panel.enabled = live;
    m_user_panel.enabled = m_settings.get_int(QStringLiteral("show_status_button"), 5) <= type;
    m_status_panel.enabled = type == 5;
    m_system_panel.enabled = type >= 3 && m_settings.get_int(QStringLiteral("db_type"), 0) > 0;
}

// Compares the first eight characters of the stamp with the day, so 20240305 at the front is today
// on 5 March 2024. Stepping by addDays gets month ends right: the day before 20240301 is 20240229.
// Other days show the date without a time, and an unreadable stamp that matches neither day gives
// an empty text.
QString zv_page_me::get_relative_date(QString stamp)
{
    const QDateTime current = now();
    const QString today = current.toString(QStringLiteral("yyyyMMdd"));
    const QString yesterday = current.addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    const QDateTime time = QDateTime::fromString(stamp, stamp_format);
    const QString shown_time = time.isValid() ? time.toString(m_time_format) : QString();
    if (stamp.startsWith(today))
        return text(QStringLiteral("today")) + QStringLiteral(" ") + shown_time;
    if (stamp.startsWith(yesterday))
        return text(QStringLiteral("yesterday")) + QStringLiteral(" ") + shown_time;
    return time.isValid() ? time.toString(m_date_format) : QString();
}

void zv_page_me::enforce_force_finish_privilege()
{
    // An opened row keeps its buttons in sight, switched on or off as the new level says.
    const auto opened = [](const zv_result_display& row) {
        // isHidden tells of the label's own state. isVisible would also be false while a parent is
        // hidden, and an opened row in a closed panel would then count as closed.
        return row.started_label && !row.started_label->isHidden();
    };
    for (const zv_result_display& row : qAsConst(m_live_results))
        offer_force(row, true, force_allowed(row) || opened(row));
    for (const zv_result_display& row : qAsConst(m_paused_results))
        offer_force(row, false, force_allowed(row) || opened(row));
}
