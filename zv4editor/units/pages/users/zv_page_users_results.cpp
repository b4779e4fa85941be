// The results area of the View tab: the filters, the grouping of the shown user's results by course,
// and one panel per picked result with its result line; the detail rows come from the files beside it.
#include "zv_page_users.h"
#include "zv_page_users_panel_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace {

// Stamps are held as plain numbers in this form, so 5 March 2024, 14:30:00 is 20240305143000. With
// year first and seconds last, comparing two stamps as integers compares them in time; the date
// filter and the latest pick rest on that.
const QString stamp_format = QStringLiteral("yyyyMMddhhmmss");
const QString colour_mark = QStringLiteral("__colour__");
const QString group_colour = QStringLiteral("e8e8ff");
// Top of the scale on which percent_int and percent_int_manual go to the bars unconverted: a value
// of 7250 fills 72.5 % of the width.
constexpr int bar_maximum = 10000;
constexpr int bar_height = 17;
constexpr int bar_fill_ms = 2000;
// Upper bound on the entries read from a content's user group list, so that a list which never
// yields an empty entry cannot hold up the listing.
constexpr int max_group_entries = 1000;

// The access text of users who are not candidates, tutors or learning managers.
const QString staff_access =
    QStringLiteral("<view>yes</view><available>review_access</available><view_result>yes</view_result>"
                   "<allow_results_step_through>yes</allow_results_step_through><pdf_results_certificate>3</"
                   "pdf_results_certificate><pdf_display_results_text>3</"
                   "pdf_display_results_text><pdf_results_text_detail>2</"
                   "pdf_results_text_detail><verification>0</verification><dependent>0</dependent>");

// Joins the day and a six-digit time and reads the 14 digits as one number: 2024-03-31 with
// "235959" gives 20240331235959. An invalid date or unreadable digits give -1, which is below any
// real stamp, so callers test for a negative value.
long long stamp_number(const QDate& date, const QString& time)
{
    if (!date.isValid())
        return -1;
    bool ok = false;
    const long long number = (date.toString(QStringLiteral("yyyyMMdd")) + time).toLongLong(&ok);
    return ok ? number : -1;
}

} // namespace

// ---- Helpers the result files share -------------------------------------------------------------------

const s_content_record_details* zv_page_users::content_of(const QString& cid) const
{
    // A linear search in which the first record with the zvid wins. The pointer returned leads
    // into m_content_records itself, so don't keep it across a change of that list, and expect
    // null for an unknown cid.
    for (const s_content_record_details& content : m_content_records) {
        if (content.zvid == cid)
            return &content;
    }
    return nullptr;
}

QString zv_page_users::long_date(long long stamp) const
{
    // The reverse of stamp_number. A number that does not parse as a full stamp makes an invalid
    // QDateTime, whose text is empty, so the label stays blank.
    return QDateTime::fromString(QString::number(stamp), stamp_format).toString(m_date_format_long_day);
}

namespace {

// The access text of the shown user's type in a content record.
zv_string access_text(const zv_string& shown_user, const s_content_record_details& content)
{
    // Types other than 1, 2 and 3 get the fixed staff text whatever the content record holds. Its
    // view_result is yes and its available value is none of those list_course_results turns down,
    // so such users see marks and no-result panels for every content they are listed with.
    switch (shown_user.get_int(QStringLiteral("user_type"), 0)) {
    case 1:
        return zv_string(content.record.get_string(QStringLiteral("candidate_access")));
    case 2:
        return zv_string(content.record.get_string(QStringLiteral("tutor_access")));
    case 3:
        return zv_string(content.record.get_string(QStringLiteral("learning_manager_access")));
    default:
        return zv_string(staff_access);
    }
}

bool hides_marks(const zv_string& access)
{
    // Marks are hidden by the exact text "no" alone; a missing or different value shows them.
    return access.get_string(QStringLiteral("view_result")) == QLatin1String("no");
}

int shown_level(const s_result_details& result)
{
    // A manual level of 0 or more replaces the computed one, so 0 is a real override and a
    // negative value means there is none. With manual -1 and computed 3 the level shown is 3; with
    // manual 0 it is 0.
    return result.pass_level_manual >= 0 ? result.pass_level_manual : result.pass_level;
}

} // namespace

