// The shown group's members on the view tab: the users of the connection's users table whose
// "user_groups" holds the group, read in slices, each a link to the user on the users page.
#include "zv_page_user_groups.h"

#include "zv_table.h"

#include <QCollator>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// In pixels; a longer list scrolls inside this height and does not stretch the view tab.
constexpr int members_list_height = 120;

} // namespace

// Fills two grid rows, row for the label and row + 1 for the list, each over six columns, so the
// caller must keep both free. The closing show_members gives the label its text before any group
// is chosen.
void zv_page_user_groups::add_members_list(QWidget* view_tab, QGridLayout* view_grid, int row)
{
    m_members_label = new QLabel(view_tab);
    m_members_label->setAttribute(Qt::WA_MacNormalSize);
    m_members_label->setTextFormat(Qt::PlainText);
    view_grid->addWidget(m_members_label, row, 0, 1, 6);
    m_members_list = new QListWidget(view_tab);
    m_members_list->setObjectName(QStringLiteral("individual_members_list"));
    m_members_list->setMaximumHeight(members_list_height);
    // Clicks still arrive without selection, so an entry acts as a link and does not stay
    // highlighted.
    m_members_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_members_list->setToolTip(m_spec.get_string(QStringLiteral("individual_members_tooltip")));
    view_grid->addWidget(m_members_list, row + 1, 0, 1, 6);
    connect(m_members_list, &QListWidget::itemClicked, this, &zv_page_user_groups::member_clicked);
    show_members();
}

// Only the pointer is compared: changed rows within the same table do not start a new listing from
// here. A null table is accepted and empties the list.
void zv_page_user_groups::set_users_table(zv_table* users)
{
    // The view hands the table again at every connection update.
    if (users == m_users_table)
        return;
    m_users_table = users;
    list_members();
}

// Starts the listing over for the group in m_individual_record, so that record must be set first.
// The first slice is read at once, and a table that fits into one slice is listed before this
// returns.
void zv_page_user_groups::list_members()
{
    // A new run number makes the waiting timer of an earlier listing do nothing. Otherwise two
    // chains of slices would push the same row counter and fill the same list.
    ++m_members_run;
    m_members.clear();
    m_members_row = 0;
    m_members_group = m_individual_record.get_string(QStringLiteral("zvid"));
    if (m_members_group.isEmpty() || !m_users_table) {
        // With the group emptied, show_members picks the neutral label and not the one for a group
        // without members.
        m_members_group.clear();
        show_members();
        return;
    }
    read_members_slice();
}

void zv_page_user_groups::read_members_slice()
{
    if (!m_users_table || m_members_group.isEmpty())
        return;
    // The tags keep group 12 from matching a user who is only in group 112.
    const QString item = QStringLiteral("<g>") + m_members_group + QStringLiteral("</g>");
    // Counted anew for each slice, so rows added between two turns are still reached.
    const qint64 rows = m_users_table->m_row_count;
    // With 1250 rows and slices of 500 the turns cover rows 0 to 499, 500 to 999 and 1000 to 1249.
    // The minimum of one row guarantees progress; a slice size of zero would set the timer again
    // forever.
    const qint64 end = qMin(rows, m_members_row + qMax<qint64>(1, m_members_slice_rows));
    for (; m_members_row < end; ++m_members_row) {
        const zv_string user(m_users_table->get_record_at(m_members_row));
        const QString zvid = user.get_string(QStringLiteral("zvid"));
        // A user without an identifier is left out, since the entry could not link anywhere.
        if (zvid.isEmpty() || !user.get_string(QStringLiteral("user_groups")).contains(item))
            continue;
        m_members.append({user.get_string(QStringLiteral("first_name")) + QStringLiteral(" ") +
                              user.get_string(QStringLiteral("last_name")) + QStringLiteral(" (") +
                              user.get_string(QStringLiteral("username")) + QStringLiteral(")"),
                          zvid});
    }
    if (m_members_row < rows) {
        // The rest on the next turn, unless another listing has begun meanwhile.
        m_members_label->setText(m_spec.get_string(QStringLiteral("individual_members_reading"))
                                     .replace(QStringLiteral("%done"), QString::number(m_members_row))
                                     .replace(QStringLiteral("%rows"), QString::number(rows)));
        const int run = m_members_run;
        // A zero timer lets waiting events run between slices, and with the page as its context
        // the call is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this, run] {
            if (run == m_members_run)
                read_members_slice();
        });
        return;
    }
    QCollator collator;
    // Digits compare as numbers, so "Anna 2" comes before "Anna 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so members whose names compare equal keep the order of the users table.
    std::stable_sort(m_members.begin(), m_members.end(), [&collator](const s_member& a, const s_member& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    show_members();
}

void zv_page_user_groups::show_members()
{
    if (!m_members_list)
        return;
    m_members_list->clear();
    for (const s_member& member : qAsConst(m_members)) {
        auto* item = new QListWidgetItem(member.name, m_members_list);
        // The identifier travels with the entry because names can be equal; member_clicked reads
        // it back from here.
        item->setData(Qt::UserRole, member.zvid);
    }
    QString label;
    if (m_members_group.isEmpty())
        label = m_spec.get_string(QStringLiteral("individual_members_label"));
    else if (m_members.isEmpty())
        label = m_spec.get_string(QStringLiteral("individual_members_none"));
    else
        label = m_spec.get_string(QStringLiteral("individual_members_counted"))
                    .replace(QStringLiteral("%n"), QString::number(m_members.size()));
    m_members_label->setText(label);
}

// Sends the link as a prefixed identifier: a click on user 57 emits "user:57".
void zv_page_user_groups::member_clicked(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString zvid = item->data(Qt::UserRole).toString();
    if (!zvid.isEmpty())
        emit user_link(QStringLiteral("user:") + zvid);
}

// True when a change touches what the list shows: a new record, the membership itself or a part of
// the displayed name. A change of other tags alone gives false, as does an entry without
// tags_changed.
bool zv_page_user_groups::changes_members(const zv_string& entry)
{
    static const QStringList shown_keys = {QStringLiteral("create"), QStringLiteral("user_groups"),
                                           QStringLiteral("first_name"), QStringLiteral("last_name"),
                                           QStringLiteral("username")};
    const QString tags = entry.get_string(QStringLiteral("tags_changed"));
    return std::any_of(shown_keys.cbegin(), shown_keys.cend(), [&tags](const QString& key) {
        return tags.contains(QStringLiteral("<tag>") + key + QStringLiteral("</tag>"));
    });
}
