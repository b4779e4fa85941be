// The preview as a whole: the selection limit while answers are given, show-answers under the
// protective cover, the preview reset; and the object context menu of the editing scene, built apart
// from its running so that the entries and their effects can be reached without a modal loop.
#include "zv_background.h"
#include "zv_numbers.h"
#include "zv_screen.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Bounds both the building of the style entries and the handling of a choice, so that the names
// run from "ps0" to "ps49" in both places.
constexpr int paragraph_styles = 50;
// In milliseconds, as the single-shot timer takes it.
constexpr int highlight_time = 2000;
const QString marks_key = QStringLiteral("marks_array");

// Zero or less stands for no limit, both in keep_limit and in the choice of answers to show.
int max_selections(const zv_string& data)
{
    return zv_numbers::clamp_to_int(data.get_int(QStringLiteral("max_selections")));
}

// Keeps one answer order under the screen's limit: the object moves to the newest place when flag is
// set, and the oldest entries beyond the limit are taken back.
void keep_limit(QList<QPointer<zv_object>>& order, zv_object* ob, bool flag, int limit)
{
    // Runs backwards so that a removal does not shift the entries still to be looked at. Removing
    // the object even when flag is set keeps it from standing in the order twice.
    for (int k = order.size() - 1; k >= 0; --k) {
        if (order.at(k) == ob)
            order.removeAt(k);
    }
    if (flag)
        order.append(ob);
    // Without a limit the order is still kept up to date; only the taking back is left out.
    if (limit <= 0)
        return;
    // With a limit of 2 and the order A, B, adding C gives A, B, C; A is taken off and reset, and
    // B, C remain. The entry leaves the list before its object is looked at, so the loop gets
    // shorter even when that object has been deleted.
    while (order.size() > limit) {
        const QPointer<zv_object> oldest = order.takeFirst();
        if (oldest)
            oldest->reset(tab_settings);
    }
}

// The label is the third piece between "<zvs>" marks: "a<zvs>b<zvs>Paris" gives "Paris". Text with
// fewer than two marks gives an empty label.
QString drag_label(const QString& zvml)
{
    const QStringList parts = zvml.split(QStringLiteral("<zvs>"));
    if (parts.size() < 3)
        return QString();
    QString label = parts.at(2);
    label.remove(QStringLiteral("<zvf>"));
    label.remove(QStringLiteral("<zvb>"));
    label = zv_string::typed_text(label);
    // A label of 30 characters stays whole, while one of 31 becomes 27 and three dots, again 30.
    // The cut comes before "&" is doubled, so it cannot split a doubled pair.
    if (label.size() >= 31)
        label = label.left(27) + QStringLiteral("...");
    // A menu entry reads "&" as the mark of its shortcut letter.
    return label.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Gives the first part of the text keys used in the object menu. Its caller asks only for menus,
// fields and drags, so the default stands for a drag.
QString family_of(int type)
{
    switch (type) {
    case zvob_menu:
        return QStringLiteral("ob_graphic_menu");
    case zvob_field:
        return QStringLiteral("ob_graphic_field");
    default:
        return QStringLiteral("ob_graphic_drag");
    }
}

} // namespace

// The selection limit.

void zv_screen::select_button_play_toggled(zv_object* button, bool selected)
{
    // Selections and placed drags are kept in separate orders, so each kind has the screen's full
    // limit to itself.
    keep_limit(m_selection_order, button, selected, max_selections(m_working_data));
}

void zv_screen::drag_moved(zv_object* drag, bool on_target)
{
    // The limit comes first, because it may reset an older drag; the answer texts are gathered
    // only after that.
    keep_limit(m_placed_drags_order, drag, on_target, max_selections(m_working_data));
    QString taken;
    for (const QPointer<zv_object>& ob : objects()) {
        if (ob && ob->m_type == zvob_drag && !ob->answer_text.isEmpty())
            taken += ob->answer_text + QLatin1Char(' ');
    }
    // A second pass is needed because the list is complete only after the first. Each drag gets
    // the same text, its own answer included: answers "A" and "C" give "A C ", with the closing
    // space.
    for (const QPointer<zv_object>& ob : objects()) {
        if (ob && ob->m_type == zvob_drag)
            ob->occupied_targets = taken;
    }
}

// Show answers and reset.