// One rule for every bar of a result line: grey while the marks are hidden or the result is cancelled,
// else the colour of the pass level shown.
QString zv_page_users::bar_colour(const s_result_details& result,
                                  const s_content_record_details* content) const
{
    const QString grey = m_colours.value(QStringLiteral("grey"));
    if (!content || result.cancelled || hides_marks(access_text(m_individual_record, *content)))
        return grey;
    // Two lookups: the content record names a colour for the level, and m_colours turns that name
    // into the value for the sheet. For level 2 the record is read at
    // pass_category.level_2.colour; if that says "red", the key is colour_red. A name m_colours
    // lacks gives an empty string, which add_result_panel logs.
    return m_colours.value(QStringLiteral("colour_") +
                           content->record.get_string(QStringLiteral("pass_category.level_") +
                                                      QString::number(shown_level(result)) +
                                                      QStringLiteral(".colour")));
}

void zv_page_users::start_results_of(const QString& zvid)
{
    if (!m_results_layout)
        return;
    // The old title and panel leave the layout at once because deleteLater acts only when control
    // is back in the event loop; until then the layout would still make room for them.
    for (QWidget* old : {static_cast<QWidget*>(m_live_result.title_label), m_live_result.panel.data()}) {
        if (old) {
            m_results_layout->removeWidget(old);
            old->deleteLater();
        }
    }
    m_live_result.title_label = new QLabel(this);
    m_live_result.title_label->setTextFormat(Qt::PlainText);
    // The title goes in before the panel so that it stands above it, and it starts hidden.
    m_results_layout->addWidget(m_live_result.title_label);
    m_live_result.title_label->hide();
    m_live_result.zvid = zvid;
    m_live_result.panel = new QWidget(this);
    m_results_layout->addWidget(m_live_result.panel);
    // The previous user's results must never be rebuilt under this one.
    m_results.clear();
    // This call also settles the order of the column. The live title and panel have just been
    // added below the old list, and clear_results_display takes the list's layout out and appends
    // a new one, which leaves the live exam above the result groups.
    clear_results_display();
}

// ---- The area -----------------------------------------------------------------------------------------

void zv_page_users::clear_results_display()
{
    // A listing still being made stops here: its plan and its bars' fills go with its panels.
    stop_listing();
    // The groups are started with DeleteWhenStopped, so one whose fill has ended has already
    // deleted itself and its guarded pointer is null. Those still running are stopped here, before
    // their bars go.
    for (const QPointer<QParallelAnimationGroup>& fills : qAsConst(m_fill_groups)) {
        if (fills) {
            fills->stop();
            fills->deleteLater();
        }
    }
    m_fill_groups.clear();
    if (!m_results_layout || !m_results_list_layout)
        return;
    for (const s_result_display& display : qAsConst(m_result_displays)) {
        if (display.panel) {
            m_results_list_layout->removeWidget(display.panel);
            display.panel->deleteLater();
        }
    }
    m_result_displays.clear();
    for (const QPointer<QLabel>& title : qAsConst(m_result_labels)) {
        if (title) {
            m_results_list_layout->removeWidget(title);
            title->deleteLater();
        }
    }
    m_result_labels.clear();
    for (const QPointer<QWidget>& chunk : qAsConst(m_listing_chunks)) {
        if (chunk) {
            m_results_list_layout->removeWidget(chunk);
            // Deletion waits for the event loop, so the old slice is hidden now; otherwise it
            // could stay on screen beside the new listing for a moment.
            chunk->hide();
            chunk->deleteLater();
        }
    }
    m_listing_chunks.clear();
    // list_course_results sets these marks to 2, and update_results_display finds the leftover
    // contents and results by them. Without the reset a second listing would take everything as
    // already listed and lose its last two groups.
    for (s_content_record_details& content : m_content_records)
        content.list_state = 0;
    for (s_result_details& result : m_results)
        result.list_state = 0;
    // removeItem only detaches the layout and leaves it to the caller to delete. A fresh layout
    // follows further down, so no spacing or stretch from the last listing is carried over.
    m_results_layout->removeItem(m_results_list_layout);
    m_results_list_layout->deleteLater();
    // The column's old closing stretch goes too, so that showing user after user adds nothing.
    for (int i = m_results_layout->count() - 1; i >= 0; --i) {
        // The loop runs from the end, so taking an item out does not shift the positions still to
        // be visited. takeAt hands the item over to the caller, hence the delete.
        QLayoutItem* item = m_results_layout->itemAt(i);
        if (item && item->spacerItem())
            delete m_results_layout->takeAt(i);
    }
    // Other methods add to m_results_list_layout, so the member has to point to the new layout
    // before anything is listed. The stretch appended after it closes the column again.
    m_results_list_layout = new QVBoxLayout;
    m_results_layout->addLayout(m_results_list_layout, 10);
    m_results_layout->addStretch();
}

