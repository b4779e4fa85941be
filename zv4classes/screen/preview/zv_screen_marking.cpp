// Marking a screen in the preview: the marking order, one step per answer type, the selection limit
// with the best drag assignment, the feedback rules, the score rules and the overall score badge; the
// same run as a pre-publish check stores the screen's score keys and returns its warnings instead.
#include "zv_drag_pattern.h"
#include "zv_marks_array.h"
#include "zv_numbers.h"
#include "zv_score.h"
#include "zv_screen.h"
#include "zv_settings_text.h"

#include <QGraphicsScene>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString marks_key = QStringLiteral("marks_array");

// The run state of one marking; it lives for one call.
struct s_marking_run
{
    bool show_ticks = false;
    e_show_ps mode = ps_none;
    bool show_feedback_rules = false;
    // Set for the check before publishing: objects are neither marked nor highlighted on screen,
    // and closing_phase stores the score keys in the record.
    bool publish_check = false;

    QString results;
    QList<e_publish_warning> warnings;
    // An object deleted meanwhile turns its entry into null, so the readers test before use.
    QList<QPointer<zv_object>> order;
    // The sum of the awarded marks in hundredths, before a score rule applies; final_score takes
    // the adjusted value, so the two can be compared at the end.
    long long score_total = 0;
    int marked = 0;
    // Runs parallel to feedback_marks: a marking step that adds an id here must add one list
    // there, in the same order.
    QStringList feedback_ids;
    // Each list is highest, lowest, awarded, read by position in feedback_phase.
    QList<QList<long long>> feedback_marks;
    // One list per true/false, field and menu. These are not subject to the selection limit, so
    // their extremes are summed directly; buttons, hotspots and drags are handled apart.
    QList<QList<long long>> possible_marks;
    QList<s_ob_mark> select_records;
    // One entry per use, repeats included: closing_phase finds a text linked more than once by
    // counting.
    QList<QPointer<zv_object>> linked_texts;
    // The choices that give the maximum: an id for a button or hotspot, an id with ":" and the
    // target for a drag.
    QStringList published;
    QList<QPointer<zv_object>> feedback_order;
    // Gathered apart from the results because it belongs between the minimum and the overall
    // score, which are written later.
    QString feedback_text;
    long long maximum = 0;
    long long minimum = 0;
    long long final_score = 0;
};

QString decimal(long long hundredths)
{
    return zv_string().insert_decimal_place(hundredths);
}

int int_of(const zv_string& data, const char* key)
{
    return zv_numbers::clamp_to_int(data.get_int(QLatin1String(key)));
}

QString red_line(const QString& text)
{
    return QStringLiteral("<p><b class=\"red\">") + text + QStringLiteral("</b></p>\n");
}

// The marking of one screen: every step reads the screen and appends to the run.
class zv_screen_marker
{
public:
    // Holds references alone, so the screen and the run must outlive the marker.
    zv_screen_marker(zv_screen& screen, s_marking_run& run) : m_screen(screen), m_run(run) {}

    void run_all();
    // The texts are looked up in the long settings text once for every screen that shares it.
    QString text(const QString& key) { return zv_settings_text::get(m_screen.m_settings.m_text, key); }

private:
    zv_object* object_with_id(const QString& id) const;
    void media_links();
    void build_order();
    void text_step(zv_object* ob, bool title);
    bool linked_text(zv_object* ob, QString& into);
    void missing_link(zv_object* ob);
    void select_step(zv_object* ob);
    void true_false_step(zv_object* ob);
    void field_step(zv_object* ob);
    void menu_step(zv_object* ob);
    void drag_step(zv_object* ob);
    void limit_step();
    void feedback_phase();
    void closing_phase();
    void answer_line(bool bold, const QString& label, long long awarded, long long highest);

    zv_screen& m_screen;
    s_marking_run& m_run;
};

// An empty id names nothing, which lets callers pass an unset link directly. Should two objects
// share an id, the first on the screen is returned.
zv_object* zv_screen_marker::object_with_id(const QString& id) const
{
    if (id.isEmpty())
        return nullptr;
    for (const QPointer<zv_object>& ob : m_screen.objects()) {
        if (ob && ob->m_id == id)
            return ob;
    }
    return nullptr;
}

// The order of the phases matters. The steps per object collect marks, limit_step turns them into
// the range and sorts the feedbacks, feedback_phase compares with that range, and closing_phase
// comes last because its score rules change the range.
void zv_screen_marker::run_all()
{
    m_run.results = QStringLiteral("<a name=\"top\"/><h2>") +
                    text(QStringLiteral("ob_results_text.results_title")) + QStringLiteral("</h2>\n");
    media_links();
    build_order();
    for (int position = 0; position < m_run.order.size(); ++position) {
        zv_object* ob = m_run.order.at(position);
        if (!ob)
            continue;
        // The first object in the order serves as the screen title, so another type in that place
        // is reported.
        if (position == 0 && ob->m_type != zvob_text) {
            m_run.results += QStringLiteral("<h3 class=\"red\">") +
                             text(QStringLiteral("ob_results_text.screen_title_missing")) +
                             QStringLiteral("</h3>\n");
            m_run.warnings.append(screen_title_missing);
        }
        const bool pretest = m_screen.m_screen_type == screen_preparation;
        switch (ob->m_type) {
        case zvob_text:
            text_step(ob, position == 0);
            break;
        case zvob_button:
        case zvob_hotspot:
        case zvob_true_false:
        case zvob_drag:
            // On a preparation screen these types are reported, one warning per object, and add
            // nothing to the score. Menus and fields are still marked there.
            if (pretest) {
                m_run.warnings.append(answer_elements_in_pretest);
                break;
            }
            if (ob->m_type == zvob_true_false)
                true_false_step(ob);
            else if (ob->m_type == zvob_drag)
                drag_step(ob);
            else
                select_step(ob);
            break;
        case zvob_menu:
            menu_step(ob);
            break;
        case zvob_field:
            field_step(ob);
            break;
        default:
            break;
        }
    }
    limit_step();
    feedback_phase();
    closing_phase();
}