void zv_screen::cheat_call(int state)
{
    // Any state but Qt::Checked counts as switching the answers off.
    const bool correct = state == Qt::Checked;
    for (const QPointer<zv_object>& ob : objects()) {
        if (!ob)
            continue;
        // These three kinds are left out when answers are shown, because which of them to show
        // depends on the whole screen and its limit and is settled further down. When answers are
        // switched off they are told like the rest.
        if (correct && (ob->m_type == zvob_button || ob->m_type == zvob_hotspot || ob->m_type == zvob_drag))
            continue;
        ob->show_answer(state);
    }
    if (!correct) {
        drop_cover();
        return;
    }
    QList<s_ob_mark> records;
    for (const QPointer<zv_object>& ob : objects()) {
        if (!ob || (ob->m_type != zvob_button && ob->m_type != zvob_hotspot))
            continue;
        s_ob_mark record;
        record.object = ob;
        record.mark_not_selected =
            zv_numbers::clamp_to_int(ob->m_working_data.get_int(QStringLiteral("mark_if_not_selected")));
        record.mark_selected =
            zv_numbers::clamp_to_int(ob->m_working_data.get_int(QStringLiteral("mark_if_selected")));
        // What selecting is worth against leaving the object alone: 2 marks if selected and -1 if
        // not make a gain of 3.
        record.gain = record.mark_selected - record.mark_not_selected;
        records.append(record);
    }
    const int limit = max_selections(m_working_data);
    // The place in this order decides who falls within the limit, so the sorting must come before
    // the choosing.
    records = zv_drag_pattern::by_gain(records);
    // For gains of 5, 2 and 0 in that order, a limit of 1 chooses the first and no limit chooses
    // the first two. A gain of zero or less is never chosen, even with room left under the limit.
    for (int k = 0; k < records.size(); ++k)
        records[k].chosen = records.at(k).gain > 0 && (limit <= 0 || k < limit);
    for (const s_ob_mark& record : qAsConst(records)) {
        if (record.object)
            record.object->show_select_answer(record.chosen);
    }
    int highest = zv_drag_pattern::no_candidate;
    int lowest = -zv_drag_pattern::no_candidate;
    for (const s_ob_mark& record : find_optimal_drag_pattern(highest, lowest, limit)) {
        if (record.object)
            record.object->show_drag_answer(record.pass_target);
    }
    // An earlier cover goes first, so that showing the answers twice does not stack two of them.
    drop_cover();
    if (m_preview_scene) {
        // The cover takes the mouse presses over the preview, so the shown answers are not altered
        // by clicking while it is there.
        m_cover =
            new zv_held_item<zv_protective_screen>(this, m_preview_scene->sceneRect(), m_settings.m_text);
        m_preview_scene->addItem(m_cover);
    }
}

void zv_screen::reset_call(e_screen_tab_type tab)
{
    // Emptied before anything else, and also on the early return below, so that selections from
    // before the reset do not count against the limit afterwards.
    m_selection_order.clear();
    m_placed_drags_order.clear();
    // Objects built from a record without menus, fields and drags start as a reset leaves them: none is
    // built for it.
    if (!m_built) {
        const QList<std::pair<QString, int>> types = record_types();
        if (std::none_of(types.cbegin(), types.cend(), [](const std::pair<QString, int>& ob) {
                return ob.second == zvob_menu || ob.second == zvob_field || ob.second == zvob_drag;
            })) {
            // The cover does not depend on the objects being built, so it has to go on this path
            // too.
            drop_cover();
            return;
        }
    }
    hide_all_feedback_areas();
    // Two passes are needed: an audio object may stand in the list before the feedback object that
    // links to it, so all links are gathered before the first reset. Links are read on the preview
    // tab alone; on other tabs the list stays empty and audio is reset as well.
    QStringList kept;
    for (const QPointer<zv_object>& ob : objects()) {
        if (!ob)
            continue;
        ob->current_tab = tab;
        if (tab != tab_preview || ob->m_type != zvob_feedback)
            continue;
        for (int n = 0; n < 5; ++n) {
            const QString id = ob->m_working_data.get_string(QStringLiteral("display_link_%1").arg(n));
            if (!id.isEmpty())
                kept.append(id);
        }
    }
    for (const QPointer<zv_object>& ob : objects()) {
        // An audio object named by a feedback link is passed over, but it has already been given
        // its new tab above.
        if (!ob || (ob->m_type == zvob_audio && kept.contains(ob->m_id)))
            continue;
        ob->reset(tab);
    }
    drop_cover();
}

// The object context menu.

