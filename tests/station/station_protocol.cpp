/*
 * Builds the element and reply texts of the station's messages and works out two check numbers
 * over a record. check_keys and screen_object_keys supply lists of names; key_check_number and
 * element_check_number take such a list with a record and run through the bytes found under those
 * names. Both totals start at 1 and go through fold after each byte they take in, which keeps them
 * small enough for the next step. No state is kept between calls.
 */
#include "station_protocol.h"

#include "zv_string.h"

namespace station_protocol {

namespace {

constexpr quint64 check_ceiling = 1000000000ULL;
constexpr quint64 check_step = 99999999ULL;

// The same as subtracting the step while above the ceiling, without the loop.
quint64 fold(quint64 value)
{
    // The division rounds up, so one subtraction brings the value to the ceiling or below.
    // 1000000001 is 1 too high, which costs one step and gives 900000002, the lowest value a fold
    // can leave. The ceiling itself stays unchanged.
    if (value > check_ceiling)
        value -= ((value - check_ceiling + check_step - 1) / check_step) * check_step;
    return value;
}

} // namespace

QString element(const QString& key, const QString& value)
{
    QString text;
    // The 5 covers the fixed characters of both tags: key "a" with value "1" makes "<a>1</a>", 2 +
    // 1 + 5 = 8 characters. The value goes in unescaped, so it may itself be a run of elements.
    text.reserve(2 * key.size() + value.size() + 5);
    text.append(QLatin1Char('<')).append(key).append(QLatin1Char('>')).append(value);
    text.append(QLatin1String("</")).append(key).append(QLatin1Char('>'));
    return text;
}

QString reply(const QString& cmd, const QString& rest)
{
    QString text;
    // 11 is the length of "<cmd>" and "</cmd>" together.
    text.reserve(cmd.size() + rest.size() + 11);
    text.append(QLatin1String("<cmd>")).append(cmd).append(QLatin1String("</cmd>")).append(rest);
    return text;
}

QStringList check_keys(const QString& kind_letter)
{
    if (kind_letter == "u")
        return {"username",    "password",       "first_name",       "middle_name", "last_name",
                "account_id",  "studentno",      "status",           "user_type",   "extra_time",
                "user_groups", "linked_content", "email_results_to", "edit_rs"};
    if (kind_letter == "g")
        return {"name", "description", "account_id", "status", "linked_content"};
    if (kind_letter == "a")
        return {"name",           "expiry",          "maximum_users",     "maximum_logged_on_users",
                "result_credits", "number_of_users", "number_of_results", "status"};
    if (kind_letter == "s")
        return {"content_id",      "status",          "screen_type",       "max_selections", "score_max_type",
                "max_score_limit", "min_score_limit", "results_text_list", "screen_id"};
    if (kind_letter == "c") {
        QStringList keys = {"name",  "description", "account_id",     "c_type",         "status",
                            "proxy", "valid_for",   "valid_for_type", "current_version"};
        const QStringList access_names = {"view",
                                          "available",
                                          "view_result",
                                          "allow_results_step_through",
                                          "pdf_display_results_text",
                                          "pdf_results_text_detail",
                                          "pdf_results_certificate",
                                          "verification",
                                          "verification_password",
                                          "dependent"};
        // Three prefixes with ten names add 30 keys such as "tutor_access.view". With the 9 before
        // and the 12 after them, this kind covers 51 keys.
        for (const char* prefix : {"candidate_access.", "tutor_access.", "learning_manager_access."})
            for (const QString& name : access_names)
                keys << QLatin1String(prefix) + name;
        keys << "pass_category.level_1"
             << "pass_category.level_2"
             << "pass_category.level_3"
             << "availability"
             << "lend_settings"
             << "availability_borrow"
             << "access_borrow"
             << "options_and_buttons_borrow"
             << "pass_categories_borrow"
             << "pass_rules_borrow"
             << "options_and_buttons"
             << "pass_rules";
        return keys;
    }
    // An unknown letter gives an empty list, for which key_check_number returns "1".
    return {};
}

QStringList screen_object_keys()
{
    // "zvml" stands here twice, and element_check_number searches the record anew for each listed
    // name, so those elements enter the sum twice. Dropping one of the two changes the total.
    return {"otype",
            "zvml",
            "position.left",
            "position.top",
            "position.width",
            "position.height",
            "layer",
            "mark_if_not_selected",
            "object_number",
            "marks_array",
            "text_link",
            "name",
            "style",
            "zvml",
            "hidden",
            "image",
            "background_style",
            "local_audio",
            "remote_audio",
            "local_video",
            "remote_video",
            "mark_if_selected",
            "mark_if_true_selected",
            "mark_if_false_selected",
            "display_link_0",
            "display_link_1",
            "display_link_2",
            "display_link_3",
            "display_link_4",
            "control_link",
            "autostart",
            "locked",
            "mark_if_unmatched",
            "field_type",
            "fb_target",
            "fb_condition",
            "fb_mark_1",
            "fb_mark_2"};
}

QString key_check_number(const QString& record, const QStringList& keys)
{
    const zv_string text(record);
    quint64 value = 1;
    for (const QString& key : keys) {
        const QByteArray bytes = text.get_string(key).toUtf8();
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // Bytes of 0 and above 127 are passed over; a factor of 0 would hold the product at 0
            // from there on. The value "AB" gives 1 * 65 * 66 = 4290.
            if (byte >= 1 && byte <= 127)
                value = fold(value * byte);
        }
    }
    return QString::number(value);
}

QString element_check_number(const QString& record, const QStringList& names)
{
    const zv_string text(record);
    quint64 value = 1;
    for (const QString& name : names) {
        // The search starts again at the beginning for each name, so the names may occur in the
        // record in another order than in the list.
        long long position = 0;
        // At most 100 elements of one name count, and an empty one ends the search for that name.
        for (int found = 0; found < 100; ++found) {
            const QString element = text.get_from_list(position, name);
            if (element.isEmpty())
                break;
            for (const char c : element.toUtf8()) {
                const auto byte = static_cast<unsigned char>(c);
                // The text "AB" takes a sum of 1 to 1 + 65 + 66 = 132.
                if (byte >= 1 && byte <= 127)
                    value = fold(value + byte);
            }
        }
    }
    return QString::number(value);
}

} // namespace station_protocol