// Goes through the objects of the screen and not the marking order, since build_order adds no
// unlisted media object.
void zv_screen_marker::media_links()
{
    for (const QPointer<zv_object>& ob : m_screen.objects()) {
        if (!ob)
            continue;
        const bool video = ob->m_type == zvob_video;
        if (!video && ob->m_type != zvob_audio)
            continue;
        // A link that is set needs no report.
        if (!ob->m_working_data
                 .get_string(video ? QStringLiteral("remote_video") : QStringLiteral("remote_audio"))
                 .isEmpty())
            continue;
        m_run.results +=
            QStringLiteral("<h3 class=\"red\">") +
            text(video ? QStringLiteral("publish.video_link") : QStringLiteral("publish.audio_link")) +
            QStringLiteral("</h3>\n");
        m_run.warnings.append(video ? video_link : audio_link);
    }
}

void zv_screen_marker::build_order()
{
    // The results list decides the order; an id in it that names no object is passed over.
    for (const QString& id : qAsConst(m_screen.m_results_text_order)) {
        if (zv_object* ob = object_with_id(id))
            m_run.order.append(ob);
    }
    for (const QPointer<zv_object>& ob : m_screen.objects()) {
        // The comparison relies on the order of the type enumeration: a type placed between
        // zvob_button and zvob_drag would be appended here as well.
        if (ob && ob->m_type >= zvob_button && ob->m_type <= zvob_drag &&
            !m_screen.m_results_text_order.contains(ob->m_id)) {
            // Answer objects that the list lacks are still marked, after the listed ones, so their
            // marks are not lost from the score.
            m_run.order.append(ob);
            m_run.warnings.append(objects_missing_from_results_text_list);
        }
    }
}

void zv_screen_marker::text_step(zv_object* ob, bool title)
{
    const QString open = title ? QStringLiteral("<h3>") : QStringLiteral("<p>");
    const QString close = title ? QStringLiteral("</h3>\n") : QStringLiteral("</p>\n");
    // The paragraphs come back already escaped, so they can be joined into the markup as they are.
    for (const QString& paragraph :
         zv_screen::plain_paragraphs(ob->m_working_data.get_string(QStringLiteral("zvml"))))
        m_run.results += open + paragraph + close;
}

// " " + each paragraph of the linked text object, then "<br/>"; false when the link names no object.
bool zv_screen_marker::linked_text(zv_object* ob, QString& into)
{
    zv_object* linked = object_with_id(ob->m_working_data.get_string(QStringLiteral("text_link")));
    if (!linked)
        return false;
    for (const QString& paragraph :
         zv_screen::plain_paragraphs(linked->m_working_data.get_string(QStringLiteral("zvml"))))
        into += QLatin1Char(' ') + paragraph;
    // Noted at each use, even when the text is already in the list; the repeats are what
    // closing_phase looks for.
    m_run.linked_texts.append(linked);
    into += QStringLiteral("<br/>");
    return true;
}

// Called after the answer line while the paragraph is still open, so the red note stands below the
// mark it concerns.
void zv_screen_marker::missing_link(zv_object* ob)
{
    m_run.results += QStringLiteral("<br/><b class=\"red\">") +
                     text(QStringLiteral("ob_results_text.missing_linked_text")) + QStringLiteral("</b>");
    m_run.warnings.append(missing_linked_text);
    if (!m_run.publish_check)
        ob->highlight_layout_object(highlight_red);
}

// Bold marks an answer given, italics none. The label goes in as markup, so a caller must escape
// text from a candidate or an object first.
void zv_screen_marker::answer_line(bool bold, const QString& label, long long awarded, long long highest)
{
    m_run.results += (bold ? QStringLiteral("<b>") : QStringLiteral("<i>")) + label + QStringLiteral(" (") +
                     decimal(awarded) + QLatin1Char(' ') + text(QStringLiteral("ob_results_text.out_of")) +
                     QLatin1Char(' ') + decimal(highest) + QLatin1Char(')') +
                     (bold ? QStringLiteral("</b>") : QStringLiteral("</i>"));
}