// Rebuilds the whole listing from the current state of the filters. It sets the heading, clears
// the area, plans the groups in three passes and makes the first slice of panels. The passes
// depend on their order, since the second and third take what the earlier ones left unmarked.
void zv_page_users::update_results_display()
{
    QComboBox* type_box = m_results_display_type.m_combo_box;
    QDateEdit* start_edit = m_results_start_date.m_date_edit;
    QDateEdit* end_edit = m_results_end_date.m_date_edit;
    QCheckBox* cancelled_box = m_results_display_cancelled.m_check_box;
    if (!type_box || !start_edit || !end_edit || !cancelled_box || !m_results_list_layout)
        return;
    restart_group();

    // The index is used directly as e_result_type. Anything but best and latest, including the -1
    // of a box with no selection, gets the "all results" heading and lists all results.
    const int type = type_box->currentIndex();
    QString heading = QStringLiteral(" ") + m_spec.get_string(QStringLiteral("results_display_label_text"));
    heading +=
        m_spec.get_string(type == result_best     ? QStringLiteral("results_display_label_best_results")
                          : type == result_latest ? QStringLiteral("results_display_label_latest_results")
                                                  : QStringLiteral("results_display_label_all_results"));
    // These two dates stand for an open start and an open end, and results_shortcut_slot writes
    // the same pair. The heading leaves an open end out: from 2024-03-01 to 2100-01-01 it uses the
    // "since" text, and with both ends open it names no dates.
    const QDate lowest(2000, 1, 1);
    const QDate highest(2100, 1, 1);
    const QDate start = start_edit->date();
    const QDate end = end_edit->date();
    const QString start_text = start.toString(m_date_format_short);
    const QString end_text = end.toString(m_date_format_short);
    if (end != highest && start > lowest)
        heading += m_spec.get_string(QStringLiteral("results_display_label_from_to"))
                       .replace(QStringLiteral("__start_date__"), start_text)
                       .replace(QStringLiteral("__end_date__"), end_text);
    else if (start > lowest)
        heading += m_spec.get_string(QStringLiteral("results_display_label_since"))
                       .replace(QStringLiteral("__start_date__"), start_text);
    else if (end != highest)
        heading += m_spec.get_string(QStringLiteral("results_display_label_up_to"))
                       .replace(QStringLiteral("__end_date__"), end_text);
    // Set ahead of the early returns below, so the heading follows the filters even when no user
    // is shown.
    if (m_results_heading)
        m_results_heading->setText(heading);

    clear_results_display();
    // With nobody shown (as at each log-on) there is nothing to list; a no-result line for every
    // content of the station would only slow the log-on down.
    if (m_live_result.zvid.isEmpty())
        return;
    // The range takes in both end days in full: 2024-03-01 to 2024-03-31 becomes 20240301000000 to
    // 20240331235959.
    const long long from = stamp_number(start, QStringLiteral("000000"));
    const long long to = stamp_number(end, QStringLiteral("235959"));
    if (from < 0 || to < 0)
        return;
    const bool show_cancelled = cancelled_box->checkState() == Qt::Checked;
    const e_result_type result_type = e_result_type(type);
    const QString title_sheet =
        m_spec.get_string(QStringLiteral("results_display_style")).replace(colour_mark, group_colour);
    // Both sheets are kept in members because later slices, and show_result_score after a change
    // of marks, still need them when this method has long returned.
    m_listing_bar_sheet = m_spec.get_string(QStringLiteral("progress_bar_style_sheet"));
    m_listing_line_sheet = m_spec.get_string(QStringLiteral("line_style_sheet"));
    const QString account = m_individual_record.get_string(QStringLiteral("account_id"));
    const QString any_account = QStringLiteral("any_account");
    auto in_account = [&](const s_content_record_details& content) {
        return content.account_id.contains(account) || content.account_id.contains(any_account);
    };
    // Courses have c_type 0, so this test keeps a course from being listed as a member of another
    // one or as an unattached content.
    auto listable = [](const s_content_record_details& content) {
        return content.status > 0 && content.c_type >= 1 && content.c_type <= 3;
    };

    for (int c = 0; c < m_content_records.size(); ++c) {
        const s_content_record_details& course = m_content_records.at(c);
        if (course.c_type != 0 || course.status <= 0 || !in_account(course))
            continue;
        QList<int> members;
        // list_state is not looked at here, so a content linked to two courses is listed under
        // both, with its results each time.
        for (int m = 0; m < m_content_records.size(); ++m) {
            const s_content_record_details& member = m_content_records.at(m);
            if (listable(member) && course.linked_content.contains(member.zvid) && in_account(member))
                members << m;
        }
        if (!members.isEmpty())
            list_course_results(members, course.name, title_sheet, from, to, show_cancelled, result_type);
    }

    // This pass has to follow the courses: a list_state other than 2 now means that no course
    // listed the content.
    QList<int> unattached;
    for (int m = 0; m < m_content_records.size(); ++m) {
        const s_content_record_details& member = m_content_records.at(m);
        if (listable(member) && member.list_state != 2 && in_account(member))
            unattached << m;
    }
    if (!unattached.isEmpty())
        list_course_results(unattached, m_spec.get_string(QStringLiteral("results_unattached")), title_sheet,
                            from, to, show_cancelled, result_type);

    // The last pass starts from the results. It catches those whose content the first two passes
    // did not visit, such as one outside the user's account or with a c_type above 3. Contents
    // with a status of 0 or less stay out even if they have results.
    QList<int> outside;
    for (int m = 0; m < m_content_records.size(); ++m) {
        const s_content_record_details& content = m_content_records.at(m);
        if (content.status <= 0)
            continue;
        const bool unclaimed =
            std::any_of(m_results.cbegin(), m_results.cend(), [&](const s_result_details& r) {
                return r.list_state != 2 && r.cid == content.zvid;
            });
        if (unclaimed)
            outside << m;
    }
    if (!outside.isEmpty())
        list_course_results(outside, m_spec.get_string(QStringLiteral("results_not_in_course")), title_sheet,
                            from, to, show_cancelled, result_type);

    // The panels are made in slices, the first at once: a long listing leaves the page usable while
    // its panels appear in order.
    make_listing_slice();
}

