// A small number beside a selected item showing one of its geometry values; a click asks for a value
// that is then set on every selected object. A child item of the item that shows it.
#ifndef ZV_NUMBER_DISPLAY_H
#define ZV_NUMBER_DISPLAY_H

#include "zv_screen_types.h"

#include <QGraphicsSimpleTextItem>
#include <QPointer>

class zv_object;

class zv_number_display : public QGraphicsSimpleTextItem
{
public:
    zv_number_display(QGraphicsItem* parent, zv_object* owner, QString label, e_common_type type, int x,
                      int y, int value, QString settings, bool read_only);

    void set_value(int value);
    int value() const { return m_value; }
    e_common_type common_type() const { return m_type; }

    // While set, a click does nothing (a picture's size at its original size).
    bool m_fixed = false;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString m_label;
    int m_value = 0;
    e_common_type m_type;
    QPointer<zv_object> m_owner;
    zv_string m_settings;
    bool m_read_only;
};

#endif // ZV_NUMBER_DISPLAY_H
