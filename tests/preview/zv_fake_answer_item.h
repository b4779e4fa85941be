// A stand-in view for the answer types in preview tests: it records every call of the preview
// interface, and its answer controls (a drop-down and an entry box, unparented) are wired to the
// owner as a real menu or field preview is. Registered for types 4 to 13 by register_fake_kinds.
#pragma once

#include "zv_item_base.h"
#include "zv_item_kinds.h"
#include "zv_numbers.h"
#include "zv_object.h"

#include <QComboBox>
#include <QGraphicsRectItem>
#include <QLineEdit>
#include <QObject>
#include <QStringList>

#include <memory>

// QObject stands first among the bases because moc requires it. It gives the item its property,
// while the graphics rectangle puts it into a scene like a real view.
class zv_fake_answer_item : public QObject, public QGraphicsRectItem, public zv_item_base
{
    Q_OBJECT
    Q_PROPERTY(QPointF pos READ pos WRITE set_position)

public:
    // One entry for each recorded call, in the order made: the name, then its arguments separated
    // by spaces. A bool is written as 1 or 0, so switching the light on with type 1 gives
    // "illuminate 1 1".
    QStringList calls;
    // Made only for the preview of a menu, as the entry box is only for that of a field. Both stay
    // null otherwise, edit items included, so check the type before using them.
    std::unique_ptr<QComboBox> drop_down;
    std::unique_ptr<QLineEdit> entry_box;
    // The answer that has_answer_control gives; a test can set it to false to act as an item
    // without a control.
    bool control = true;

    zv_fake_answer_item(zv_object* owner, bool edit)
        : QObject(nullptr), zv_item_base(this, owner, 0, edit, false)
    {
        const zv_string& data = owner->m_working_data;
        setRect(0, 0, 80, 20);
        // The stored position is clamped to the int range before it becomes a coordinate.
        set_position(QPointF(zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.left"))),
                             zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.top")))));
        if (edit)
            return;
        if (owner->m_type == zvob_menu) {
            drop_down = std::make_unique<QComboBox>();
            drop_down->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
            // Filling an empty combo box selects its first entry. The choice is cleared before the
            // box is linked to the owner, or that change would arrive there as an answer.
            drop_down->setCurrentIndex(-1);
            owner->link_up_answer_change(drop_down.get());
        } else if (owner->m_type == zvob_field) {
            entry_box = std::make_unique<QLineEdit>();
            owner->link_up_answer_change(entry_box.get());
        }
    }

    QGraphicsItem* graphics_item() override { return this; }
    void set_selected(bool, bool) override {}
    void show_controls(bool, bool) override {}
    void hide_controls(bool) override {}
    void position_edit_controls() override {}
    void illuminate(bool on, e_highlight_type type) override
    {
        calls.append(QStringLiteral("illuminate %1 %2").arg(on).arg(type));
    }
    void set_show_advanced(int) override {}
    int measured_width() const override { return 80; }
    int measured_height() const override { return 20; }
    QRect get_rect() const override { return QRect(m_left, m_top, 80, 20); }
    void set_common_value(e_common_type, int, bool) override {}
    void set_layer(int) override {}
    void set_locked(int) override {}
    void update_style(const s_style&) override {}

    bool has_answer_control() const override { return control; }
    void show_tick_cross(QString name) override { calls.append(QStringLiteral("tick_cross ") + name); }
    void display_percentage(QString text) override { calls.append(QStringLiteral("percentage ") + text); }
    void display_score(int maximum, int minimum, int mark, int percent, e_show_ps mode) override
    {
        calls.append(QStringLiteral("score %1 %2 %3 %4 %5")
                         .arg(maximum)
                         .arg(minimum)
                         .arg(mark)
                         .arg(percent)
                         .arg(mode));
    }
    void hide_result_marks() override { calls.append(QStringLiteral("hide_marks")); }
    void hide_tick_cross() override { calls.append(QStringLiteral("hide_tick_cross")); }
    // Clears the controls as well as logging the call, so that no choice or typed text from an
    // earlier step remains. The log itself is kept; only take() empties it.
    void reset() override
    {
        calls.append(QStringLiteral("reset"));
        if (drop_down)
            drop_down->setCurrentIndex(-1);
        if (entry_box)
            entry_box->clear();
    }
    // Only logged: the item has no button state of its own, so the owner's answer is unaffected by
    // what is shown.
    void show_selected_answer(bool selected) override
    {
        calls.append(QStringLiteral("selected %1").arg(selected));
    }
    // Puts the shown answer into whichever control exists. Index 2 selects the third entry of a
    // drop-down or writes "answer 2" into an entry box; -1 clears either.
    void show_answer_index(int index) override
    {
        calls.append(QStringLiteral("index %1").arg(index));
        if (drop_down)
            drop_down->setCurrentIndex(index);
        if (entry_box)
            entry_box->setText(index >= 0 ? QStringLiteral("answer %1").arg(index) : QString());
    }
    // A drop-down is left as it is, since a text does not tell which entry to select.
    void show_answer_text(QString text) override
    {
        calls.append(QStringLiteral("text ") + text);
        if (entry_box)
            entry_box->setText(text);
    }
    void show_best_answer(int ns, int ts, int fs) override
    {
        calls.append(QStringLiteral("best %1 %2 %3").arg(ns).arg(ts).arg(fs));
    }
    void play() override { calls.append(QStringLiteral("play")); }
    void pause_or_play() override { calls.append(QStringLiteral("pause_or_play")); }
    void stop() override { calls.append(QStringLiteral("stop")); }

    // The calls since the last take, and a fresh log.
    QStringList take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }
};

inline void register_fake_kinds()
{
    // Runs through both ends of the range, button and audio. The registry is shared, so the
    // registration replaces nothing per screen and has to be done before items are made.
    for (int type = zvob_button; type <= zvob_audio; ++type) {
        s_item_kind kind;
        kind.make = [](zv_object* owner, bool edit) -> QObject* {
            return new zv_fake_answer_item(owner, edit);
        };
        // Feedback is registered as having no preview, unlike the other types in the range, so do
        // not count on a recording item for it.
        kind.preview = type == zvob_feedback ? preview_never : preview_always;
        zv_item_kinds::register_kind(type, kind);
    }
}

// Gives null for a null object and for a preview item that is missing or of another class. Callers
// that use the result directly therefore have to pass an object whose type has a recording
// preview.
inline zv_fake_answer_item* fake_preview(zv_object* ob)
{
    return ob ? dynamic_cast<zv_fake_answer_item*>(ob->preview_item()) : nullptr;
}