void zv_screen_marker::select_step(zv_object* ob)
{
    if (!m_run.publish_check)
        ob->mark(m_run.show_ticks, m_run.mode);
    const int selected = int_of(ob->m_working_data, "mark_if_selected");
    const int not_selected = int_of(ob->m_working_data, "mark_if_not_selected");
    s_ob_mark record;
    record.object = ob;
    record.mark_not_selected = not_selected;
    record.mark_selected = selected;
    // What selecting adds compared with leaving the object alone; limit_step ranks by it. A wrong
    // choice worth -50 against 0 has a gain of -50.
    record.gain = selected - not_selected;
    m_run.select_records.append(record);
    const long long highest = std::max(selected, not_selected);
    const long long lowest = std::min(selected, not_selected);
    m_run.results += QStringLiteral("<p>");
    const bool found = linked_text(ob, m_run.results);
    const bool chosen = ob->answer == 1;
    const long long awarded = chosen ? selected : not_selected;
    answer_line(chosen,
                text(chosen ? QStringLiteral("ob_results_text.selected")
                            : QStringLiteral("ob_results_text.not_selected")),
                awarded, highest);
    if (!found)
        missing_link(ob);
    m_run.results += QStringLiteral("</p>\n");
    m_run.feedback_ids.append(ob->m_id);
    // Feedback rules linked to this object read this list by position: highest, lowest, awarded.
    m_run.feedback_marks.append({highest, lowest, awarded});
    m_run.score_total += awarded;
    ++m_run.marked;
}

void zv_screen_marker::true_false_step(zv_object* ob)
{
    if (!m_run.publish_check)
        ob->mark(m_run.show_ticks, m_run.mode);
    // The order is that of the answer values, 0 for none, 1 for true and 2 for false, so the
    // answer serves directly as the index. The labels below follow the same order.
    const QList<long long> marks{int_of(ob->m_working_data, "mark_if_not_selected"),
                                 int_of(ob->m_working_data, "mark_if_true_selected"),
                                 int_of(ob->m_working_data, "mark_if_false_selected")};
    m_run.possible_marks.append(marks);
    const long long highest = *std::max_element(marks.begin(), marks.end());
    const long long lowest = *std::min_element(marks.begin(), marks.end());
    m_run.results += QStringLiteral("<p>");
    const bool found = linked_text(ob, m_run.results);
    // Any answer but true or false counts as none.
    const int answer = ob->answer == 1 || ob->answer == 2 ? ob->answer : 0;
    const long long awarded = marks.at(answer);
    static const char* const labels[] = {"ob_results_text.not_selected", "ob_results_text.true_selected",
                                         "ob_results_text.false_selected"};
    answer_line(answer != 0, text(QLatin1String(labels[answer])), awarded, highest);
    m_run.score_total += awarded;
    if (!found)
        missing_link(ob);
    m_run.results += QStringLiteral("</p>\n");
    m_run.feedback_ids.append(ob->m_id);
    m_run.feedback_marks.append({highest, lowest, awarded});
    ++m_run.marked;
}

void zv_screen_marker::field_step(zv_object* ob)
{
    if (!m_run.publish_check)
        ob->mark(m_run.show_ticks, m_run.mode);
    // Unmatched comes first and not selected second, so that answer + 2 is the position: -2 gives
    // 0, -1 gives 1 and the first accepted answer gives 2.
    QList<long long> marks{int_of(ob->m_working_data, "mark_if_unmatched"),
                           int_of(ob->m_working_data, "mark_if_not_selected")};
    for (const zv_marks_array::s_answer_entry& entry :
         zv_marks_array::read_entries(ob->m_working_data.get_string(marks_key), false))
        marks.append(entry.mark);
    m_run.possible_marks.append(marks);
    m_run.feedback_ids.append(ob->m_id);
    const long long highest = *std::max_element(marks.begin(), marks.end());
    const long long lowest = *std::min_element(marks.begin(), marks.end());
    m_run.results += QStringLiteral("<p>");
    const bool found = linked_text(ob, m_run.results);
    // Widened before the addition, so the sum cannot overflow an int.
    const long long position = static_cast<long long>(ob->answer) + 2;
    long long awarded = 0;
    // An answer that points past the list gets no answer line and an awarded mark of 0; the object
    // still counts as marked and keeps its place in the feedback lists.
    if (position >= 0 && position < marks.size()) {
        awarded = marks.at(position);
        m_run.score_total += awarded;
        // The typed text is the candidate's own: shown as text, never as markup.
        if (!ob->answer_text.isEmpty())
            answer_line(true, ob->answer_text.toHtmlEscaped(), awarded, highest);
        else
            answer_line(false, text(QStringLiteral("ob_graphic_field.nothing_entered")), awarded, highest);
    }
    if (!found)
        missing_link(ob);
    m_run.results += QStringLiteral("</p>\n");
    m_run.feedback_marks.append({highest, lowest, awarded});
    ++m_run.marked;
}

