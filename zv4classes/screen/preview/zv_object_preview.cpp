// The object's preview answer: the paths by which the candidate's answer enters the answer state, the
// reset, showing the correct or the given answer, the drag answer's movement, media in the preview and
// the marking of one object on its preview item.
#include "zv_field_match.h"
#include "zv_item.h"
#include "zv_marks_array.h"
#include "zv_numbers.h"
#include "zv_object.h"

#include <QComboBox>
#include <QGraphicsItem>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QTimer>

#include <cmath>

namespace {

// Milliseconds, as QPropertyAnimation::setDuration and QTimer::singleShot take them.
constexpr int drag_move_duration = 800;
constexpr int media_restart_delay = 100;
// The feedback item rests at 30; above this it is the current object of the editing scene (250).
constexpr double current_item_z = 50;

const QString marks_key = QStringLiteral("marks_array");

// Marks, positions and the field type are read as a wide number and pass through one clamp, so the
// arithmetic below can work in int.
int data_int(const zv_string& data, const char* key)
{
    return zv_numbers::clamp_to_int(data.get_int(QLatin1String(key)));
}

// A drop's mark arrives in hundredths and may carry decimals: cut toward zero.
int truncated_mark(double mark)
{
    // Casting NaN or an infinity to an integer is undefined, so such a mark counts as 0.
    if (!std::isfinite(mark))
        return 0;
    // The bounds lie just inside the range of long long, which keeps the cast defined for huge
    // marks. 250.75 becomes 250 and -250.75 becomes -250.
    return zv_numbers::clamp_to_int(static_cast<long long>(std::clamp(mark, -9.0e18, 9.0e18)));
}

} // namespace

void zv_object::link_up_answer_change(const QComboBox* menu)
{
    // The signal also comes when code changes the index, not just the candidate;
    // menu_answer_change tells the two apart by m_answer_refill.
    if (menu)
        connect(menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_object::menu_answer_change);
}

void zv_object::link_up_answer_change(const QLineEdit* box)
{
    if (!box)
        return;
    // Moving the cursor hides the marks without a new match. textChanged also fires when code sets
    // the text, hence the m_answer_refill test in field_answer_change.
    connect(box, &QLineEdit::cursorPositionChanged, this, &zv_object::field_cursor_move);
    connect(box, &QLineEdit::textChanged, this, &zv_object::field_answer_change);
}

void zv_object::menu_answer_change(int selection)
{
    // While show_answer puts the correct answer into the control, the candidate's own answer must
    // stay stored, or unticking the correct answer could not bring it back.
    if (m_answer_refill)
        return;
    answer = selection;
    hide_tick_and_crosses();
}

void zv_object::field_cursor_move(int, int)
{
    hide_tick_and_crosses();
}

// Leaves one of three kinds of answer: -1 for an empty field, -2 for text that matches nothing
// better than the unmatched mark, or the index of the accepted answer from 0 up. mark() and
// field_step depend on these codes.
void zv_object::field_answer_change(const QString& text)
{
    if (m_answer_refill)
        return;
    answer_text = zv_field_match::cleaned(text);
    // best_match requires text that is not empty, so a field of blanks alone ends here as not
    // answered.
    if (answer_text.isEmpty()) {
        answer = -1;
        return;
    }
    // Set before the preview is looked up: typed text without a preview item counts as unmatched,
    // not as empty.
    answer = -2;
    zv_item* preview = preview_item();
    if (!preview)
        return;
    preview->hide_tick_cross();
    // The index counts in the list as read with false; mark() and field_step read it the same way,
    // so that the index names the same entry there. With accepted marks 100 and 300, both
    // matching, and an unmatched mark of 0, the answer is 1.
    answer =
        zv_field_match::best_match(answer_text, data_int(m_working_data, "field_type"),
                                   zv_marks_array::read_entries(m_working_data.get_string(marks_key), false),
                                   data_int(m_working_data, "mark_if_unmatched"));
}

bool zv_object::select_button_pressed()
{
    // A value other than 0 turns into 0, so the answer is 0 or 1 afterwards. It is changed before
    // the signal goes out, so receivers already see the new state.
    answer = answer == 0 ? 1 : 0;
    emit select_button_toggled(this, answer == 1);
    return answer == 1;
}