// ---- One group ----------------------------------------------------------------------------------------

// Picks the results of each content of a group and plans its panels: the title, then one panel per
// picked result or a no-result panel. The widgets are made later, in slices.
void zv_page_users::list_course_results(QList<int> indices, QString title, QString title_style_sheet,
                                        long long from, long long to, bool show_cancelled,
                                        e_result_type result_type)
{
    // The title is prepared up front but joins the plan only with the first panel.
    // make_listing_slice tells the steps apart by their indices: content below 0 is a title,
    // result below 0 a no-result panel.
    s_listing_step title_step;
    title_step.title = title;
    title_step.title_style_sheet = title_style_sheet;
    bool titled = false;
    for (int index : qAsConst(indices)) {
        s_content_record_details& content = m_content_records[index];
        content.list_state = 2;

        // Best and latest start below every value, so that any eligible result can be picked.
        QList<int> picks;
        long long best = std::numeric_limits<long long>::min();
        for (int i = 0; i < m_results.size(); ++i) {
            s_result_details& result = m_results[i];
            if (result.cid != content.zvid)
                continue;
            // Marked before the filters are applied. A result left out by its date or cancellation
            // thus counts as dealt with and does not come back in the group of results outside any
            // course.
            result.list_state = 2;
            // The whole attempt must lie in the range: one that starts before the first day or
            // ends after the last is left out, even if the rest of it falls inside.
            if (result.start_time < from || result.end_time > to)
                continue;
            if (result.cancelled && !show_cancelled)
                continue;
            // For latest and best, a new pick replaces the one before, so picks ends with one
            // entry at most. The comparison is strict, so of two equal results the one that comes
            // first in m_results stays.
            if (result_type == result_latest) {
                if (result.start_time > best) {
                    picks = {i};
                    best = result.start_time;
                }
            } else if (result_type == result_best) {
                // A manual percentage takes the place of the computed one, as shown_level does for
                // the level, so the pick is judged by the figures the panel will show.
                const int percent =
                    result.percent_int_manual >= 0 ? result.percent_int_manual : result.percent_int;
                const long long score = shown_level(result) * 1000LL + percent;
                if (score > best) {
                    picks = {i};
                    best = score;
                }
            } else {
                // With all results listed, the picks keep the order of m_results.
                picks << i;
            }
        }

        const zv_string access = access_text(m_individual_record, content);
        const bool marks_hidden = hides_marks(access);
        // A content is available unless its access text says otherwise: "no" turns it down, the
        // two membership values need a match, and any other text, empty included, leaves it
        // available.
        bool available = true;
        const QString availability = access.get_string(QStringLiteral("available"));
        if (availability == QLatin1String("no")) {
            available = false;
        } else if (availability == QLatin1String("see_usergroup_membership")) {
            available = false;
            const zv_string groups(content.record.get_string(QStringLiteral("user_groups")));
            const QString own_groups = m_individual_record.get_string(QStringLiteral("user_groups"));
            long long position = 0;
            // Ends at the first match, at the first empty entry or at the entry limit, whichever
            // comes first. If no group matches, the content stays unavailable.
            for (int n = 0; n < max_group_entries && !available; ++n) {
                const QString group = groups.get_from_list(position, QStringLiteral("g"));
                if (group.isEmpty())
                    break;
                available = own_groups.contains(group);
            }
        } else if (availability == QLatin1String("see_individual_membership")) {
            available =
                m_individual_record.get_string(QStringLiteral("linked_content")).contains(content.zvid);
        }

        // Availability decides only about contents without a pick. A result the user already has
        // is shown even when its content is no longer open to them; an unavailable content without
        // one gets no panel.
        if (picks.isEmpty() && !available)
            continue;
        // A title comes only above a group that shows a panel.
        if (!titled) {
            m_listing << title_step;
            titled = true;
        }
        s_listing_step step;
        step.content = index;
        step.marks_hidden = marks_hidden;
        if (picks.isEmpty())
            m_listing << step;
        // One step object serves all picks. The plan stores a copy at each append, so changing
        // step.result for the next pick does not touch those already planned.
        for (int i : qAsConst(picks)) {
            step.result = i;
            m_listing << step;
        }
    }
}