void zv_screen_marker::menu_step(zv_object* ob)
{
    if (!m_run.publish_check)
        ob->mark(m_run.show_ticks, m_run.mode);
    // Not selected takes position 0 and the entries follow, so the position is answer + 1. The
    // labels are built in step with the marks and share the index.
    QList<long long> marks{int_of(ob->m_working_data, "mark_if_not_selected")};
    QStringList labels{text(QStringLiteral("ob_results_text.not_selected"))};
    for (const zv_marks_array::s_answer_entry& entry :
         zv_marks_array::read_entries(ob->m_working_data.get_string(marks_key), true)) {
        marks.append(entry.mark);
        labels.append(entry.answer.toHtmlEscaped());
    }
    m_run.feedback_ids.append(ob->m_id);
    const long long highest = *std::max_element(marks.begin(), marks.end());
    const long long lowest = *std::min_element(marks.begin(), marks.end());
    m_run.possible_marks.append(marks);
    m_run.results += QStringLiteral("<p>");
    const bool found = linked_text(ob, m_run.results);
    const long long position = static_cast<long long>(ob->answer) + 1;
    long long awarded = 0;
    // -1, no choice, is the lowest valid answer and gives position 0, which is printed in italics.
    if (ob->answer >= -1 && position < marks.size()) {
        awarded = marks.at(position);
        answer_line(position != 0, labels.at(position), awarded, highest);
        m_run.score_total += awarded;
    }
    if (!found)
        missing_link(ob);
    m_run.results += QStringLiteral("</p>\n");
    m_run.feedback_marks.append({highest, lowest, awarded});
    ++m_run.marked;
}

// The line shows the drag's own text instead of a linked one, so there is no link to report. Its
// range goes to the feedback lists; the screen's total range takes drags from the pattern search
// in limit_step.
void zv_screen_marker::drag_step(zv_object* ob)
{
    if (!m_run.publish_check)
        ob->mark(m_run.show_ticks, m_run.mode);
    const long long not_selected = int_of(ob->m_working_data, "mark_if_not_selected");
    // These are the values for a drag left at home. They also stand when the answer names a target
    // without a record.
    long long awarded = not_selected;
    long long highest = not_selected;
    long long lowest = not_selected;
    QString name = text(QStringLiteral("ob_results_text.not_selected"));
    const bool on_target = !ob->answer_text.isEmpty();
    for (const zv_marks_array::s_drag_record& record :
         zv_marks_array::read_drag_records(ob->m_working_data.get_string(marks_key))) {
        // The range counts the ticked targets alone, as in zv_object::mark().
        if (record.tg == Qt::Checked) {
            highest = std::max<long long>(highest, record.mk);
            lowest = std::min<long long>(lowest, record.mk);
        }
        if (on_target && record.sid == ob->answer_text) {
            awarded = record.mk;
            if (zv_object* shape = object_with_id(record.sid))
                name = zv_string::typed_text(shape->m_working_data.get_string(QStringLiteral("name")))
                           .toHtmlEscaped();
        }
    }
    m_run.results += QStringLiteral("<p>");
    for (const QString& paragraph :
         zv_screen::plain_paragraphs(ob->m_working_data.get_string(QStringLiteral("zvml"))))
        m_run.results += QLatin1Char(' ') + paragraph;
    m_run.results += QStringLiteral("<br/>");
    answer_line(on_target, name, awarded, highest);
    m_run.results += QStringLiteral("</p>\n");
    m_run.feedback_ids.append(ob->m_id);
    m_run.feedback_marks.append({highest, lowest, awarded});
    m_run.score_total += awarded;
    ++m_run.marked;
}

