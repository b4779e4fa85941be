// The station's pushes: entry checks, the restricted view, the dispatch, and the live exam feed that
// keeps the live and paused rows current and tells the users page about each user's exam.
#include "zv_page_me.h"

#include "zv_home_protocol.h"
#include "zv_splitter_handle.h"

#include <QTimer>

#include <algorithm>

using namespace zv_home;

namespace {

void start(QTimer* timer)
{
    if (timer)
        timer->start();
}

// "Ann Young" sorts as "YoungAnn"; a single word as itself.
QString sort_key(const QString& words)
{
    const QStringList parts = words.split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts.at(1) + parts.at(0) : parts.at(0);
}

// The elements of a list, each behind its sort key, sorted by plain code-unit order.
QStringList sorted_entries(const zv_string& list, const QString& tag, const QString& key_tag)
{
    QStringList entries;
    long long pos = 0;
    while (entries.size() < list_entries) {
        const zv_string element(list.get_from_list(pos, tag));
        if (element.is_empty())
            break;
        // The key stands in front of the element's own text, so entries with equal keys are
        // ordered by the text that follows. It stays there: a caller gets key and record in one
        // string and reads the values by their tags.
        entries << sort_key(element.get_string(key_tag)) + element.m_text;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

void zv_page_me::data_available_slot(QString type, QString data)
{
    if (data.size() < shortest_push)
        return;
    // The flag stays set for later pushes that lack the marker, and clear() resets it. It is set
    // before the dispatch, so the push that brings the marker is already handled in the restricted
    // way.
    if (!m_restricted && data.contains(restricted_marker))
        m_restricted = true;
    // Each push type: the activity bar it pulses and its handler.
    struct s_push
    {
        const QString& type;
        QPointer<QTimer> zv_system_bars::*timer;
        void (zv_page_me::*take)(const zv_string&);
    };
    // Built once and searched in order; the entries refer to the constants of zv_home_protocol.h,
    // which outlive the calls. db_user_pause and db_force_pause share one handler. A type not
    // listed falls through the loop without effect.
    static const s_push pushes[] = {
        {live_result_info, &zv_system_bars::live_timer, &zv_page_me::take_live_lists},
        {live_result_summary_update, &zv_system_bars::live_timer, &zv_page_me::take_live_update},
        {db_user_pause, &zv_system_bars::live_timer, &zv_page_me::take_pause},
        {db_force_pause, &zv_system_bars::live_timer, &zv_page_me::take_pause},
        {db_force_finish, &zv_system_bars::live_timer, &zv_page_me::take_force_finish},
        {db_user_log_on, &zv_system_bars::user_timer, &zv_page_me::take_log_on},
        {db_user_log_off, &zv_system_bars::user_timer, &zv_page_me::take_log_off},
        {status_information, &zv_system_bars::status_timer, &zv_page_me::take_status},
    };
    for (const s_push& push : pushes) {
        if (type != push.type)
            continue;
        // Started before the handler runs, so the bar reacts even to a push that the handler then
        // drops, for example by the account rule.
        start(m_system_bars.*push.timer);
        (this->*push.take)(zv_string(data));
        return;
    }
}

bool zv_page_me::passes_account_rule(const zv_string& record) const
{
    // Users of a type above 3, and users without an account id, pass every record. For type 3 with
    // account "A7", a record whose account_id is "A8" is refused even if "A7" appears elsewhere in
    // it.
    const QString& account = m_my_details.account_id;
    if (account.isEmpty() || user_type() > 3)
        return true;
    // The record's own account decides; a mention of the account elsewhere in it does not.
    const QString own = record.get_string(QStringLiteral("account_id"));
    if (!own.isEmpty())
        return own == account;
    return record.m_text.contains(account);
}

void zv_page_me::set_heading(zv_splitter_panel& panel, const QString& key, const QString& number)
{
    if (panel.handle)
        panel.handle->set_name(text(key).replace(QStringLiteral("__results_number__"), number));
}

void zv_page_me::set_heading_from(const zv_string& data, bool live)
{
    // The restricted view shows the station's own count, when it sends one.
    const QString number =
        data.get_string(live ? QStringLiteral("live_number") : QStringLiteral("paused_number"));
    if (number.isEmpty())
        return;
    if (live)
        set_heading(m_live_panel, QStringLiteral("live_heading"), number);
    else
        set_heading(m_paused_panel, QStringLiteral("paused_heading"), number);
}

void zv_page_me::make_row(const zv_string& record, bool live)
{
    QList<zv_result_display>& rows = live ? m_live_results : m_paused_results;
    zv_splitter_panel& panel = live ? m_live_panel : m_paused_panel;
    // Limits widgets, not rows: with 199 widget rows the next one still gets widgets; with 200 it
    // is made without them, yet it is listed and counts in the heading.
    const int with_widgets = int(std::count_if(rows.cbegin(), rows.cend(),
                                               [](const zv_result_display& row) { return row.has_widgets; }));
    zv_result_display row =
        create_results_display(record, panel.frame, live, with_widgets < rows_with_widgets);
    if (row.has_widgets)
        display_result_bar(row, panel, -1);
    // Appended after display_result_bar, which takes the row by reference, so that the stored copy
    // holds any change made there.
    rows.append(row);
}

void zv_page_me::remove_row_at(QList<zv_result_display>& rows, int index)
{
    remove_result(rows.at(index));
    rows.removeAt(index);
}

void zv_page_me::take_live_lists(const zv_string& data)
{
    if (m_restricted) {
        set_heading_from(data, true);
        set_heading_from(data, false);
        return;
    }
    // A known exam is refreshed in place and an unknown one gets a row, but an entry without a
    // ruid neither makes a row nor is reported. The list is picked by the live flag, so one lambda
    // serves both.
    auto take = [this](const zv_string& list, const QString& tag, const QString& key_tag, bool live) {
        QList<zv_result_display>& rows = live ? m_live_results : m_paused_results;
        for (const QString& text : sorted_entries(list, tag, key_tag)) {
            const zv_string entry(text);
            if (!passes_account_rule(entry))
                continue;
            const QString zvid = entry.get_string(QStringLiteral("zvid"));
            const int found = find_row(rows, zvid);
            if (found >= 0)
                update_results_display(rows[found], entry, live);
            if (entry.get_string(QStringLiteral("ruid")).isEmpty())
                continue;
            if (found < 0)
                make_row(entry, live);
            // The suffix lets a listener tell a paused exam from a live one.
            emit live_user_info(zvid, live ? entry.m_text : entry.m_text + paused_suffix);
        }
    };
    // The key tags differ: live exams are ordered by udn, paused ones by account_id.
    take(zv_string(data.get_string(QStringLiteral("lrs"))), QStringLiteral("live_result_summary"),
         QStringLiteral("udn"), true);
    set_live_heading();
    take(zv_string(data.get_string(QStringLiteral("prs"))), QStringLiteral("paused_result_summary"),
         QStringLiteral("account_id"), false);
    set_paused_heading();
}

void zv_page_me::take_live_update(const zv_string& data)
{
    if (m_restricted) {
        set_heading_from(data, true);
        return;
    }
    if (!passes_account_rule(data))
        return;
    const QString zvid = data.get_string(QStringLiteral("zvid"));
    const int found = find_row(m_live_results, zvid);
    // An exam with a row leaves the list when the update returns 3 or more. One without a row gets
    // it only with a status of 2 or less and a udn; a missing status is read as 3, so it makes
    // none.
    if (found >= 0) {
        if (update_results_display(m_live_results[found], data, true) >= 3)
            remove_row_at(m_live_results, found);
    } else if (data.get_int(QStringLiteral("exam_status"), 3) <= 2 &&
               !data.get_string(QStringLiteral("udn")).isEmpty()) {
        make_row(data, true);
    }
    emit live_user_info(zvid, data.m_text);
    set_live_heading();
    // A live update means the exam is no longer paused, so its paused row must go or it would
    // stand in both lists.
    const int paused = find_row(m_paused_results, zvid);
    if (paused >= 0)
        remove_row_at(m_paused_results, paused);
    set_paused_heading();
}

void zv_page_me::take_pause(const zv_string& data)
{
    if (m_restricted) {
        set_heading_from(data, false);
        return;
    }
    // The row's values lie in the nested paused_data, while zvid and udn are read from the push
    // itself.
    const zv_string record(data.get_string(QStringLiteral("paused_data")));
    if (!passes_account_rule(record))
        return;
    const QString zvid = data.get_string(QStringLiteral("zvid"));
    const int live = find_row(m_live_results, zvid);
    if (live >= 0) {
        remove_row_at(m_live_results, live);
        set_live_heading();
    }
    // By now the live row is gone; without a udn the pause makes no paused row and is not
    // reported.
    if (data.get_string(QStringLiteral("udn")).isEmpty())
        return;
    // A second pause of the same exam refreshes its row and is reported like the first.
    const int paused = find_row(m_paused_results, zvid);
    if (paused >= 0)
        update_results_display(m_paused_results[paused], record, false);
    else
        make_row(record, false);
    set_paused_heading();
    emit live_user_info(zvid, record.m_text + paused_suffix);
}

void zv_page_me::take_force_finish(const zv_string& data)
{
    if (m_restricted) {
        set_heading_from(data, true);
        return;
    }
    const QString zvid = data.get_string(QStringLiteral("zvid"));
    // The exam may stand in either list, so both are searched, and a heading is rewritten only
    // where a row was removed.
    const int live = find_row(m_live_results, zvid);
    if (live >= 0) {
        remove_row_at(m_live_results, live);
        set_live_heading();
    }
    const int paused = find_row(m_paused_results, zvid);
    if (paused >= 0) {
        remove_row_at(m_paused_results, paused);
        set_paused_heading();
    }
    emit live_user_info(zvid, data.m_text + paused_suffix);
}
