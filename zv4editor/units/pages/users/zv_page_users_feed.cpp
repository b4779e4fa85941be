#include "zv_page_users.h"

#include "zv_sparkle.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int max_feed_tags = 500;

// The found table's column of each name that the table shows.
const QHash<QString, int>& table_columns()
{
    static const QHash<QString, int> columns = {{QStringLiteral("first_name"), 2},
                                                {QStringLiteral("last_name"), 3},
                                                {QStringLiteral("username"), 4},
                                                {QStringLiteral("user_type"), 6}};
    return columns;
}

int number_or(const QString& text, int missing)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : missing;
}

} // namespace

void zv_page_users::update_table(int column, QString zvid, QString value)
{
    if (m_sparkle)
        m_sparkle->stop();
    QTableWidgetItem* cell = found_cell(zvid, column);
    if (!cell || cell->text() == value)
        return;
    const bool was_filling = m_filling;
    m_filling = true;
    cell->setText(value);
    m_filling = was_filling;
}

void zv_page_users::refresh_heading()
{
    m_individual_title_label->setText(
        m_individual_record.get_string(QStringLiteral("first_name")) + QStringLiteral(" ") +
        m_individual_record.get_string(QStringLiteral("last_name")) + QStringLiteral(" (") +
        m_individual_record.get_string(QStringLiteral("username")) + QStringLiteral(")"));
}

void zv_page_users::apply_user_tag(int index, const QString& tag, const QString& value, bool shown)
{
    s_user_details& user = m_users[index];
    static const QHash<QString, zv_widget zv_page_users::*> plain_fields = {
        {QStringLiteral("title"), &zv_page_users::m_individual_title},
        {QStringLiteral("middle_name"), &zv_page_users::m_individual_middle_name},
        {QStringLiteral("extra_time"), &zv_page_users::m_individual_extra_time},
        {QStringLiteral("user_email_address"), &zv_page_users::m_individual_email},
        {QStringLiteral("studentno"), &zv_page_users::m_individual_student_number},
        {QStringLiteral("address"), &zv_page_users::m_individual_address},
        {QStringLiteral("town"), &zv_page_users::m_individual_town},
        {QStringLiteral("county"), &zv_page_users::m_individual_county},
        {QStringLiteral("postcode"), &zv_page_users::m_individual_postcode},
        {QStringLiteral("gender"), &zv_page_users::m_individual_gender},
        {QStringLiteral("dob"), &zv_page_users::m_individual_date_of_birth},
        {QStringLiteral("regdate"), &zv_page_users::m_individual_registered_date},
        {QStringLiteral("other_menu_1"), &zv_page_users::m_individual_other_menu_1},
        {QStringLiteral("other_line_1"), &zv_page_users::m_individual_other_line_1},
        {QStringLiteral("other_line_2"), &zv_page_users::m_individual_other_line_2},
        {QStringLiteral("other_line_3"), &zv_page_users::m_individual_other_line_3},
        {QStringLiteral("other_menu_2"), &zv_page_users::m_individual_other_menu_2}};
    auto record_value = [this](const QString& key) { return m_individual_record.get_string(key); };

    if (tag == QLatin1String("user_type")) {
        user.user_type = number_or(value, 0);
        if (user.user_type >= 0 && user.user_type < m_user_type_titles.size())
            update_table(6, user.zvid, m_user_type_titles.at(user.user_type));
        if (shown) {
            m_individual_user_type.set(tag, record_value(tag));
            update_linked_content(record_value(QStringLiteral("account_id")), e_user_type(user.user_type));
            update_privileges_options(e_user_type(user.user_type));
            m_individual_linked_content.set(QStringLiteral("linked_content"),
                                            record_value(QStringLiteral("linked_content")),
                                            QStringLiteral("c"));
            m_individual_privileges.set(QStringLiteral("edit_rs"), record_value(QStringLiteral("edit_rs")),
                                        QStringLiteral("check_for_tags"));
        }
    } else if (tag == QLatin1String("status")) {
        user.status = number_or(value, -2);
        if (shown)
            m_individual_status.set(tag, record_value(tag));
    } else if (tag == QLatin1String("first_name") || tag == QLatin1String("last_name") ||
               tag == QLatin1String("username")) {
        if (tag == QLatin1String("first_name")) {
            user.first_name = value;
            user.first_name_lower = value.toLower();
        } else if (tag == QLatin1String("last_name")) {
            user.last_name = value;
            user.last_name_lower = value.toLower();
        } else {
            user.username = value;
        }
        update_table(table_columns().value(tag), user.zvid, value);
        if (shown) {
            zv_widget& field = tag == QLatin1String("first_name")  ? m_individual_first_name
                               : tag == QLatin1String("last_name") ? m_individual_last_name
                                                                   : m_individual_username;
            field.set(tag, record_value(tag));
            refresh_heading();
        }
    } else if (tag == QLatin1String("user_groups")) {
        user.user_groups = value;
        if (shown)
            m_individual_user_groups.set(tag, record_value(tag), QStringLiteral("g"));
    } else if (tag == QLatin1String("account_id")) {
        user.account_id = value;
        if (shown) {
            m_individual_accounts.set(tag, value);
            update_individual_user_group(value);
            update_linked_content(value, e_user_type(user.user_type));
            m_individual_user_groups.set(QStringLiteral("user_groups"),
                                         record_value(QStringLiteral("user_groups")), QStringLiteral("g"));
            m_individual_linked_content.set(QStringLiteral("linked_content"),
                                            record_value(QStringLiteral("linked_content")),
                                            QStringLiteral("c"));
            update_results_display();
        }
    } else if (tag == QLatin1String("studentno") || tag == QLatin1String("linked_content")) {
        // Kept current here too: the search reads both.
        if (tag == QLatin1String("studentno"))
            user.studentno_lower = value.toLower();
        else
            user.linked_content = value;
        if (shown && tag == QLatin1String("studentno"))
            m_individual_student_number.set(tag, record_value(tag));
        else if (shown)
            m_individual_linked_content.set(tag, record_value(tag), QStringLiteral("c"));
    } else if (shown && plain_fields.contains(tag)) {
        (this->*plain_fields.value(tag)).set(tag, record_value(tag));
    } else if (shown && tag.contains(QLatin1String("edit_rs"))) {
        m_individual_privileges.set(QStringLiteral("edit_rs"), record_value(QStringLiteral("edit_rs")),
                                    QStringLiteral("check_for_tags"));
    } else if (shown && tag == QLatin1String("email_results_to")) {
        m_individual_email_results.set(tag, record_value(tag), QStringLiteral("e"), 10);
    }
}