// Works out the highest and lowest score the screen can give under the selection limit, from three
// sources: the extremes of true/false, fields and menus, the best drag pattern, and the gains of
// buttons and hotspots.
void zv_screen_marker::limit_step()
{
    const int limit =
        zv_numbers::clamp_to_int(m_screen.m_working_data.get_int(QStringLiteral("max_selections")));
    long long sum_highest = 0;
    long long sum_lowest = 0;
    // A list of 0, 100 and -50 adds 100 to the highest sum and -50 to the lowest. The start values
    // lie far outside usual marks; an empty list leaves them in place and adds 0.
    for (const QList<long long>& marks : qAsConst(m_run.possible_marks)) {
        long long high = -9999999;
        long long low = 9999999;
        for (long long mark : marks) {
            high = std::max(high, mark);
            low = std::min(low, mark);
        }
        sum_highest += high == -9999999 ? 0 : high;
        sum_lowest += low == 9999999 ? 0 : low;
    }
    // Both start at the value for nothing found. If the search leaves them so, as may happen
    // without drags, they count as 0 below and not as an extreme score.
    int highest_total = zv_drag_pattern::no_candidate;
    int lowest_total = -zv_drag_pattern::no_candidate;
    const QList<s_ob_mark> pattern = m_screen.find_optimal_drag_pattern(highest_total, lowest_total, limit);
    const long long drag_maximum = highest_total == zv_drag_pattern::no_candidate ? 0 : highest_total;
    const long long drag_minimum = lowest_total == -zv_drag_pattern::no_candidate ? 0 : lowest_total;
    for (const s_ob_mark& record : pattern) {
        // Records without a chosen target leave the drag at home and are not published.
        if (record.object && record.chosen)
            m_run.published.append(record.object->m_id + QLatin1Char(':') + record.target_index);
    }
    // The limit below takes the first places, so this order must bring the largest gains to the
    // front.
    QList<s_ob_mark> maximum_order = zv_drag_pattern::by_gain(m_run.select_records);
    QList<s_ob_mark> minimum_order;
    for (const s_ob_mark& record : qAsConst(m_run.select_records)) {
        int place = 0;
        // Sorts by rising gain; the strict comparison puts a record before earlier ones of equal
        // gain.
        while (place < minimum_order.size() && minimum_order.at(place).gain < record.gain)
            ++place;
        minimum_order.insert(place, record);
    }
    // Selecting helps when the gain is positive, and a limit of 0 or less means none. Gains of
    // 200, 100 and -50 choose the first two without a limit and the first alone with a limit of 1.
    for (int k = 0; k < maximum_order.size(); ++k)
        maximum_order[k].chosen = maximum_order.at(k).gain > 0 && (limit <= 0 || k < limit);
    // The mirror case: the worst candidate selects what costs marks, lowest gain first. A gain of
    // 0 may be chosen too, but leaves the total the same.
    for (int k = 0; k < minimum_order.size(); ++k)
        minimum_order[k].chosen = minimum_order.at(k).gain <= 0 && (limit <= 0 || k < limit);
    // Objects not chosen still count with their mark for not being selected. Two buttons worth 100
    // and -50, both 0 when left alone, give a minimum of -50 and a maximum of 100.
    m_run.minimum = drag_minimum + sum_lowest;
    for (const s_ob_mark& record : qAsConst(minimum_order))
        m_run.minimum += record.chosen ? record.mark_selected : record.mark_not_selected;
    m_run.maximum = drag_maximum + sum_highest;
    for (const s_ob_mark& record : qAsConst(maximum_order)) {
        m_run.maximum += record.chosen ? record.mark_selected : record.mark_not_selected;
        if (record.chosen && record.object)
            m_run.published.append(record.object->m_id);
    }
    QList<int> tops;
    for (const QPointer<zv_object>& ob : m_screen.objects()) {
        if (!ob || ob->m_type != zvob_feedback)
            continue;
        const int top = int_of(ob->m_working_data, "position.top");
        int place = 0;
        // Feedbacks run from top to bottom of the screen; "<=" keeps the screen's order for equal
        // positions. tops is kept parallel to feedback_order, so one place serves both.
        while (place < tops.size() && tops.at(place) <= top)
            ++place;
        tops.insert(place, top);
        m_run.feedback_order.insert(place, ob);
    }
}

// Tests a mark, either the total or that of one object, against its own range. The two given marks
// may come in either order for condition 4 and count as inside: 200 holds for 300 and 100. An
// unknown condition does not hold.
bool condition_holds(int condition, long long mark, long long highest, long long lowest, long long first,
                     long long second)
{
    switch (condition) {
    case 0:
        return mark == highest;
    case 1:
        return mark < highest;
    case 2:
        return mark == lowest;
    case 3:
        return mark == first;
    case 4:
        return (first <= mark && mark <= second) || (second <= mark && mark <= first);
    default:
        return false;
    }
}

void zv_screen_marker::feedback_phase()
{
    // With the rules off, the results say so if the screen has feedbacks, and no feedback fires.
    if (!m_run.show_feedback_rules) {
        if (!m_run.feedback_order.isEmpty())
            m_run.results += QStringLiteral("<br/><b class=\"red\">") +
                             text(QStringLiteral("ob_results_text.feedbacks_disabled")) +
                             QStringLiteral("</b>");
        return;
    }
    // Positions in feedback_order, added in rising order by the loop below, so the texts follow
    // the layout from top to bottom.
    QList<int> fired;
    for (int position = 0; position < m_run.feedback_order.size(); ++position) {
        zv_object* feedback = m_run.feedback_order.at(position);
        if (!feedback)
            continue;
        const zv_string& data = feedback->m_working_data;
        // Target 0 judges the total score, 1 the object named by control_link, 2 fires without a
        // condition and 3 is the fallback when nothing else fired. With nothing set, the defaults
        // fire when the total is below the maximum.
        const long long target = data.get_int(QStringLiteral("fb_target"), 0);
        const int condition = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("fb_condition"), 1));
        const long long first = data.get_int(QStringLiteral("fb_mark_1"), 0);
        const long long second = data.get_int(QStringLiteral("fb_mark_2"), 0);
        if (target == 0) {
            // The maximum and minimum here are still those of limit_step, before a limit or
            // scaling from the score rules.
            if (condition_holds(condition, m_run.score_total, m_run.maximum, m_run.minimum, first, second))
                fired.append(position);
        } else if (target == 1) {
            const QString control = data.get_string(QStringLiteral("control_link"));
            if (control.isEmpty())
                continue;
            // The ids and marks are matched by index; lists of different length could pair an
            // object with another's marks, so the rule is logged and skipped.
            if (m_run.feedback_ids.size() != m_run.feedback_marks.size()) {
                zv_string().log_event(sev_warning,
                                      QStringLiteral("In screen: mark, feedback_ids was a different size to "
                                                     "feedback_marks_list"),
                                      event_editor);
                continue;
            }
            // No index is found when the linked object was not marked, for example a button on a
            // preparation screen; the feedback then stays silent.
            const int index = m_run.feedback_ids.indexOf(control);
            if (index < 0 || m_run.feedback_marks.at(index).size() != 3)
                continue;
            const QList<long long>& marks = m_run.feedback_marks.at(index);
            // The stored order is highest, lowest, awarded, so the arguments are picked as 2, 0,
            // 1.
            if (condition_holds(condition, marks.at(2), marks.at(0), marks.at(1), first, second))
                fired.append(position);
        } else if (target == 2) {
            fired.append(position);
        }
    }
    // The fallbacks come in only when no other feedback fired, hence the second pass after all
    // conditions are known.
    if (fired.isEmpty()) {
        for (int position = 0; position < m_run.feedback_order.size(); ++position) {
            zv_object* feedback = m_run.feedback_order.at(position);
            if (feedback && feedback->m_working_data.get_int(QStringLiteral("fb_target"), 0) == 3)
                fired.append(position);
        }
    }
    for (int position : qAsConst(fired)) {
        zv_object* feedback = m_run.feedback_order.at(position);
        if (!feedback)
            continue;
        QStringList links;
        for (int n = 0; n < 5; ++n) {
            const QString id = feedback->m_working_data.get_string(QStringLiteral("display_link_%1").arg(n));
            if (!id.isEmpty())
                links.append(id);
        }
        // Skipped in a check, which leaves the linked objects as they are.
        if (!m_run.publish_check)
            m_screen.hide_show_feedback_objects(false, links);
        // A feedback may just act on its linked objects; without a text link it adds no paragraph
        // and is not reported.
        if (feedback->m_working_data.get_string(QStringLiteral("text_link")).isEmpty())
            continue;
        m_run.feedback_text += QStringLiteral("<p>");
        if (!linked_text(feedback, m_run.feedback_text))
            m_run.feedback_text += QStringLiteral("<br/><b class=\"red\">") +
                                   text(QStringLiteral("ob_results_text.missing_feedback_text")) +
                                   QStringLiteral("</b>");
        m_run.feedback_text += QStringLiteral("</p>");
    }
}

