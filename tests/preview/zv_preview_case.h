// What the preview case tests share: the options of a marking and the answer script of a case folder,
// given to a shown screen as its preview items would give the answers.
#pragma once

#include "zv_fake_answer_item.h"
#include "zv_marks_array.h"
#include "zv_screen.h"

#include <QtTest>

// The values a marking uses as long as the script has no options line; such a line replaces all
// four together.
struct s_options
{
    bool show_ticks = true;
    e_show_ps mode = ps_score_right;
    bool overall = true;
    bool feedback_rules = true;
};

// Gives the answers of the script, as the preview items would.
inline void answer(zv_screen& screen, const QString& script, s_options& options)
{
    // Steps run in the order written, blank lines are skipped and words are split at single
    // spaces. A failed check returns from this function, so the remaining steps are not carried
    // out.
    for (const QString& line : script.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.split(QLatin1Char(' '));
        const QString verb = words.value(0);
        if (verb == QLatin1String("options")) {
            // A word left out reads as 0: "options 1 2" turns the ticks on, sets mode 2 and
            // switches the other two off.
            options.show_ticks = words.value(1).toInt() != 0;
            options.mode = e_show_ps(words.value(2).toInt());
            options.overall = words.value(3).toInt() != 0;
            options.feedback_rules = words.value(4).toInt() != 0;
            continue;
        }
        if (verb == QLatin1String("reset")) {
            screen.reset_call(e_screen_tab_type(words.value(1).toInt()));
            continue;
        }
        // Options and reset name no object and are done by now; from here on the second word has
        // to be an existing object id.
        zv_object* ob = screen.find_object(words.value(1));
        QVERIFY2(ob, qPrintable(line));
        if (verb == QLatin1String("select")) {
            ob->hide_tick_and_crosses();
            ob->select_button_pressed();
        } else if (verb == QLatin1String("true") || verb == QLatin1String("false")) {
            ob->answer = verb == QLatin1String("true") ? 1 : 2;
            ob->hide_tick_and_crosses();
        } else if (verb == QLatin1String("choose")) {
            fake_preview(ob)->drop_down->setCurrentIndex(words.value(2).toInt());
        } else if (verb == QLatin1String("type")) {
            // Joins the words again so that typed text may contain spaces: "type id two words"
            // enters "two words".
            fake_preview(ob)->entry_box->setText(words.mid(2).join(QLatin1Char(' ')));
        } else if (verb == QLatin1String("drop")) {
            const QString target = words.value(2);
            // The mark comes from the first record for this target. A target without a record is
            // still a valid drop and is worth 0.
            double mark = 0;
            for (const auto& record : zv_marks_array::read_drag_records(
                     ob->m_working_data.get_string(QStringLiteral("marks_array")))) {
                if (record.sid == target) {
                    mark = record.mk;
                    break;
                }
            }
            ob->answer_text.clear();
            ob->ask_for_drag_selected_update(target, mark);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step: ") + line));
        }
    }
}