void zv_page_users::stop_listing()
{
    // Plan and position are reset together, which makes results_listing false straight away;
    // stopping the timer keeps a waiting slice from running after the clear.
    m_listing.clear();
    m_listing_next = 0;
    if (m_listing_timer)
        m_listing_timer->stop();
}

bool zv_page_users::results_listing() const
{
    // True while planned steps are still to be made. A finished or stopped listing has an empty
    // plan and position 0, so it gives false.
    return m_listing_next < m_listing.size();
}

// Makes the next part of the plan and, while steps remain, starts the timer for another. With 45
// panels planned and a slice of 20, the calls make 20, 20 and 5; a slice of 0 or less makes all of
// them in one call. The closing steps at the end run once, in the call that reaches the end of the
// plan.
void zv_page_users::make_listing_slice()
{
    if (!m_results_list_layout)
        return;
    auto* fills = new QParallelAnimationGroup(this);
    // Kept so that clear_results_display can stop fills still running when the listing is
    // replaced.
    m_fill_groups << fills;
    // A slice's panels share a column of their own: a new slice lays out that column alone, not every
    // panel made before it.
    auto* chunk = new QWidget(this);
    auto* column = new QVBoxLayout(chunk);
    column->setContentsMargins(0, 0, 0, 0);
    // The same spacing as the surrounding list, so that panels keep an even distance within a
    // slice.
    column->setSpacing(m_results_list_layout->spacing());
    // place_panel adds to this member, so it must point to the current slice's column before the
    // first panel is made.
    m_listing_column = column;
    int made = 0;
    while (m_listing_next < m_listing.size() && (made < m_results_slice || m_results_slice <= 0)) {
        // The position moves on before the step is looked at, so a dropped step is not met again.
        // The plan is not changed inside the loop, which keeps this reference valid.
        const s_listing_step& step = m_listing.at(m_listing_next++);
        // The plan holds positions in the lists it was made from; a step they no longer reach is dropped.
        if (step.content >= m_content_records.size() || step.result >= m_results.size())
            continue;
        if (step.content < 0) {
            auto* title = new QLabel(step.title, this);
            title->setTextFormat(Qt::PlainText);
            title->setStyleSheet(step.title_style_sheet);
            QFont title_font = title->font();
            title_font.setPointSize(title_font.pointSize() + 2);
            title->setFont(title_font);
            // Panels take their name font from here. It is a member because a slice can begin in
            // the middle of a group whose title was made in an earlier slice.
            m_listing_title_font = title_font;
            m_result_labels.append(title);
            column->addSpacing(10);
            column->addWidget(title);
            title->show();
            // Titles do not count towards the slice. As one is made only while there is room for
            // another panel, the panel planned after it lands in the same slice and a title is not
            // left alone at the end of one.
            continue;
        }
        if (step.result < 0)
            add_no_result_panel(m_content_records.at(step.content));
        else
            add_result_panel(step, fills);
        ++made;
    }
    // Started once all of the slice's animations are in the group, so its bars fill together. The
    // group then deletes itself and the animations it owns.
    fills->start(QAbstractAnimation::DeleteWhenStopped);
    // If every step of the slice was dropped, the column is empty and is not added to the list.
    if (column->count() > 0) {
        m_listing_chunks << chunk;
        m_results_list_layout->addWidget(chunk);
    } else {
        delete chunk;
    }
    if (results_listing()) {
        m_listing_timer->start();
        return;
    }
    // The plan is emptied before the signal at the end, so a receiver of results_listed finds
    // results_listing false and all panels in place.
    m_listing.clear();
    m_listing_next = 0;
    m_results_list_layout->addStretch();
    // KeepWhenStopped, unlike the fills: this group is a member that is used again for later
    // listings.
    m_animation_group->start(QAbstractAnimation::KeepWhenStopped);
    start_glow();
    emit results_listed();
}