void zv_screen_marker::closing_phase()
{
    if (m_run.publish_check) {
        // Covers the feedbacks whether or not they fired, because a check cannot know which one a
        // candidate's answers will bring up.
        for (const QPointer<zv_object>& feedback : qAsConst(m_run.feedback_order)) {
            if (!feedback)
                continue;
            const QString link = feedback->m_working_data.get_string(QStringLiteral("text_link"));
            if (!link.isEmpty() && !object_with_id(link))
                m_run.warnings.append(missing_feedback_text);
        }
    }
    bool multiple = false;
    for (const QPointer<zv_object>& ob : m_screen.objects()) {
        // Texts used by fired feedbacks are counted with those of the answers. Objects used twice
        // are highlighted one by one, but the message and the warning come once.
        if (!ob || m_run.linked_texts.count(ob) < 2)
            continue;
        multiple = true;
        if (!m_run.publish_check)
            ob->highlight_layout_object(highlight_red);
    }
    if (multiple) {
        m_run.results += red_line(text(QStringLiteral("ob_results_text.multiple_linked_text_areas")));
        m_run.warnings.append(multiple_linked_text_areas);
    }
    // A screen with nothing to mark is left out, since a maximum of zero is normal there.
    if (m_run.marked > 0 && m_run.maximum <= 0 && m_screen.m_screen_type != screen_preparation) {
        m_run.results += red_line(text(QStringLiteral("ob_results_text.maximum_is_zero")));
        m_run.warnings.append(maximum_is_zero);
    }
    zv_string& data = m_screen.m_working_data;
    // Stored before the limit, scaling and floor below change the values, so the record gets the
    // range as limit_step found it.
    if (m_run.publish_check) {
        data.set(QStringLiteral("maximum_score"), QString::number(m_run.maximum));
        data.set(QStringLiteral("minimum_score"), QString::number(m_run.minimum));
        data.set(QStringLiteral("published_selections"), m_run.published.join(QLatin1Char(',')));
    }

    m_run.final_score = m_run.score_total;
    m_run.results += QStringLiteral("<p>") + text(QStringLiteral("ob_results_text.maximum")) +
                     QStringLiteral(" <b>") + decimal(m_run.maximum) + QStringLiteral("</b>");
    // The setting is in whole marks while the run counts in hundredths: the default 1.0 becomes
    // 100.
    const long long limit =
        zv_numbers::truncated_hundredths(data.get_double(QStringLiteral("max_score_limit"), 1.0));
    const long long rule = data.get_int(QStringLiteral("score_max_type"), 0);
    const QString by_max = text(QStringLiteral("by_max_score_setting"));
    if (rule == 1) {
        // A cap lowers the final score but leaves the maximum, so the badge still measures against
        // the full range. With a maximum of 500 and a limit of 300, a score of 400 becomes 300 out
        // of 500.
        if (m_run.maximum > limit)
            m_run.results += QStringLiteral(" (") + text(QStringLiteral("ob_results_text.limited_to")) +
                             QStringLiteral(" <b>") + decimal(limit) + QStringLiteral("</b> ") + by_max +
                             QLatin1Char(')');
        m_run.final_score = std::min(m_run.score_total, limit);
    } else if (rule == 2) {
        m_run.results += QStringLiteral(" (") + text(QStringLiteral("ob_results_text.scaled_to")) +
                         QStringLiteral(" <b>") + decimal(limit) + QStringLiteral("</b> ") + by_max +
                         QLatin1Char(')');
        // Zero and negative scores are not scaled, and a maximum of 0 would divide by zero. With a
        // maximum of 400 and a limit of 100, a score of 300 becomes 75; fractions are cut toward
        // zero.
        if (m_run.score_total > 0 && m_run.maximum != 0) {
            const double quotient = static_cast<double>(limit) / static_cast<double>(m_run.maximum);
            m_run.final_score =
                static_cast<long long>(std::trunc(static_cast<double>(m_run.score_total) * quotient));
        }
        // Changed after the quotient has been taken from the old maximum; the badge then measures
        // the scaled score against the limit.
        m_run.maximum = limit;
    }
    m_run.results += QStringLiteral("</p>\n");

    m_run.results += QStringLiteral("<p>") + text(QStringLiteral("ob_results_text.minimum")) +
                     QStringLiteral(": <b>") + decimal(m_run.minimum) + QStringLiteral("</b>");
    const long long floor =
        zv_numbers::truncated_hundredths(data.get_double(QStringLiteral("min_score_limit"), -9999.0));
    // The default floor is so low that an ordinary minimum stays as it is.
    if (m_run.minimum < floor) {
        m_run.results += QStringLiteral(" (") + text(QStringLiteral("ob_results_text.limited_to")) +
                         QStringLiteral(" <b>") + decimal(floor) + QStringLiteral("</b> ") +
                         text(QStringLiteral("ob_results_text.by_min_score_setting")) + QLatin1Char(')');
        m_run.minimum = floor;
    }
    // The floor comes after the cap or scaling and so has the last word: -300 with a floor of -100
    // ends as -100.
    m_run.final_score = std::max(m_run.final_score, floor);
    m_run.results += QStringLiteral("</p>\n");
    m_run.results += m_run.feedback_text;
    m_run.results += QStringLiteral("<p>") + text(QStringLiteral("ob_results_text.overall_score")) +
                     QStringLiteral(": <b>") + decimal(m_run.score_total) + QStringLiteral("</b>");
    // The adjusted score is printed only where a rule changed the sum.
    if (m_run.final_score != m_run.score_total)
        m_run.results += QStringLiteral(" (") + text(QStringLiteral("ob_results_text.adjusted_to")) +
                         QStringLiteral(" <b>") + decimal(m_run.final_score) + QStringLiteral("</b>)");
    m_run.results += QStringLiteral("</p>\n");
}

} // namespace

