// The plain-text box of the editor's left panel whose text is pasted into the objects of the shown
// screen, through its context menu. Owned by its editor.
#pragma once

#include <QPointer>
#include <QString>
#include <QTextEdit>

class QAction;
class QMenu;
class zv_edit;

class zv_paste_box : public QTextEdit
{
    Q_OBJECT

public:
    zv_paste_box(zv_edit* editor, QString text);
    ~zv_paste_box() override;

    // The text a paste takes: the selection, or all of it when nothing is selected.
    QString paste_text() const;
    // The standard menu with the shown screen's paste targets before its second entry; null when the
    // editor is gone or the standard menu is too short. The caller owns it.
    QMenu* build_menu();
    // Carries out a chosen entry: a target pastes into the editor's shown screen.
    void take_choice(QAction* chosen);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<zv_edit> m_editor;
};
