// The content page's choices that name the station's role titles, filled at log-on, and the find and
// global-edit choices put back on their first items.
#include "zv_page_content.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

namespace {

// Does nothing when the widget has no combo box or too few items: item 1 needs a count of at least
// 2.
void first_item(zv_widget& widget, int item = 0)
{
    if (widget.m_combo_box && widget.m_combo_box->count() > item)
        widget.m_combo_box->setCurrentIndex(item);
}

} // namespace

// The flag is up while the choices move, so slots that test it take none of this as the user's
// doing.
void zv_page_content::reset_find_choices()
{
    const bool was_updating = m_updating;
    m_updating = true;
    for (zv_widget* widget : {&m_global_edit_range, &m_global_edit_status, &m_global_edit_development_status,
                              &m_find_status, &m_find_development_status})
        first_item(*widget);
    // This choice goes back to its second item, unlike the others.
    first_item(m_global_edit_type, 1);
    m_updating = was_updating;
}

// Each combo box is emptied before it is filled, so this can run again at a later log-on without
// doubling the items. Widgets that are absent are skipped.
void zv_page_content::apply_role_titles()
{
    const bool was_updating = m_updating;
    m_updating = true;
    // The order carries meaning: position n holds the title of user type n + 1, and the first
    // three are also the roles 0 to 2 used below.
    const QString title_keys[] = {
        QStringLiteral("user_title"), QStringLiteral("tutor_title"), QStringLiteral("learning_manager_title"),
        QStringLiteral("database_manager_title"), QStringLiteral("super_user_title")};
    // Gets an entry for each key even when a setting is empty, so the fixed positions read below
    // are always in range.
    QStringList titles;
    for (const QString& key : title_keys)
        titles << m_settings.get_string(key);

    // Availability in the find form: anyone, then each of the three roles with its two memberships.
    if (QComboBox* box = m_find_availability.m_combo_box) {
        box->clear();
        box->addItem(m_spec.get_string(QStringLiteral("find_availability_dnm")), QStringLiteral("0"));
        for (int role = 0; role < 3; ++role) {
            // Each role takes three values in a row after the 0 for anyone: role 0 has 1 to 3,
            // role 1 has 4 to 6 and role 2 has 7 to 9.
            const int base = role * 3;
            box->addItem(titles.at(role), QString::number(base + 1));
            box->addItem(titles.at(role) + m_spec.get_string(QStringLiteral("find_availability_sel")),
                         QString::number(base + 2));
            box->addItem(titles.at(role) + m_spec.get_string(QStringLiteral("find_availability_ug")),
                         QString::number(base + 3));
        }
    }

    // Three tabs are needed, one for each role. A role without a title leaves its tab's text as it
    // was.
    if (m_individual_access_tabs && m_individual_access_tabs->count() >= 3)
        for (int role = 0; role < 3; ++role)
            if (!titles.at(role).isEmpty())
                m_individual_access_tabs->setTabText(role, titles.at(role));

    // Who verifies, and whose verification an access problem needs: by user type, 0 for none.
    const QString none = m_spec.get_string(QStringLiteral("verification_none"));
    const QString placeholder = QStringLiteral("__user_title__");
    for (int role = 0; role < 3; ++role) {
        const QString suffix = QStringLiteral(".") + QString::number(role);
        // Fills one choice of this role. The item data is the user type as text, so type 4 shows
        // titles.at(3), the database manager's title.
        const auto fill = [&](const QString& name, const QString& lead) {
            QComboBox* box = individual(name + suffix).m_combo_box;
            if (!box)
                return;
            box->clear();
            box->addItem(none, QStringLiteral("0"));
            for (int type = 1; type <= 5; ++type)
                box->addItem(lead + QStringLiteral(" ") + titles.at(type - 1), QString::number(type));
        };
        fill(QStringLiteral("individual_ca_verification"), m_spec.get_string(QStringLiteral("by_label")));
        fill(QStringLiteral("individual_ca_ap_override"), m_spec.get_string(QStringLiteral("needs_label")));
        // The same placeholder serves all three roles here and takes the title of the role in
        // hand, whereas the ticks below have a placeholder for each role.
        if (QComboBox* box = individual(QStringLiteral("individual_ca_verification") + suffix).m_combo_box)
            box->setToolTip(m_spec.get_string(QStringLiteral("individual_ca_verification.tool_tip"))
                                .replace(placeholder, titles.at(role)));
    }

    // The course's three availability ticks, each naming its role.
    static const char* const boxes[] = {"individual_course_c_availability",
                                        "individual_course_m_availability",
                                        "individual_course_s_availability"};
    static const char* const placeholders[] = {"__user_title__", "__tutor_title__",
                                               "__learning_manager_title__"};
    // The box names, the placeholders and the titles are matched by position, so the three lists
    // must keep the same order.
    for (int role = 0; role < 3; ++role) {
        const QString name = QString::fromLatin1(boxes[role]);
        QCheckBox* box = individual(name).m_check_box;
        if (!box)
            continue;
        const QString mark = QString::fromLatin1(placeholders[role]);
        box->setText(
            m_spec.get_string(name + QStringLiteral(".check_box_label")).replace(mark, titles.at(role)));
        box->setToolTip(m_spec.get_string(name + QStringLiteral(".tool_tip")).replace(mark, titles.at(role)));
    }
    m_updating = was_updating;
}
