// The plain-text box of the editor's left panel whose text is pasted into the objects of the shown
// screen, through its context menu. Owned by its editor.
#pragma once

#include <QPointer>
#include <QString>
#include <QTextEdit>

class zv_edit;

class zv_paste_box : public QTextEdit
{
    Q_OBJECT

public:
    zv_paste_box(zv_edit* editor, QString text);
    ~zv_paste_box() override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<zv_edit> m_editor;
};
