// A line edit that knows its row: one answer text of a marks area, or a shape's name box. Reports the
// user's edits (not the program's) with its row index.
#ifndef ZV_LINE_EDIT_H
#define ZV_LINE_EDIT_H

#include <QLineEdit>

class zv_line_edit : public QLineEdit
{
    Q_OBJECT

public:
    zv_line_edit(QWidget* parent, int index, int unused, QString text);

    int index() const { return m_index; }

    // The program's text, shown whole: typing stops at the box's limit, but a longer stored text (a
    // pasted one) widens the limit to its own length, so that an edit of it cuts nothing.
    void show_text(const QString& text);

signals:
    void text_edited(int index, QString text);

public slots:
    void text_changed(QString text);

private:
    int m_index;
};

#endif // ZV_LINE_EDIT_H