zv_page_users::s_result_score zv_page_users::result_score(const s_result_details& result,
                                                          const s_content_record_details& content,
                                                          bool marks_hidden) const
{
    s_result_score score;
    // With hidden marks neither the percentage nor the level's description may reach the labels,
    // so both become dashes and the method returns before reading them.
    if (marks_hidden) {
        score.percent_text = QStringLiteral("-- %");
        score.description = QStringLiteral("--");
        return score;
    }
    // The asterisk tells an amended percentage from a computed one: "72" shows as "72* %" when set
    // by hand and as "72 %" otherwise.
    if (result.percent_int_manual >= 0) {
        score.percent_text = result.percent_str_manual + QStringLiteral("* %");
        score.bar_value = result.percent_int_manual;
    } else {
        score.percent_text = result.percent_str + QStringLiteral(" %");
        score.bar_value = result.percent_int;
    }
    // Level and percentage are overridden independently, so a manual level brings its own
    // description even beside a computed percentage. Level 3 reads
    // pass_category.level_3.result_description.
    score.description = zv_string::typed_text(content.record.get_string(
        QStringLiteral("pass_category.level_") + QString::number(shown_level(result)) +
        QStringLiteral(".result_description")));
    return score;
}

// Brings the result line of an existing panel up to date without a new listing. It uses the
// marks_hidden kept when the panel was made, and the bar takes its value directly, without the
// fill animation.
void zv_page_users::show_result_score(s_result_display& display, const s_result_details& result)
{
    const s_content_record_details* content = content_of(result.cid);
    if (!content)
        return;
    const s_result_score score = result_score(result, *content, display.marks_hidden);
    if (display.percent_label)
        display.percent_label->setText(score.percent_text);
    if (display.description_label)
        display.description_label->setText(score.description);
    if (display.progress_bar) {
        display.progress_bar->setValue(score.bar_value);
        // replace changes the string it is called on, so it works on a copy; m_listing_bar_sheet
        // must keep its colour mark for the next bar.
        display.progress_bar->setStyleSheet(
            QString(m_listing_bar_sheet).replace(colour_mark, bar_colour(result, content)));
    }
}

