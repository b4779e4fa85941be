// Opening and closing result panels and their sub-panels by animation, and the glow that runs over the
// results area's links after a rebuild and whenever a panel opens.
#include "zv_page_users.h"
#include "zv_page_users_panel_rows.h"

#include <QPalette>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

constexpr int detail_open_height = 30;
constexpr int sub_panel_open_width = 900;
constexpr int category_bar_height = 17;

const char* const glow_colours[] = {"000000", "200000", "400000", "600000", "800000", "a00000", "c00000",
                                    "e00000", "e00000", "e00000", "e00000", "e00000", "e00000", "c00000",
                                    "a00000", "800000", "600000", "400000", "200000"};
constexpr int glow_steps = int(sizeof(glow_colours) / sizeof(glow_colours[0]));

} // namespace

const s_result_display* zv_page_users::resolve_display(const QString& link) const
{
    if (m_filling)
        return nullptr;
    bool ok = false;
    const int index = link.toInt(&ok, 10);
    return ok && index >= 0 && index < m_result_displays.size() ? &m_result_displays.at(index) : nullptr;
}

s_result_details* zv_page_users::result_by_ruid(const QString& ruid)
{
    for (s_result_details& result : m_results) {
        if (result.ruid == ruid)
            return &result;
    }
    return nullptr;
}

s_result_details* zv_page_users::accepted_result(const zv_string& reply, const QString& fail_key)
{
    if (reply.get_int(QStringLiteral("success"), 0) != 1) {
        emit msg_display(m_spec.get_string(fail_key));
        return nullptr;
    }
    return result_by_ruid(reply.get_string(QStringLiteral("ruid")));
}

QList<int> zv_page_users::displays_of(const QString& ruid) const
{
    QList<int> lines;
    for (int i = 0; i < m_result_displays.size(); ++i) {
        if (m_result_displays.at(i).ruid == ruid)
            lines << i;
    }
    return lines;
}

void zv_page_users::restart_group()
{
    m_animation_group->stop();
    m_animation_group->clear();
    m_hide_after_animation.clear();
}

void zv_page_users::start_glow()
{
    m_glow_step = 0;
    m_glow_timer->start();
}

void zv_page_users::animate_change(QWidget* widget, int collapsed_size, int expanded_size,
                                   e_animation_type type, bool expand)
{
    if (!widget)
        return;
    auto* animation = new QPropertyAnimation(widget, type == anim_width ? QByteArrayLiteral("maximumWidth")
                                                                        : QByteArrayLiteral("maximumHeight"));
    if (type == anim_width) {
        animation->setDuration(2000);
        if (widget->sizeHint().width() >= 10)
            expanded_size = widget->sizeHint().width();
    } else {
        animation->setDuration(600);
    }
    if (expand) {
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(collapsed_size);
        animation->setEndValue(expanded_size);
    } else {
        animation->setEasingCurve(QEasingCurve::InCubic);
        animation->setStartValue(expanded_size);
        animation->setEndValue(collapsed_size);
        m_hide_after_animation << widget;
    }
    m_animation_group->addAnimation(animation);
}

void zv_page_users::animation_finished()
{
    const bool closed_some = !m_hide_after_animation.isEmpty();
    for (const QPointer<QWidget>& widget : qAsConst(m_hide_after_animation)) {
        if (widget)
            widget->hide();
    }
    if (closed_some) {
        m_hide_after_animation.clear();
        return;
    }
    // An opening takes every detail row to 30 pixels; the category bars go back to their own height.
    for (const s_result_display& display : qAsConst(m_result_displays)) {
        for (const s_category_display& category : display.categories) {
            if (panel_shows(category.progress_bar))
                category.progress_bar->setMaximumHeight(category_bar_height);
        }
    }
}

void zv_page_users::individual_result_expand(QString link)
{
    if (resolve_display(link))
        build_result_details(link.toInt());
    const s_result_display* found = resolve_display(link);
    if (!found || !found->marks_title)
        return;
    const s_result_display& display = *found;
    restart_group();
    const bool opening = !panel_shows(display.marks_title);
    if (opening) {
        for (const QPointer<QWidget>& widget : display.detail_widgets) {
            if (widget)
                widget->show();
        }
    } else {
        for (const QList<QPointer<QWidget>>* list :
             {&display.cancel_widgets, &display.resurrect_widgets, &display.amend_widgets}) {
            for (const QPointer<QWidget>& widget : *list) {
                if (widget)
                    widget->hide();
            }
        }
    }
    for (const QPointer<QWidget>& widget : display.detail_widgets)
        animate_change(widget, 1, detail_open_height, anim_height, opening);
    if (opening)
        start_glow();
    m_animation_group->start(QAbstractAnimation::KeepWhenStopped);
}

void zv_page_users::toggle_sub_panel(const QString& link, QList<QPointer<QWidget>> s_result_display::*list)
{
    const s_result_display* display = resolve_display(link);
    if (!display)
        return;
    const QList<QPointer<QWidget>>& widgets = display->*list;
    if (widgets.isEmpty() || !widgets.first())
        return;
    restart_group();
    const bool opening = widgets.first()->isHidden();
    if (opening) {
        for (const QPointer<QWidget>& widget : widgets) {
            if (widget)
                widget->show();
        }
    }
    for (const QPointer<QWidget>& widget : widgets)
        animate_change(widget, 1, sub_panel_open_width, anim_width, opening);
    if (opening)
        start_glow();
    m_animation_group->start(QAbstractAnimation::KeepWhenStopped);
}

void zv_page_users::link_glow_slot()
{
    QString colour = QStringLiteral("000000");
    if (m_glow_step >= 0 && m_glow_step < glow_steps) {
        colour = QString::fromLatin1(glow_colours[m_glow_step]);
    } else {
        m_glow_step = -1;
        m_glow_timer->stop();
    }
    // The text colour goes in the palette: a style sheet set at every step would polish each link again.
    const QColor text(QLatin1Char('#') + colour);
    const auto glow = [&text](QWidget* widget) {
        // The role a label draws its text in follows the background it stands on.
        if (!widget || widget->palette().color(widget->foregroundRole()) == text)
            return;
        QPalette palette = widget->palette();
        palette.setColor(widget->foregroundRole(), text);
        widget->setPalette(palette);
    };
    glow(m_results_heading);
    for (const s_result_display& display : qAsConst(m_result_displays)) {
        for (zv_label* link :
             {display.name_link.data(), display.cancel_expand_link.data(), display.cancel_link.data(),
              display.resurrect_expand_link.data(), display.resurrect_link.data(),
              display.amend_expand_link.data(), display.amend_link.data()}) {
            if (link && link->m_is_link)
                glow(link);
            // The start title glows too, though it is no link; it follows the name.
            if (link == display.name_link.data() && display.started_title)
                glow(display.started_title);
        }
    }
    for (zv_label* link : {m_live_result.finish_link.data(), m_live_result.pause_link.data()})
        glow(link);
    ++m_glow_step;
}

void zv_page_users::individual_result_view_button_slot(QString link)
{
    if (resolve_display(link))
        emit msg_display(QStringLiteral("view button incomplete"));
}

void zv_page_users::individual_result_pdf_button_slot(QString link)
{
    if (resolve_display(link))
        emit msg_display(QStringLiteral("pdf button incomplete"));
}