QMenu* zv_screen::build_object_menu(zv_object* ob, e_zvob type)
{
    // The menu has no parent and belongs to the caller, who must delete it. Without an object it
    // comes back empty rather than null.
    auto* menu = new QMenu;
    if (!ob)
        return menu;
    auto text = [this](const QString& key) { return m_settings.get_string(key); };
    // Entries made here carry data and act through object_menu_choice.
    auto add = [menu, &text](const QString& key, const QString& data) {
        QAction* action = menu->addAction(text(key));
        action->setData(data);
        return action;
    };
    // Entries made here call the object directly and carry no data, so context_menu_slot does
    // nothing more for them. The slot is looked up by name at run time: a renamed slot still
    // compiles, but the entry then has no effect.
    auto add_slot = [menu, ob, &text](const QString& key, const char* slot) {
        QAction* action = menu->addAction(text(key));
        connect(action, SIGNAL(triggered()), ob, slot);
    };
    if (type == zvob_button || type == zvob_hotspot) {
        add_slot(QStringLiteral("ob_graphic_button.set_to_correct"), SLOT(set_to_correct_call()));
        add_slot(QStringLiteral("ob_graphic_button.set_to_incorrect"), SLOT(set_to_incorrect_call()));
    } else if (type == zvob_true_false) {
        add_slot(QStringLiteral("ob_graphic_true_false.set_true_to_correct"), SLOT(set_to_correct_call()));
        add_slot(QStringLiteral("ob_graphic_true_false.set_false_to_correct"),
                 SLOT(set_false_to_correct_call()));
        // Neither answer being correct goes through the same slot that sets a button to incorrect.
        add_slot(QStringLiteral("ob_graphic_true_false.set_neither_to_correct"),
                 SLOT(set_to_incorrect_call()));
    }
    if (type == zvob_menu || type == zvob_field || type == zvob_drag) {
        const QString family = family_of(type);
        int targets = 0;
        for (int position = 0; position < objects().size(); ++position) {
            zv_object* target = objects().at(position);
            if (!target || target == ob || target->m_type != type)
                continue;
            const QString label = type == zvob_drag
                                      ? drag_label(target->m_working_data.get_string(QStringLiteral("zvml")))
                                      : QString::number(target->m_object_number);
            // Drags are addressed by their position in objects(), menus and fields by their object
            // number. The handler must use the same rule, and a position holds only while the list
            // keeps its order.
            const QString key =
                type == zvob_drag ? QString::number(position) : QString::number(target->m_object_number);
            QAction* action =
                menu->addAction(text(family + QStringLiteral(".copy_answers_to")) + QLatin1Char(' ') +
                                text(family + QStringLiteral(".name")) + QLatin1Char(' ') + label);
            action->setData(QStringLiteral("copy_to ") + key);
            ++targets;
        }
        // Copying to all is offered only when at least one other object of the type was found.
        if (targets > 0)
            add(family + QStringLiteral(".copy_answers_to_all"), QStringLiteral("copy_all"));
        if (type != zvob_drag)
            add(family + QStringLiteral(".sort_answers"), QStringLiteral("sort_answers"));
        menu->addSeparator();
    }
    if (type == zvob_text || type == zvob_drag) {
        const zv_string styles(m_style_settings);
        for (int n = 0; n < paragraph_styles; ++n) {
            const QString element = styles.get_string(QStringLiteral("ps%1").arg(n));
            // The list ends at the first missing style: with ps0, ps1 and ps3 defined, ps3 is not
            // offered.
            if (element.isEmpty())
                break;
            menu->addAction(zv_string(element).get_string(QStringLiteral("name")))
                ->setData(QStringLiteral("ps%1").arg(n));
        }
        menu->addSeparator();
    }
    if (type == zvob_text || type == zvob_shape) {
        QAction* hide = add(QStringLiteral("ob_graphic_text.hide"), QStringLiteral("hide"));
        hide->setCheckable(true);
        hide->setChecked(ob->m_working_data.get_int(QStringLiteral("hidden")) == Qt::Checked);
    }
    // This range test and the next rely on the order of the values in e_zvob; moving or inserting
    // a type there changes who gets these entries.
    if (type >= zvob_text && type <= zvob_drag) {
        QAction* lock = add(QStringLiteral("ob_graphic_text.lock"), QStringLiteral("lock"));
        lock->setCheckable(true);
        lock->setChecked(ob->m_working_data.get_int(QStringLiteral("locked")) == Qt::Checked);
    }
    if (type >= zvob_button && type <= zvob_drag) {
        menu->addSeparator();
        add(QStringLiteral("ob_graphic_button.add_all_missing_to_results_text"),
            QStringLiteral("add_to_results_text"));
    }
    return menu;
}