void zv_page_users::update_data(QStringList type_list, QStringList data_list)
{
    m_filling = true;
    const int entries = qMin(type_list.size(), data_list.size());
    for (int i = 0; i < entries; ++i) {
        const QString& type = type_list.at(i);
        if (type != QLatin1String("users") && type != QLatin1String("usergroups") &&
            type != QLatin1String("accounts") && type != QLatin1String("content_records") &&
            type != QLatin1String("settings"))
            continue;
        const zv_string entry(data_list.at(i));
        const QString zvid = entry.get_string(QStringLiteral("zvid"));
        const zv_string tags(entry.get_string(QStringLiteral("tags_changed")));
        const zv_string changed(entry.get_string(QStringLiteral("data_changed")));
        QStringList names;
        long long position = 0;
        while (names.size() < max_feed_tags) {
            const QString name = tags.get_from_list(position, QStringLiteral("tag"));
            if (name.isEmpty())
                break;
            names << name;
        }

        if (type == QLatin1String("users")) {
            m_save_queue->fed(zvid);
            const bool shown =
                !zvid.isEmpty() && zvid == m_individual_record.get_string(QStringLiteral("zvid"));
            int index = user_index(zvid);
            for (const QString& name : qAsConst(names)) {
                const QString value = changed.get_string(name);
                if (shown)
                    m_individual_record.set(name, value);
                if (name == QLatin1String("create")) {
                    // Known by zvid: a repeated creation replaces the entry instead of adding a second.
                    s_user_details user = user_details_from_record(changed);
                    if (user.zvid.isEmpty())
                        user.zvid = zvid;
                    index = user_index(user.zvid);
                    if (index >= 0) {
                        m_users[index] = user;
                    } else {
                        m_user_index.insert(user.zvid, m_users.size());
                        m_users.append(user);
                    }
                    break;
                }
                if (name == QLatin1String("delete_record")) {
                    // A change of a deleted user could only be refused for ever.
                    if (find_change(m_save_queue->unconfirmed(), zvid) >= 0) {
                        m_save_queue->drop_record(zvid);
                        emit msg_display(
                            m_spec.get_string(QStringLiteral("users_deleted_changes_dropped_warning")));
                    }
                    // The entry stays as a blank one, as a deleted row of the table would.
                    if (index >= 0) {
                        m_users[index] = user_details_from_record(zv_string());
                        m_user_index.remove(zvid);
                    }
                    break;
                }
                // A value held back under the user's own change is not shown over it.
                if (take_pushed(zvid, name, value) && index >= 0)
                    apply_user_tag(index, name, value, shown);
            }
        } else if (type == QLatin1String("usergroups")) {
            for (const QString& name : qAsConst(names)) {
                if (name != QLatin1String("name"))
                    continue;
                const QString value = changed.get_string(name);
                for (zv_widget* field :
                     {&m_find_user_group, &m_global_edit_user_groups, &m_individual_user_groups})
                    field->item_name_change(zvid, value);
            }
        } else if (type == QLatin1String("accounts")) {
            for (const QString& name : qAsConst(names)) {
                if (name == QLatin1String("name")) {
                    const QString value = changed.get_string(name);
                    for (zv_widget* field : {&m_find_accounts, &m_global_edit_accounts,
                                             &m_individual_accounts, &m_create_account_menu})
                        field->item_name_change(zvid, value);
                    m_account_names.insert(zvid, value);
                } else if (name == QLatin1String("create")) {
                    if (changed.m_text.isEmpty())
                        continue;
                    const QString account_name = changed.get_string(QStringLiteral("name"));
                    for (zv_widget* field : {&m_find_accounts, &m_global_edit_accounts,
                                             &m_individual_accounts, &m_create_account_menu}) {
                        if (field->m_combo_box)
                            field->m_combo_box->addItem(account_name, zvid);
                    }
                    m_account_names.insert(zvid, account_name);
                }
            }
        } else if (type == QLatin1String("content_records")) {
            for (const QString& name : qAsConst(names)) {
                const QString value = changed.get_string(name);
                if (name == QLatin1String("name")) {
                    for (zv_widget* field : {&m_find_linked_content, &m_global_edit_linked_content,
                                             &m_individual_linked_content})
                        field->item_name_change(zvid, value);
                }
                s_content_record_details* content = nullptr;
                for (s_content_record_details& candidate : m_content_records) {
                    if (candidate.zvid == zvid) {
                        content = &candidate;
                        break;
                    }
                }
                if (!content)
                    continue;
                content->record.set(name, value);
                if (name == QLatin1String("name")) {
                    content->name = zv_string::typed_text(value);
                    content->name_lower = content->name.toLower();
                } else if (name == QLatin1String("description")) {
                    content->description = zv_string::typed_text(value);
                } else if (name == QLatin1String("account_id")) {
                    content->account_id = value;
                } else if (name == QLatin1String("linked_content")) {
                    content->linked_content = value;
                } else if (name == QLatin1String("status")) {
                    content->status = int(content->record.get_int(QStringLiteral("status"), -2));
                } else if (name == QLatin1String("c_type")) {
                    content->c_type = int(content->record.get_int(QStringLiteral("c_type"), 0));
                }
            }
        } else {
            for (const QString& name : qAsConst(names)) {
                // A settings record sent whole replaces the page's copy (templates among it).
                if (name == QLatin1String("create")) {
                    if (!changed.is_empty())
                        m_settings = changed;
                    break;
                }
                m_settings.set(name, changed.get_string(name));
            }
        }
    }
    // A refused write comes as a batch without data: a refused creation gives the Create tab back, a
    // refused save returns to the queue.
    if (data_list.isEmpty() && type_list.contains(QStringLiteral("users"))) {
        if (m_create_pending) {
            enable_creation(true);
            // A refused creation is no save of the queue's: its reason goes to the message line.
            if (const QString why = m_save_queue->take_refusal_reason(); !why.isEmpty())
                emit msg_display(why);
        } else
            m_save_queue->refuse(QString());
    }
    // Neither the viewer's own record nor a read-only viewer may save, e-mail or template the shown user.
    set_save_buttons();
    m_filling = false;
}