void zv_object::ask_for_drag_selected_update(QString sid, double mk)
{
    answer_text = sid;
    // An empty sid means the drag lies on no target and gets the mark for not being selected; the
    // mark passed in is then ignored.
    drop_mark = sid.isEmpty() ? data_int(m_working_data, "mark_if_not_selected") : truncated_mark(mk);
    emit drag_is_moved(this, !sid.isEmpty());
}

void zv_object::drag_move(int x, int y)
{
    // Both are needed: the present position is read from the graphics item, but the animation
    // drives the "pos" property of the view.
    zv_item* preview = preview_item();
    if (!preview || !m_preview_view)
        return;
    const QPointF start = preview->graphics_item()->pos();
    // Already in place, so no animation is started; the tiny tolerance stands in for an exact
    // comparison of doubles.
    if (std::abs(start.x() - x) < 1e-12 && std::abs(start.y() - y) < 1e-12)
        return;
    if (drag_animation) {
        // An unfinished glide is first taken to its end, then stopped. clear() deletes the old
        // glide, so the group holds one animation at a time and can be used again.
        drag_animation->setCurrentTime(drag_animation->totalDuration());
        drag_animation->stop();
        drag_animation->clear();
    } else {
        drag_animation = new QParallelAnimationGroup;
    }
    // From where the answer stands now: the jump to the end above may have moved it.
    auto* glide = new QPropertyAnimation(m_preview_view.data(), "pos");
    glide->setStartValue(preview->graphics_item()->pos());
    glide->setEndValue(QPointF(x, y));
    glide->setDuration(drag_move_duration);
    glide->setEasingCurve(QEasingCurve::InOutQuad);
    // The group takes ownership of the glide; the clear() of the next move deletes it.
    drag_animation->addAnimation(glide);
    // KeepWhenStopped matters because the next drag_move and reset() use the same group again;
    // deleting it at the end of the glide would take it away from them.
    drag_animation->start(QAbstractAnimation::KeepWhenStopped);
}

void zv_object::drag_move_home()
{
    drag_move(data_int(m_working_data, "position.left"), data_int(m_working_data, "position.top"));
}

// Brings the object back to its unanswered state, then its preview item. Unanswered is -1 for
// menus, fields and drags, where 0 could be a real index, and 0 for buttons, hotspots and
// true/false. Feedback, video and audio keep their answer value, as they are not marked.
void zv_object::reset(e_screen_tab_type tab)
{
    current_tab = tab;
    zv_item* preview = preview_item();
    switch (m_type) {
    case zvob_menu:
    case zvob_field:
    case zvob_drag:
        answer = -1;
        answer_text.clear();
        drop_mark = data_int(m_working_data, "mark_if_not_selected");
        occupied_targets.clear();
        break;
    case zvob_feedback:
        if (tab == tab_layout) {
            zv_item* item = edit_item();
            if (item && item->graphics_item()->zValue() > current_item_z) {
                QStringList ids;
                // The links are numbered display_link_0 to display_link_4; empty ones are skipped,
                // so the list may be shorter than five or empty.
                for (int n = 0; n < 5; ++n) {
                    const QString id = m_working_data.get_string(QStringLiteral("display_link_%1").arg(n));
                    if (!id.isEmpty())
                        ids.append(id);
                }
                emit hide_show_fb_obs(false, ids);
            }
        }
        break;
    case zvob_video:
    case zvob_audio:
        if (preview) {
            // Playback is stopped on whichever tab is opened and restarted on the preview tab
            // alone. The timer has this object as its receiver, so it does not fire once the
            // object is destroyed.
            preview->stop();
            if (tab == tab_preview)
                QTimer::singleShot(media_restart_delay, this, &zv_object::play_video_or_audio);
        }
        break;
    default:
        answer = 0;
        break;
    }
    hide_tick_and_crosses();
    if (preview) {
        switch (m_type) {
        case zvob_button:
        case zvob_hotspot:
        case zvob_true_false:
        case zvob_menu:
        case zvob_field:
            preview->reset();
            break;
        case zvob_drag: {
            const int left = data_int(m_working_data, "position.left");
            const int top = data_int(m_working_data, "position.top");
            // The layout tab needs the drag at its place at once. A running glide is stopped
            // first, because its next step would move the item away again; on other tabs the drag
            // glides home.
            if (tab == tab_layout) {
                if (drag_animation)
                    drag_animation->stop();
                if (m_preview_view)
                    m_preview_view->setProperty("pos", QPointF(left, top));
            } else {
                drag_move(left, top);
            }
            break;
        }
        default:
            break;
        }
    }
    highlight_object(false, highlight_red);
}

