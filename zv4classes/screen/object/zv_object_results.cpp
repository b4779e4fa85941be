// The object's place in the screen's results-text order: the menu among its edit controls.
#include "zv_item.h"
#include "zv_object.h"

#include <QComboBox>

void zv_object::link_up_results_text_menu(const QComboBox* menu)
{
    if (menu)
        connect(menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_object::results_text_change);
}

void zv_object::results_text_change(int index)
{
    if (m_blocked)
        return;
    // Entry 0 of the menu stands for not included, so it is sent as -1, and the positions are sent
    // as places from 0: choosing entry 3 emits 2.
    emit results_text_order_change(m_id, index - 1);
}

void zv_object::fill_results_text_menu(QComboBox* menu)
{
    if (!menu)
        return;
    // The menu's own signals while it is refilled are no choice of the author's.
    const bool was_blocked = m_blocked;
    m_blocked = true;
    menu->clear();
    menu->addItem(m_settings.get_string(QStringLiteral("ob_results_text.not_included")));
    const QString place = m_settings.get_string(QStringLiteral("ob_results_text.r_position"));
    for (int k = 1; k <= m_results_text_list.size(); ++k)
        menu->addItem(place + QString::number(k));
    menu->addItem(m_settings.get_string(QStringLiteral("ob_results_text.at_end")));
    // indexOf gives -1 for an object that is not in the list, which selects entry 0; an object at
    // list index 2 selects entry 3.
    menu->setCurrentIndex(m_results_text_list.indexOf(m_id) + 1);
    m_blocked = was_blocked;
}

void zv_object::update_results_text_setting(QStringList results_text_list)
{
    m_results_text_list = results_text_list;
    zv_item* edit = edit_item();
    if (!edit)
        return;
    // The refill puts the flag back to the value it found, so it stays raised through
    // refresh_link_handle as well and drops only at the end.
    const bool was_blocked = m_blocked;
    m_blocked = true;
    fill_results_text_menu(edit->results_text_menu());
    edit->refresh_link_handle();
    m_blocked = was_blocked;
}