// ---- Replies ------------------------------------------------------------------------------------------

s_result_details result_from_record(const zv_string& record, const QString& zvid)
{
    s_result_details result;
    auto number = [&record](const char* key, long long missing) {
        return record.get_int(QString::fromLatin1(key), missing);
    };
    auto text = [&record](const char* key) { return record.get_string(QString::fromLatin1(key)); };
    result.zvid = zvid;
    result.cid = text("cid");
    result.ruid = text("ruid");
    result.percent_int = int(number("percent_int", 0));
    result.percent_int_manual = int(number("percent_int_manual", -1));
    result.percent_str_manual = text("percent_str_manual");
    result.percent_str = text("percent_str");
    result.pass_level = qint16(number("pass_level", 0));
    result.pass_level_manual = qint16(number("pass_level_manual", -1));
    result.total = text("total");
    result.max = text("max");
    result.min = text("min");
    result.categories = text("categories");
    result.completer = text("completer");
    result.amender = text("amender");
    result.amender_explanation = text("amender_explanation");
    result.amended_date = number("amended_date", 0);
    result.verifier = text("verifier");
    result.verifier_form_of_id = text("verifier_form_of_id");
    result.verifier_explanation = text("verifier_explanation");
    result.canceller = text("canceller");
    result.pause_info = text("pause_info");
    result.ip_address = text("ip_address");
    result.cancel_explanation = text("cancel_explanation");
    result.cancel_date = number("cancel_date", 0);
    result.custom_result_note = text("custom_result_note");
    result.start_time = number("start_time", 0);
    result.end_time = number("end_time", 0);
    result.duration = text("duration");
    result.timed_out = number("timed_out", 0) != 0;
    result.force_finish = text("force_finish");
    result.finish_type = int(number("finish_type", 0));
    result.content_version = int(number("content_version", 0));
    result.cancelled = number("cancelled", 0) != 0;
    result.screen_confidence = text("screen_confidence");
    result.zv_compressed = QByteArray::fromBase64(text("zv_compressed").toUtf8());
    return result;
}