// Qt::Checked shows the best answer by marks, another state the candidate's own. The stored answer
// is not changed by either.
void zv_object::show_answer(int state)
{
    hide_tick_and_crosses();
    zv_item* preview = preview_item();
    if (!preview)
        return;
    const int not_selected = data_int(m_working_data, "mark_if_not_selected");
    if (state == Qt::Checked) {
        int choice = -1;
        // The mark for no answer is the one to beat, and later comparisons are strict, so on a tie
        // the control shows nothing selected (-1), or else the earliest of equal entries.
        int best = not_selected;
        switch (m_type) {
        case zvob_true_false:
            preview->show_best_answer(not_selected, data_int(m_working_data, "mark_if_true_selected"),
                                      data_int(m_working_data, "mark_if_false_selected"));
            return;
        case zvob_field: {
            const int unmatched = data_int(m_working_data, "mark_if_unmatched");
            // Unmatched text can itself be the best answer. With 0 for no answer, 50 for unmatched
            // and entries of 50 and 100, the choice goes from -1 to -2 and then to index 1.
            if (unmatched > best) {
                best = unmatched;
                choice = -2;
            }
        }
            [[fallthrough]];
        case zvob_menu: {
            if (!preview->has_answer_control())
                return;
            const auto entries =
                zv_marks_array::read_entries(m_working_data.get_string(marks_key), m_type == zvob_menu);
            for (int index = 0; index < entries.size(); ++index) {
                if (entries.at(index).mark > best) {
                    best = entries.at(index).mark;
                    choice = index;
                }
            }
            // While the flag is set, the change slots return without storing. The old value is put
            // back instead of false, so a refill already under way stays flagged.
            const bool was_refilling = m_answer_refill;
            m_answer_refill = true;
            preview->show_answer_index(choice);
            m_answer_refill = was_refilling;
            return;
        }
        // The remaining types show no best answer here; show_select_answer and show_drag_answer
        // take the choice from their caller.
        default:
            return;
        }
    }
    switch (m_type) {
    case zvob_button:
    case zvob_hotspot:
        preview->show_selected_answer(answer == 1);
        break;
    case zvob_true_false:
    case zvob_menu:
        // What is put back is the stored answer itself, so a change signal from the menu stores
        // the same value again.
        preview->show_answer_index(answer);
        break;
    case zvob_field:
    case zvob_drag:
        preview->show_answer_text(answer_text);
        break;
    default:
        break;
    }
}

// Shows a choice made by the caller without touching the stored answer, so show_answer can return
// to the candidate's own.
void zv_object::show_select_answer(bool selected)
{
    hide_tick_and_crosses();
    zv_item* preview = preview_item();
    if (preview && (m_type == zvob_button || m_type == zvob_hotspot))
        preview->show_selected_answer(selected);
}

void zv_object::show_drag_answer(QString target)
{
    zv_item* preview = preview_item();
    if (m_type != zvob_drag || !preview)
        return;
    hide_tick_and_crosses();
    preview->show_answer_text(target);
}

void zv_object::hide_tick_and_crosses()
{
    if (zv_item* preview = preview_item())
        preview->hide_result_marks();
    // Sent even without a preview item: the overall score belongs to the marking whose ticks have
    // just gone.
    emit hide_overall_score();
}

// Marking one object.

namespace {

// The mark range of one object and the mark of the answer given.
struct s_object_marks
{
    // The zeros are not meant as part of the range: mark() starts the three values at the mark for
    // no answer, and include() widens the range from there.
    long long maximum = 0;
    long long minimum = 0;
    long long mark = 0;

    void include(long long value)
    {
        maximum = std::max(maximum, value);
        minimum = std::min(minimum, value);
    }
};

} // namespace