// Turns zvml into escaped text, one string per paragraph. "<zvf>a<zvs>One<zvb>b<zvs>Two" is cut to
// "One" and "Two". An empty input gives one empty paragraph, not an empty list.
QStringList zv_screen::plain_paragraphs(const QString& zvml)
{
    QString text = zvml;
    text.remove(QStringLiteral("<zvf>"));
    QStringList paragraphs = text.split(QStringLiteral("<zvb>"));
    for (QString& paragraph : paragraphs) {
        // What stands up to the last "<zvs>" is not text to show and goes together with the five
        // characters of the tag; a paragraph without the tag is kept whole.
        const int styles = paragraph.lastIndexOf(QStringLiteral("<zvs>"));
        if (styles >= 0)
            paragraph.remove(0, styles + 5);
        // Escaping comes last, so characters produced by typed_text cannot end up as markup.
        paragraph = zv_string::typed_text(paragraph).toHtmlEscaped();
    }
    return paragraphs;
}

// Both totals are passed by reference and carry the result; limit_step sets them to its values for
// nothing found beforehand.
QList<s_ob_mark> zv_screen::find_optimal_drag_pattern(int& highest_total, int& lowest_total, int limit)
{
    QList<s_ob_mark> drags;
    for (const QPointer<zv_object>& ob : objects()) {
        if (!ob || ob->m_type != zvob_drag)
            continue;
        drags.append(zv_drag_pattern::drag_record(
            ob, zv_numbers::clamp_to_int(ob->m_working_data.get_int(QStringLiteral("mark_if_not_selected"))),
            ob->m_working_data.get_string(marks_key)));
    }
    return zv_drag_pattern::find(drags, highest_total, lowest_total, limit);
}