void zv_page_users::data_available_slot(QString type, QString data)
{
    if (take_page_reply(type, data, m_my_details.user_type))
        return;
    if (type == QLatin1String("user_activity_data")) {
        activity_reply(data);
    } else if (type == QLatin1String("new_users_feedback")) {
        create_users_feedback(data);
    } else if (type == QLatin1String("db_amend_result")) {
        amend_reply(data);
    } else if (type == QLatin1String("db_cancel_resurrect_result")) {
        cancel_reply(data);
    } else if (type == QLatin1String("individual_results")) {
        const QString zvid = zv_string(data).get_string(QStringLiteral("zvid"));
        // A late reply for a user no longer shown would list that user's results under another.
        if (zvid != m_individual_record.get_string(QStringLiteral("zvid")))
            return;
        m_results.clear();
        for (const QString& piece : data.split(QStringLiteral("zv_2711_result_delim"), Qt::KeepEmptyParts))
            m_results.append(result_from_record(zv_string(piece), zvid));
        update_results_display();
    }
}

void zv_page_users::activity_reply(const QString& data)
{
    if (m_my_details.user_type < user_database_manager)
        return;
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    if (!data.contains(QStringLiteral("<zvid>") + zvid + QStringLiteral("</zvid>")))
        return;
    zv_string activity(zv_string(data).get_string(QStringLiteral("ua_data")));
    activity.remove(QStringLiteral("zvid"));
    QString entries;
    for (QString piece : activity.m_text.split(QStringLiteral("</e>"), Qt::KeepEmptyParts)) {
        if (!piece.contains(QStringLiteral("<e>")))
            continue;
        piece.replace(QStringLiteral("<e>"), QStringLiteral("<tag>"));
        piece.replace(QStringLiteral("-"), QStringLiteral("</tag><change_date>"));
        if (piece.contains(QStringLiteral("zvn/"))) {
            piece.replace(QStringLiteral("zvv/"), QStringLiteral("</change_date><version>"));
            piece.replace(QStringLiteral("zvn/"), QStringLiteral("</version><cname>"));
            piece.replace(QStringLiteral("zvdash"), QStringLiteral("-"));
            piece += QStringLiteral("</cname>");
        } else {
            piece += QStringLiteral("</change_date>");
        }
        entries += piece + QStringLiteral("</e>");
    }
    m_change_history.set(QStringLiteral("</e>"), entries,
                         m_spec.get_string(QStringLiteral("individual_selected_user")), 0);
}

void zv_page_users::refill_found_row(const QString& zvid)
{
    const int index = user_index(zvid);
    if (index < 0)
        return;
    const s_user_details& user = m_users.at(index);
    update_table(2, zvid, user.first_name);
    update_table(3, zvid, user.last_name);
    update_table(4, zvid, user.username);
    update_table(5, zvid, QStringLiteral("****"));
    if (user.user_type >= 0 && user.user_type < m_user_type_titles.size())
        update_table(6, zvid, m_user_type_titles.at(user.user_type));
}