void zv_object::mark(bool show_ticks, e_show_ps mode)
{
    zv_item* preview = preview_item();
    if (!preview)
        return;
    // A marking shows only its own marks: those of an earlier one, in another place, go.
    preview->hide_result_marks();
    // With neither ticks nor a score asked for, the call just clears the earlier marks.
    if (mode == ps_none && !show_ticks)
        return;
    const zv_string& data = m_working_data;
    const int not_selected = data_int(data, "mark_if_not_selected");
    // Doing nothing is a possible result too, so its mark opens the range. With 0 for not selected
    // and -50 for selected, the range becomes -50 to 0.
    s_object_marks marks{not_selected, not_selected, not_selected};
    const QString tick = QStringLiteral("tick");
    const QString cross = QStringLiteral("cross");
    switch (m_type) {
    case zvob_button:
    case zvob_hotspot: {
        const int selected = data_int(data, "mark_if_selected");
        // A tick needs a mark above zero; a selected object worth 0 gets a cross.
        if (show_ticks && answer == 1)
            preview->show_tick_cross(selected > 0 ? tick : cross);
        if (answer != 0 && answer != 1)
            return;
        marks.include(selected);
        marks.mark = answer == 1 ? selected : not_selected;
        break;
    }
    case zvob_true_false: {
        const int true_mark = data_int(data, "mark_if_true_selected");
        const int false_mark = data_int(data, "mark_if_false_selected");
        marks.include(true_mark);
        marks.include(false_mark);
        // 1 stands for true and 2 for false; other values keep the mark for no answer set above.
        if (answer == 1)
            marks.mark = true_mark;
        else if (answer == 2)
            marks.mark = false_mark;
        if (show_ticks && answer != 0)
            preview->show_tick_cross(marks.mark > 0 ? tick : cross);
        break;
    }
    case zvob_menu: {
        if (!preview->has_answer_control())
            return;
        const auto entries = zv_marks_array::read_entries(data.get_string(marks_key), true);
        for (int index = 0; index < entries.size(); ++index) {
            marks.include(entries.at(index).mark);
            // An answer of -1 equals no index, so the mark for not selected stays.
            if (index == answer)
                marks.mark = entries.at(index).mark;
        }
        if (show_ticks && answer >= 0)
            preview->show_tick_cross(marks.mark > 0 ? tick : cross);
        break;
    }
    case zvob_drag: {
        // Unticked targets cannot take the drop, so their marks are no part of the range.
        for (const zv_marks_array::s_drag_record& record :
             zv_marks_array::read_drag_records(data.get_string(marks_key))) {
            if (record.tg == Qt::Checked)
                marks.include(record.mk);
        }
        // The mark was fixed when the drop was made, or by reset(), and is not looked up in the
        // records again.
        marks.mark = drop_mark;
        if (show_ticks && !answer_text.isEmpty())
            preview->show_tick_cross(drop_mark > 0 ? tick : cross);
        break;
    }
    case zvob_field: {
        if (!preview->has_answer_control())
            return;
        const int unmatched = data_int(data, "mark_if_unmatched");
        marks.include(unmatched);
        // -2 is typed text without a match; -1, an empty field, keeps the mark for not selected.
        if (answer == -2)
            marks.mark = unmatched;
        const auto entries = zv_marks_array::read_entries(data.get_string(marks_key), false);
        for (int index = 0; index < entries.size(); ++index) {
            marks.include(entries.at(index).mark);
            if (index == answer)
                marks.mark = entries.at(index).mark;
        }
        // The test is on the text, not the index, so unmatched text gets its tick or cross too.
        if (show_ticks && !answer_text.isEmpty())
            preview->show_tick_cross(marks.mark > 0 ? tick : cross);
        break;
    }
    default:
        return;
    }
    if (mode <= ps_none)
        return;
    // In hundredths of a percent, which is why the decimal point is put in before the percent
    // sign.
    const long long percent = zv_numbers::percent_hundredths(marks.mark, marks.minimum, marks.maximum);
    if (mode == ps_percent) {
        preview->display_percentage(zv_string().insert_decimal_place(percent) + QLatin1Char('%'));
        return;
    }
    preview->display_score(zv_numbers::clamp_to_int(marks.maximum), zv_numbers::clamp_to_int(marks.minimum),
                           zv_numbers::clamp_to_int(marks.mark), zv_numbers::clamp_to_int(percent), mode);
}
