/*
 * Ties the widgets of the view and access tabs to record tags, and translates role fields both
 * ways between the text shown and the tags of a role group. The field table is built once, on the
 * first call of fields(), and field() searches it by name. role_value makes one text out of a
 * group's tags and role_tags takes such a text apart again; both read the same small tables, so an
 * entry changed there changes showing and writing together. The cases for individual_ca_available
 * and individual_ca_view_result are written out in both functions and must be kept in step by
 * hand.
 */
#include "zv_content_fields.h"

#include <QPair>

namespace zv_content_fields {

namespace {

// A part is known by its place in parts: role_value writes the parts in this order and role_tags
// assigns the pieces in the same order, so moving one changes which tag a text writes to.
struct s_external
{
    const char* spec_key;
    QList<QPair<QString, QString>> parts; // label, tag
    bool trailing_comma;
};

const QList<s_external>& externals()
{
    static const QList<s_external> list = {
        {"individual_ca_external_access",
         {{"Active:", "external_approval"},
          {"Host:", "external_host"},
          {"External System Name:", "external_system_name"},
          {"Call:", "external_call"},
          {"Port:", "external_port"},
          {"Content ID:", "external_id"},
          {"Response Tag:", "external_response_tag"},
          {"Yes Value:", "external_yes_tag"},
          {"Feedback Tag:", "external_feedback_tag"}},
         false},
        {"individual_ca_external_result",
         {{"Active:", "external_result"},
          {"Call:", "external_result_call"},
          {"Accepted Value:", "external_result_yes_tag"}},
         true},
        {"individual_ca_external_amend",
         {{"Active:", "external_amend"},
          {"Call:", "external_amend_call"},
          {"Accepted Value:", "external_amend_yes_tag"}},
         true},
    };
    return list;
}

// The pointer leads into a static list that is not changed once built, so it stays valid. Null
// tells the caller that the key is no external summary.
const s_external* external(const QString& spec_key)
{
    for (const s_external& entry : externals())
        if (spec_key == QLatin1String(entry.spec_key))
            return &entry;
    return nullptr;
}

// The joined pairs of a choice: its data is "first_second".
const QList<QPair<QString, QStringList>>& joined_pairs()
{
    // The halves are joined by an underscore and split at it again, so neither value may hold one:
    // yes_no gives yes to the first tag and no to the second.
    static const QList<QPair<QString, QStringList>> list = {
        {"individual_ca_verification_options", {"verification_password", "verification_id_line"}},
        {"individual_ca_override_options",
         {"access_problem_demand_explanation", "access_problem_block_verification_password"}},
    };
    return list;
}

// Role fields that show one tag of their group as stored.
const QList<QPair<QString, QString>>& plain_role_tags()
{
    static const QList<QPair<QString, QString>> list = {
        {"individual_ca_pdf_display_results_text", "pdf_display_results_text"},
        {"individual_ca_pdf_results_text_detail", "pdf_results_text_detail"},
        {"individual_ca_verification", "verification"},
        {"individual_ca_ap_override", "access_problem_override_verification"},
        {"individual_ca_pdf_certificate", "pdf_results_certificate"},
        {"individual_ca_dependent", "dependent"},
        {"individual_ca_dependent_time_number", "dependent_time_number"},
        {"individual_ca_dependent_level", "dependent_level"},
        {"individual_ca_dependent_time_period", "dependent_time_period"},
    };
    return list;
}

QList<s_field> build_fields()
{
    QList<s_field> list;
    // Sets spec_key to the name and leaves role at -1; a field built from another specification
    // record has its spec_key changed right after the call, through list.last().
    const auto add = [&](const QString& name, e_zvw kind, e_place place, const QString& tag,
                         const QString& fallback = QString(), bool station_only = false,
                         const QString& element = QString()) {
        s_field field;
        field.name = name;
        field.spec_key = name;
        field.kind = kind;
        field.place = place;
        field.tag = tag;
        field.fallback = fallback;
        field.station_only = station_only;
        field.element = element;
        list << field;
    };
    add("individual_name", zvw_line_edit, place_view, "name");
    add("individual_sort_order", zvw_spin_box, place_view, "sort_order", "50");
    add("individual_development_status", zvw_combo_box, place_view, "development_status");
    add("individual_status", zvw_combo_box, place_view, "status");
    add("individual_type", zvw_combo_box, place_view, "c_type");
    add("individual_description", zvw_text_edit, place_view, "description", QString(), true);
    add("individual_notes", zvw_text_edit, place_view, "notes", QString(), true);
    add("individual_accounts_box", zvw_check_list, place_view, "account_id", QString(), true, "a");
    add("individual_course_content_box", zvw_check_list, place_view, "linked_content", QString(), true, "c");
    add("individual_pass_category_label", zvw_label, place_view, QString());
    add("individual_pass_category", zvw_category_table, place_view, "pass_category");
    add("individual_advanced_label", zvw_label, place_view, QString());
    add("individual_proxy", zvw_check_box, place_view, "proxy", QString(), true);
    add("individual_valid_for_type", zvw_combo_box, place_view, "valid_for_type", "0", true);
    add("individual_valid_for", zvw_spin_box, place_view, "valid_for", "0", true);
    add("individual_valid_from", zvw_date_edit, place_view, "valid_from", "20000101", true);
    add("individual_valid_until", zvw_date_edit, place_view, "valid_until", "20200101", true);
    add("individual_inherited_label", zvw_label, place_view, QString());
    add("individual_lend_settings", zvw_check_box, place_view, "lend_settings", QString(), true);
    // Cutting the prefix gives the record's borrow key: individual_access_borrow becomes
    // access_borrow, the name that borrowed_groups in zv_content_records expects.
    for (const QString& key : borrow_field_names())
        add(key, zvw_combo_box, place_view, key.mid(int(qstrlen("individual_"))), QString(), true);

    add("individual_available_label", zvw_label, place_access, QString());
    for (const QString& day : day_tags()) {
        add("individual_available_" + day, zvw_combo_box, place_access, "availability." + day, QString(),
            true);
        add("individual_available_" + day + "_start", zvw_time_edit, place_access,
            "availability." + day + "_start", QString(), true);
        // The seven start fields share one specification record, while their names stay different
        // so that field() can tell them apart. This must follow its add at once, as list.last() is
        // whatever was added last.
        list.last().spec_key = "individual_available_start_time_edit";
        add("individual_available_" + day + "_end", zvw_time_edit, place_access,
            "availability." + day + "_end", QString(), true);
        list.last().spec_key = "individual_available_end_time_edit";
    }
    add("individual_access_label", zvw_label, place_access, QString());
    // These three boxes stand for the same view tags that individual_ca_available on the matching
    // role page reads and writes.
    add("individual_course_c_availability", zvw_check_box, place_access, "candidate_access.view", QString(),
        true);
    add("individual_course_m_availability", zvw_check_box, place_access, "tutor_access.view", QString(),
        true);
    add("individual_course_s_availability", zvw_check_box, place_access, "learning_manager_access.view",
        QString(), true);

    static const QList<QPair<QString, e_zvw>> role_fields = {
        {"individual_ca_available", zvw_combo_box},
        {"individual_ca_view_result", zvw_combo_box},
        {"individual_ca_pdf_display_results_text", zvw_combo_box},
        {"individual_ca_pdf_results_text_detail", zvw_combo_box},
        {"individual_ca_pdf_certificate", zvw_combo_box},
        {"individual_ca_verification", zvw_combo_box},
        {"individual_ca_verification_options", zvw_combo_box},
        {"individual_ca_ap_override", zvw_combo_box},
        {"individual_ca_override_options", zvw_combo_box},
        {"individual_ca_dependent", zvw_spin_box},
        {"individual_ca_dependent_level", zvw_combo_box},
        {"individual_ca_dependent_time_number", zvw_spin_box},
        {"individual_ca_dependent_time_period", zvw_combo_box},
        {"individual_ca_content_box", zvw_check_list},
        {"individual_ca_external_access", zvw_line_edit},
        {"individual_ca_external_result", zvw_line_edit},
        {"individual_ca_external_amend", zvw_line_edit},
    };
    for (int role = 0; role < 3; ++role) {
        for (const auto& role_field : role_fields) {
            s_field field;
            // The page number makes the name unique, as in individual_ca_dependent.1 for the tutor
            // page; spec_key stays without it, since role_value and role_tags compare the bare
            // key.
            field.name = role_field.first + "." + QString::number(role);
            field.spec_key = role_field.first;
            field.kind = role_field.second;
            field.place = place_role;
            field.role = role;
            field.tag = role_group(role);
            // On the personal database only the candidate page's results and external result and
            // amendment fields stay open; the tutor and learning-manager pages are shut there.
            field.station_only =
                role != 0 || (role_field.first != QLatin1String("individual_ca_view_result") &&
                              role_field.first != QLatin1String("individual_ca_external_result") &&
                              role_field.first != QLatin1String("individual_ca_external_amend"));
            // The tick list is stored under a tag of its own within the group. role_value and
            // role_tags give nothing for its key, so its tag must lead to the list itself and not
            // only to the group.
            if (role_field.first == QLatin1String("individual_ca_content_box")) {
                field.tag = role_group(role) + ".dependent_content";
                field.element = "c";
            }
            list << field;
        }
    }
    return list;
}

} // namespace

// A number outside 0 to 2, such as the -1 of a field outside the role pages, gives an empty text.
QString role_group(int role)
{
    static const QStringList groups = {"candidate_access", "tutor_access", "learning_manager_access"};
    return role >= 0 && role < groups.size() ? groups.at(role) : QString();
}

const QList<s_field>& fields()
{
    static const QList<s_field> list = build_fields();
    return list;
}

// The match is exact; a role field is found only with its page number, so individual_ca_dependent
// alone gives null.
const s_field* field(const QString& name)
{
    for (const s_field& entry : fields())
        if (entry.name == name)
            return &entry;
    return nullptr;
}

QStringList borrow_field_names()
{
    return {"individual_availability_borrow", "individual_access_borrow",
            "individual_advanced_borrow",     "individual_pass_categories_borrow",
            "individual_pass_rules_borrow",   "individual_options_and_buttons_borrow"};
}

QStringList day_tags()
{
    return {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
}

QString role_value(const QString& spec_key, const zv_string& group)
{
    // A view of no hides whatever available holds: with view no and available yes the text is
    // view_unseen. Any other view, an empty one included, shows available as stored.
    if (spec_key == QLatin1String("individual_ca_available"))
        return group.get_string("view") == QLatin1String("no") ? QStringLiteral("view_unseen")
                                                               : group.get_string("available");
    if (spec_key == QLatin1String("individual_ca_view_result")) {
        // The step-through tag is looked at first and wins over view_result, so a stored yes here
        // shows yes_and_step even where view_result is no.
        const QString step = group.get_string("allow_results_step_through");
        if (step == QLatin1String("yes"))
            return QStringLiteral("yes_and_step");
        if (step == QLatin1String("wrong"))
            return QStringLiteral("yes_and_wrong");
        return group.get_string("view_result");
    }
    for (const auto& pair : joined_pairs())
        if (spec_key == pair.first)
            return group.get_string(pair.second.at(0)) + "_" + group.get_string(pair.second.at(1));
    for (const auto& plain : plain_role_tags())
        if (spec_key == plain.first)
            return group.get_string(plain.second);
    // With the tags yes, check and ok, individual_ca_external_result reads
    // Active:yes,Call:check,Accepted Value:ok, with the closing comma. An empty tag still leaves
    // its label, so role_tags finds the number of pieces it expects.
    if (const s_external* entry = external(spec_key)) {
        QStringList parts;
        for (const auto& part : entry->parts)
            parts << part.first + group.get_string(part.second);
        return parts.join(QLatin1Char(',')) + (entry->trailing_comma ? QStringLiteral(",") : QString());
    }
    return {};
}

QList<QPair<QString, QString>> role_tags(const QString& spec_key, const QString& value)
{
    QList<QPair<QString, QString>> tags;
    if (spec_key == QLatin1String("individual_ca_available")) {
        // Here available is left out of the tags to write. The other choices must write view yes
        // as well, or role_value would go on showing view_unseen.
        if (value == QLatin1String("view_unseen"))
            return {{"view", "no"}};
        return {{"available", value}, {"view", "yes"}};
    }
    if (spec_key == QLatin1String("individual_ca_view_result")) {
        if (value == QLatin1String("yes_and_step"))
            return {{"view_result", "yes"}, {"allow_results_step_through", "yes"}};
        if (value == QLatin1String("yes_and_wrong"))
            return {{"view_result", "yes"}, {"allow_results_step_through", "wrong"}};
        // The no is needed: a step-through value left from before would make role_value show
        // yes_and_step or yes_and_wrong again.
        return {{"view_result", value}, {"allow_results_step_through", "no"}};
    }
    for (const auto& pair : joined_pairs()) {
        if (spec_key != pair.first)
            continue;
        const QStringList parts = value.split(QLatin1Char('_'));
        // A text without an underscore cannot fill both tags and writes neither; a lone underscore
        // splits into two empty halves and sets both tags empty.
        if (parts.size() < 2)
            return {};
        return {{pair.second.at(0), parts.at(0)}, {pair.second.at(1), parts.at(1)}};
    }
    for (const auto& plain : plain_role_tags())
        if (spec_key == plain.first)
            return {{plain.second, value}};
    if (const s_external* entry = external(spec_key)) {
        // Values are known by position; a comma ends a value, and the text after a value's first colon is
        // its value, so a link with a port survives.
        QStringList pieces = value.split(QLatin1Char(','));
        // Three parts with a closing comma split into four pieces, the last one blank; dropping it
        // brings the count back to three. A text without the closing comma has three already and
        // passes too.
        if (entry->trailing_comma && pieces.size() == entry->parts.size() + 1 &&
            pieces.last().trimmed().isEmpty())
            pieces.removeLast();
        // A comma inside a value would move every later value to the wrong tag: such a text writes nothing.
        if (pieces.size() != entry->parts.size())
            return {};
        for (int i = 0; i < entry->parts.size(); ++i) {
            const QString& piece = pieces.at(i);
            // Labels are not compared, so a reworded label is still read by its place. The piece
            // "Call: a:b" gives a:b, cut at the first colon and with its spaces tidied; a piece
            // without a colon is taken whole, as it stands.
            const int colon = piece.indexOf(QLatin1Char(':'));
            tags << qMakePair(entry->parts.at(i).second,
                              colon < 0 ? piece : piece.mid(colon + 1).simplified());
        }
    }
    return tags;
}

} // namespace zv_content_fields