// The short way for a passive screen that is not built: it judges the title from the id and type
// pairs and stores scores of zero, without creating objects.
QString zv_screen::check_record(const QList<std::pair<QString, int>>& types)
{
    // Without answers the marking's only finding is a results list that opens with no text, and its
    // scores are none.
    QList<e_publish_warning> warnings;
    for (const QString& id : qAsConst(m_results_text_order)) {
        const auto listed = std::find_if(types.cbegin(), types.cend(),
                                         [&id](const std::pair<QString, int>& ob) { return ob.first == id; });
        // Ids that name no object are passed over, as in build_order. The first that does is the
        // title, and the search ends with it.
        if (id.isEmpty() || listed == types.cend())
            continue;
        if (listed->second != zvob_text)
            warnings.append(screen_title_missing);
        break;
    }
    const QString before = m_working_data.m_text;
    // Compares buffers, not characters, to see that the record is unchanged since it was opened.
    // It must come before the first set(), which gives the working text a buffer of its own.
    const bool as_opened = before.isSharedWith(m_saved_data.m_text) && before.isSharedWith(m_opened_text);
    m_working_data.set(QStringLiteral("maximum_score"), QString::number(0));
    m_working_data.set(QStringLiteral("minimum_score"), QString::number(0));
    m_working_data.set(QStringLiteral("published_selections"), QString());
    // The same text again (every check after the first) stays the one its ids were read from; a changed
    // one has them read anew here, a slice of screens a turn, and not all at once by the next check
    // across screens.
    if (m_working_data.m_text == before) {
        // Equal in content but held in a new buffer: taking the old one back frees the copy and
        // keeps later isSharedWith tests true.
        m_working_data.m_text = before;
    } else if (as_opened) {
        // A second copy of the record for three scores: the opened one is kept to come back to.
        m_working_data.m_text.squeeze();
        // Keeps the text from before and after the scores with the ids and names, so that
        // let_check_scores_go can undo the change.
        m_checked = std::make_unique<s_checked_record>(
            s_checked_record{before, m_working_data.m_text, m_opened_ids, m_opened_names});
    }
    hold_record_ids();
    return publish_warning_text(warnings);
}

bool zv_screen::let_check_scores_go()
{
    // Moved out first, so the kept record is used up whether or not the way back succeeds.
    const std::unique_ptr<s_checked_record> checked = std::move(m_checked);
    // Going back is allowed only while the screen is unbuilt and the three texts are still the
    // very buffers of the check. After another change, restoring the opened text would lose it, so
    // the scores stay.
    if (!checked || m_built || !m_working_data.m_text.isSharedWith(checked->scored) ||
        !m_opened_text.isSharedWith(checked->scored) || !m_saved_data.m_text.isSharedWith(checked->opened))
        return false;
    // The working and opened texts share the saved buffer again, and the ids and names return with
    // the text they were read from.
    m_working_data.m_text = checked->opened;
    m_opened_text = checked->opened;
    m_opened_ids = checked->ids;
    m_opened_names = checked->names;
    return true;
}

// Returns the warning text for a check and the results markup otherwise. The badge is touched in
// the second case alone.
QString zv_screen::mark_call(bool show_ticks, e_show_ps show_percent_or_score, bool show_overall_score,
                             bool show_feedback_rules, bool publish_check)
{
    // A check builds no objects that only its title would be read from: thousands of screens are
    // checked before each publish.
    if (publish_check && !m_built) {
        const QList<std::pair<QString, int>> types = record_types();
        if (is_passive(types))
            return check_record(types);
    }
    // Hidden before the run, because feedback_phase then handles the areas of the feedbacks that
    // fire; those of an earlier marking must not remain.
    hide_all_feedback_areas();
    s_marking_run run;
    run.show_ticks = show_ticks;
    run.mode = show_percent_or_score;
    run.show_feedback_rules = show_feedback_rules;
    run.publish_check = publish_check;
    zv_screen_marker(*this, run).run_all();
    // The warnings are built whether or not a preview scene is there: the publish check needs them.
    if (publish_check)
        return publish_warning_text(run.warnings);
    // Without a scene there is nowhere to put the badge, and the results are dropped too.
    if (!m_preview_scene)
        return QString();
    // These values are read after the run, so the score rules have already been applied to them.
    show_overall_badge(show_overall_score, run.maximum, run.minimum, run.final_score);
    return run.results;
}

void zv_screen::hide_onscreen_score()
{
    // The badge is hidden but kept, so the next marking can use it again.
    if (m_overall_score)
        m_overall_score->hide();
}

// With show set, the preview scene must exist; mark_call returns earlier when there is none.
void zv_screen::show_overall_badge(bool show, long long maximum, long long minimum, long long final_score)
{
    if (!show) {
        if (!m_overall_score)
            return;
        // The badge leaves the scene before it goes to the remove list. Clearing the pointer then
        // makes the next marking create a new one.
        take_badge_out_of_scene();
        add_items_to_remove_list(m_overall_score);
        m_overall_score = nullptr;
        return;
    }
    if (!m_overall_score)
        m_overall_score = new zv_held_item<zv_score>(this, nullptr, true);
    // A badge kept from before may belong to another scene or to none; adding it twice to the same
    // scene is avoided.
    if (m_overall_score->scene() != m_preview_scene)
        m_preview_scene->addItem(m_overall_score);
    const QRectF area = m_preview_scene->sceneRect();
    m_overall_score->scene_height = qRound(area.height());
    // Worked out from the range after the score rules, so a scaled score is measured against its
    // limit.
    const long long percent = zv_numbers::percent_hundredths(final_score, minimum, maximum);
    m_overall_score->display(
        zv_numbers::clamp_to_int(maximum), zv_numbers::clamp_to_int(minimum),
        zv_numbers::clamp_to_int(final_score), zv_numbers::clamp_to_int(percent), m_style_settings,
        m_settings.get_string(QStringLiteral("ob_results_text.overall_score")) + QLatin1Char(':'),
        qRound(area.width()), qRound(area.height()), ps_none);
}