void zv_screen::context_menu_slot(zv_object* ob, e_zvob type, QPoint point)
{
    // The menu runs its own event loop: the object, or the screen itself, may be gone when it closes.
    const QPointer<zv_screen> self(this);
    const QPointer<zv_object> guarded(ob);
    // The menu must outlive the reading of the chosen action's data, since it owns that action; it
    // is then deleted on every way out.
    std::unique_ptr<QMenu> menu(build_object_menu(ob, type));
    // Gives null when the menu is closed without a choice.
    QAction* chosen = menu->exec(point);
    if (!self || !guarded || !chosen)
        return;
    const QString data = chosen->data().toString();
    if (!data.isEmpty())
        object_menu_choice(guarded, type, data);
}

void zv_screen::object_menu_choice(zv_object* ob, e_zvob type, const QString& data)
{
    if (!ob || data.isEmpty())
        return;
    // Lists the other objects of the type with their positions in objects(), counted as
    // build_object_menu counts them.
    auto copy_targets = [&]() {
        QList<QPair<int, zv_object*>> targets;
        for (int position = 0; position < objects().size(); ++position) {
            zv_object* target = objects().at(position);
            if (target && target != ob && target->m_type == type)
                targets.append({position, target});
        }
        return targets;
    };
    // The call goes by name through the meta-object, so the receiving class must keep that method
    // invokable with a single QString. The red highlight lasts until the timer at the end clears
    // it.
    auto copy_to = [&](zv_object* target) {
        QMetaObject::invokeMethod(target, "insert_answer_list",
                                  Q_ARG(QString, ob->m_working_data.get_string(marks_key)));
        target->highlight_object(true, highlight_red);
    };
    if (data == QLatin1String("sort_answers")) {
        QMetaObject::invokeMethod(ob, "sort_object_answers");
    } else if (data == QLatin1String("copy_all")) {
        for (const auto& target : copy_targets())
            copy_to(target.second);
    } else if (data.startsWith(QLatin1String("copy_to"))) {
        bool ok = false;
        // "copy_to 12" gives 12. With no number, or one that does not parse, ok stays false and
        // nothing is copied.
        const int key = data.split(QLatin1Char(' ')).value(1).toInt(&ok, 10);
        for (const auto& target : copy_targets()) {
            if (ok && (type == zvob_drag ? target.first : target.second->m_object_number) == key) {
                copy_to(target.second);
                break;
            }
        }
    } else if (data == QLatin1String("hide") || data == QLatin1String("lock")) {
        const bool hide = data == QLatin1String("hide");
        const QString key = hide ? QStringLiteral("hidden") : QStringLiteral("locked");
        // The new state is worked out from the object's record, not from the tick in the menu, so
        // the result is the same when no menu was shown.
        const int state = ob->m_working_data.get_int(key) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        if (hide)
            ob->hide_changed(state);
        else
            ob->lock_changed(state);
        ob->update_data(key, QString::number(state), false);
    } else if (data == QLatin1String("add_to_results_text")) {
        for (const QPointer<zv_object>& each : objects()) {
            // Only ids not yet listed are added, at the end: the existing order is kept, and
            // choosing the entry twice adds nothing new.
            if (each && each->m_type >= zvob_button && each->m_type <= zvob_drag &&
                !m_results_text_order.contains(each->m_id))
                m_results_text_order.append(each->m_id);
        }
        commit_results_text();
    } else if (data.startsWith(QLatin1String("ps"))) {
        const zv_string styles(m_style_settings);
        for (int n = 0; n < paragraph_styles; ++n) {
            // The whole name must match, so "ps50" or "ps7x" changes nothing.
            if (data != QStringLiteral("ps%1").arg(n))
                continue;
            if (styles.get_string(data).isEmpty())
                break;
            for (const QPointer<zv_object>& each : objects()) {
                // The selection decides who is restyled: ob itself changes only if it is selected
                // too.
                if (each && each->m_selected && (each->m_type == zvob_text || each->m_type == zvob_drag))
                    each->change_paragraph_style(QString::number(n));
            }
            break;
        }
    }
    // Started after any choice that gets this far, copied answers or not. With the screen as
    // context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(highlight_time, this, &zv_screen::remove_all_highlights);
}
