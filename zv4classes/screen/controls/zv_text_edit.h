// The editor that a text item places over itself while its text is edited in place; Tab moves on to the
// next object instead of typing a tab.
#ifndef ZV_TEXT_EDIT_H
#define ZV_TEXT_EDIT_H

#include <QTextEdit>

class zv_text_edit : public QTextEdit
{
    Q_OBJECT

public:
    zv_text_edit();

signals:
    void tab_pressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

#endif // ZV_TEXT_EDIT_H