void zv_page_users::add_result_panel(const s_listing_step& step, QParallelAnimationGroup* fills)
{
    const s_content_record_details& content = m_content_records.at(step.content);
    const s_result_details& result = m_results.at(step.result);
    const bool marks_hidden = step.marks_hidden;
    const QFont& title_font = m_listing_title_font;
    s_result_display display;
    display.result_index = step.result;
    // The ruid is kept beside the index because the position in m_results may no longer fit when
    // the details are built; build_result_details checks one against the other.
    display.ruid = result.ruid;
    display.panel = new QWidget(this);
    display.grid = new QGridLayout(display.panel);
    // The link carries the position this panel is about to take in m_result_displays: the third
    // panel gets "2". No-result panels take positions too. Nothing may be appended to that list
    // between here and place_panel, or a click would open a different panel.
    const QString link_id = QString::number(m_result_displays.size());
    display.name_link = new zv_label(content.name, display.panel, link_id);
    // A connection by signature text is checked at run time, so renaming the slot or changing its
    // parameter still compiles but leaves the link dead.
    connect(display.name_link, SIGNAL(clicked(QString)), this, SLOT(individual_result_expand(QString)));
    display.name_link->setFont(title_font);
    display.grid->addWidget(display.name_link, 0, 0, 1, 3);

    const s_result_score score = result_score(result, content, marks_hidden);
    display.percent_label = new QLabel(score.percent_text, display.panel);
    display.grid->addWidget(display.percent_label, 1, 0);
    const QString colour = bar_colour(result, &content);
    if (colour.isEmpty())
        zv_string().log_event(
            sev_warning, QStringLiteral("Error - Result colour for result empty. Content: ") + content.name,
            event_editor);
    const int bar_value = score.bar_value;
    const QString description = score.description;
    display.progress_bar = new QProgressBar(display.panel);
    display.progress_bar->setRange(0, bar_maximum);
    display.progress_bar->setFormat(QString());
    // The bar starts empty and the animation below carries it to its value.
    display.progress_bar->setValue(0);
    display.progress_bar->setMaximumHeight(bar_height);
    display.progress_bar->setStyleSheet(QString(m_listing_bar_sheet).replace(colour_mark, colour));
    display.grid->addWidget(display.progress_bar, 1, 1);
    auto* fill = new QPropertyAnimation(display.progress_bar, QByteArrayLiteral("value"));
    fill->setStartValue(0);
    fill->setEndValue(bar_value);
    fill->setDuration(bar_fill_ms);
    fill->setEasingCurve(QEasingCurve::OutCubic);
    // The group takes ownership of the animation, so it needs no parent and goes with the group.
    fills->addAnimation(fill);

    display.description_label = new QLabel(description, display.panel);
    display.description_label->setTextFormat(Qt::PlainText);
    QFont bold = display.description_label->font();
    bold.setWeight(75);
    display.description_label->setFont(bold);
    display.grid->addWidget(display.description_label, 2, 0);
    display.date_label = new QLabel(long_date(result.start_time), display.panel);
    display.grid->addWidget(display.date_label, 2, 1);

    display.marks_hidden = marks_hidden;
    display.link_id = link_id;
    // The line under the panel moves below the detail rows when they are built.
    display.frame = new QFrame(display.panel);
    display.frame->setFrameShape(QFrame::NoFrame);
    display.frame->setMinimumHeight(1);
    display.frame->setStyleSheet(m_listing_line_sheet);
    display.grid->addWidget(display.frame, 3, 0, 1, 3);
    // place_panel stores a copy of display, so all fields have to be set by now; later changes to
    // the local one would not reach the list.
    place_panel(display);
}

void zv_page_users::build_result_details(int index)
{
    if (index < 0 || index >= m_result_displays.size())
        return;
    s_result_display& display = m_result_displays[index];
    // A second opening stops here, since the rows exist already. So does a no-result panel, which
    // has no description label and no result to detail.
    if (display.details_built || !display.panel || !display.grid || !display.description_label)
        return;
    // The stored index is the quick way, trusted only if the result there still has the panel's
    // ruid. If position 4 now holds another result, the search by ruid finds the right one or
    // gives null.
    const int at = display.result_index;
    s_result_details* result = at >= 0 && at < m_results.size() && m_results.at(at).ruid == display.ruid
                                   ? &m_results[at]
                                   : result_by_ruid(display.ruid);
    const s_content_record_details* content = result ? content_of(result->cid) : nullptr;
    if (!result || !content)
        return;
    // Set after the lookups, so a panel whose result or content could not be found tries again the
    // next time it is opened.
    display.details_built = true;
    // The closing 2 is the last grid row already in use, that of the description and the date, so
    // new rows begin at 3.
    s_panel_rows rows{display,         m_spec, display.description_label->font(), display.marks_hidden,
                      display.link_id, 2};
    rows.spacer(); // row 3, between the result line and the first section
    add_attempt_rows(rows, *result);
    add_detail_sections(rows, *result);
    add_amend_rows(rows, *result, *content);
    add_cancel_rows(rows, *result);
    if (display.frame) {
        // The line has held row 3, which the spacer now takes. It moves below the last row added:
        // if the sections end at row 30, it goes to row 31.
        display.grid->removeWidget(display.frame);
        display.grid->addWidget(display.frame, rows.last + 1, 0, 1, 3);
    }
    // The rows are built hidden, so building changes nothing on screen until one of these lists is
    // shown.
    for (const QList<QPointer<QWidget>>* list :
         {&display.detail_widgets, &display.amended_widgets, &display.cancel_widgets,
          &display.resurrect_widgets, &display.amend_widgets}) {
        for (const QPointer<QWidget>& widget : *list) {
            if (widget)
                widget->hide();
        }
    }
}

void zv_page_users::add_no_result_panel(const s_content_record_details& content)
{
    const QFont& title_font = m_listing_title_font;
    // The fields for a result keep their defaults here: no ruid, result_index -1 and no
    // description label. The name link gets an empty id and is not connected to a slot in this
    // method.
    s_result_display display;
    display.panel = new QWidget(this);
    display.grid = new QGridLayout(display.panel);
    display.name_link =
        new zv_label(content.name + QStringLiteral(" - ") + m_spec.get_string(QStringLiteral("no_result")),
                     display.panel, QString());
    display.name_link->setFont(title_font);
    display.grid->addWidget(display.name_link, 0, 0, 1, 3);
    display.percent_label = new QLabel(QStringLiteral("-- %"), display.panel);
    display.grid->addWidget(display.percent_label, 1, 0);
    display.progress_bar = new QProgressBar(display.panel);
    display.progress_bar->setRange(0, bar_maximum);
    display.progress_bar->setFormat(QString());
    display.progress_bar->setValue(0);
    display.progress_bar->setMaximumHeight(bar_height);
    display.progress_bar->setStyleSheet(
        QString(m_listing_bar_sheet).replace(colour_mark, m_colours.value(QStringLiteral("grey"))));
    display.grid->addWidget(display.progress_bar, 1, 1);
    display.frame = new QFrame(display.panel);
    display.frame->setFrameShape(QFrame::NoFrame);
    display.frame->setMinimumHeight(1);
    display.frame->setStyleSheet(m_listing_line_sheet);
    // Row 2, not 3 as in a result panel, because there is no row for a description and a date.
    display.grid->addWidget(display.frame, 2, 0, 1, 3);
    place_panel(display);
}

void zv_page_users::place_panel(s_result_display& display)
{
    // A minimum width for the percentage column lets the bars of different panels start at the
    // same place, as long as the texts in that column are narrower.
    display.grid->setColumnMinimumWidth(0, 80);
    // The append fixes the panel's index, which add_result_panel has already written into the
    // link.
    m_result_displays.append(display);
    m_listing_column->addWidget(display.panel);
}

// ---- The filters --------------------------------------------------------------------------------------

void zv_page_users::ic_results_type_slot(int)
{
    // m_filling is set while the page writes to its own controls; reacting then would rebuild the
    // listing for each control written. The index passed in is not needed, as
    // update_results_display reads the box itself.
    if (m_filling || m_read_only)
        return;
    update_results_display();
}

void zv_page_users::ic_result_date_slot(QDate)
{
    // The date passed in is ignored: both edits are read again in the rebuild, so it does not
    // matter which of them changed.
    if (m_filling || m_read_only)
        return;
    update_results_display();
}

void zv_page_users::results_display_cancelled_slot(int)
{
    if (m_filling || m_read_only)
        return;
    update_results_display();
}

void zv_page_users::results_shortcut_slot(int index)
{
    if (m_filling || m_read_only || !m_results_shortcut.m_combo_box)
        return;
    bool ok = false;
    // The days are kept as text in the item's data. An entry without a number, or with 0, leaves
    // the dates and the listing as they are.
    const int days = m_results_shortcut.m_combo_box->itemData(index).toString().toInt(&ok);
    if (!ok || days == 0)
        return;
    // The page's own writes to the date edits rebuild nothing: one rebuild follows.
    const bool was_filling = m_filling;
    m_filling = true;
    // -1 stands for no limit and writes the two dates that update_results_display treats as open
    // ends.
    if (days == -1) {
        m_results_start_date.set(QStringLiteral("results_start_date"), QStringLiteral("20000101"));
        m_results_end_date.set(QStringLiteral("results_end_date"), QStringLiteral("21000101"));
    } else {
        // Counts back from today: with 30 days on 2024-03-31 the range becomes 2024-03-01 to
        // 2024-03-31.
        const QDate today = m_today();
        m_results_end_date.set(QStringLiteral("results_end_date"),
                               today.toString(QStringLiteral("yyyyMMdd")));
        m_results_start_date.set(QStringLiteral("results_start_date"),
                                 today.addDays(-days).toString(QStringLiteral("yyyyMMdd")));
    }
    // Put back before the rebuild. Left set, the filter slots above would ignore the user's next
    // change.
    m_filling = was_filling;
    update_results_display();
}

void zv_page_users::results_display_expand(QString)
{
    if (m_filling || m_read_only || !m_results_display_type.m_combo_box)
        return;
    // The type box decides for all five fields, so they are shown or hidden together. isHidden
    // reports whether the box itself was hidden, not whether it is on screen, so the toggle also
    // works while a parent is not visible.
    const bool hidden = !m_results_display_type.m_combo_box->isHidden();
    for (zv_widget* field : {&m_results_display_type, &m_results_start_date, &m_results_end_date,
                             &m_results_shortcut, &m_results_display_cancelled})
        field->hide(hidden);
}
