// The real main window for the tests that stand for a user: its menus hold Delete, Backspace, Select
// All, Copy and the rest window-wide and take them before any page or table sees them, as they do for
// a user. A page or view that the test made is held in a dock of the window. The window has an
// installation of its own (the build's Resources copied, ports of its own, no update check and no
// first-run question) and is its program folder while it lives. Link zv_shell and zv_shell_pages.
#pragma once

#include "zv4editor.h"
#include "zv_dock.h"
#include "zv_encrypt.h"
#include "zv_string.h"
#include "zv_test_port.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

class zv_test_main_window
{
public:
    // The window placed as on a screen of that size.
    explicit zv_test_main_window(const QRect& screen = QRect(0, 0, 1920, 1080))
        : m_folder_before(QDir::currentPath())
    {
        const QString root = m_root.path() + QStringLiteral("/");
        const QString source = QStringLiteral(ZV_BINARY_DIR "/Resources/");
        QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString target = root + QStringLiteral("Resources/") + path.mid(source.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(path, target);
        }
        QDir().mkpath(root + QStringLiteral("bin"));
        QDir::setCurrent(root + QStringLiteral("bin"));
        const auto [server_port, preview_port] = zv_test_free_port_pair();
        zv_string(QStringLiteral("<local_server_port>%1</local_server_port>"
                                 "<local_preview_port>%2</local_preview_port>")
                      .arg(server_port)
                      .arg(preview_port))
            .save_file(root + QStringLiteral("Resources/ports.txt"));
        // The window reads its configuration from the data folder of the test's home.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/Zovira/");
        QDir().mkpath(data);
        if (!QFile::exists(data + QStringLiteral("configuration.zvc"))) {
            zv_encrypt cipher;
            cipher.initialize();
            zv_string(cipher.encrypt_string(
                          QStringLiteral("<not_first_run>1</not_first_run>"
                                         "<do_not_check_for_updates>1</do_not_check_for_updates>")))
                .save_file(data + QStringLiteral("configuration.zvc"));
        }
        m_window =
            std::make_unique<zv4editor>(nullptr, Qt::Window, root + QStringLiteral("database/"), screen);
    }

    ~zv_test_main_window()
    {
        // What the test made stays the test's.
        if (m_held_view) {
            m_window->m_views.removeAll(m_held_view.data());
            m_window->removeDockWidget(m_held_view);
        }
        if (m_held) {
            m_held->hide();
            m_held->setParent(nullptr);
        }
        m_window.reset();
        QDir::setCurrent(m_folder_before);
    }

    zv4editor& window() const { return *m_window; }

    // Holds the widget in a dock of the window and shows the window, the active one; false when it
    // does not become active within 30 s (Qt's 5 s are too short for a loaded machine, where the
    // turns that bring the activation also serve the held widget's own work).
    bool hold(QWidget* widget)
    {
        auto* dock = new QDockWidget(m_window.get());
        dock->setWidget(widget);
        m_window->addDockWidget(Qt::RightDockWidgetArea, dock);
        m_held = widget;
        widget->show();
        return shown_active();
    }

    // Holds the view as one of the window's own views, so that the File menu's Save and Quit reach it as
    // they reach the views the window made, and shows the window, the active one; false as hold.
    bool hold_view(zv_dock* view)
    {
        m_window->addDockWidget(Qt::LeftDockWidgetArea, view);
        m_window->m_views.append(view);
        m_held = view;
        m_held_view = view;
        view->show();
        return shown_active();
    }

    // A key pressed with the focus on the target, as a user presses it in the window.
    static void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    static void press(QWidget* target, QKeySequence::StandardKey key)
    {
        const int combined = QKeySequence(key)[0];
        press(target, combined & ~int(Qt::KeyboardModifierMask),
              Qt::KeyboardModifiers(combined & int(Qt::KeyboardModifierMask)));
    }

    // Tab pressed where the focus is, again and again, as a user without a mouse goes from control to
    // control, until the focus is on the target; false when it is not there after most presses.
    static bool tab_to(QWidget* target, int most = 400)
    {
        for (int pressed = 0; pressed < most; ++pressed) {
            QWidget* focus = QApplication::focusWidget();
            if (focus == target)
                return true;
            if (!focus)
                return false;
            QTest::keyClick(focus, Qt::Key_Tab);
            // A turn of the event loop between two keys, as a user's keys have (objects deleted later
            // go).
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return QApplication::focusWidget() == target;
    }

    // Space on the focused button opens its menu, Down walks to the entry with that text and Return
    // chooses it; false (the menu shut by Escape) when the entry is not reached.
    static bool choose_by_keys(QAbstractButton* button, const QString& entry)
    {
        bool chosen = false;
        int downs = 0;
        QTimer walker;
        walker.setInterval(5);
        QObject::connect(&walker, &QTimer::timeout, [&]() {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            if (menu->activeAction() && menu->activeAction()->text() == entry) {
                walker.stop();
                chosen = true;
                QTest::keyClick(menu, Qt::Key_Return);
            } else if (++downs > 2 * menu->actions().size() + 2) {
                walker.stop();
                QTest::keyClick(menu, Qt::Key_Escape);
            } else {
                QTest::keyClick(menu, Qt::Key_Down);
            }
        });
        walker.start();
        // The menu runs its own loop inside the press.
        QTest::keyClick(button, Qt::Key_Space);
        walker.stop();
        return chosen;
    }

    // Alt and the menu's key (0 File, 1 Edit, 2 Help) open the window's menu where the focus is, Down
    // walks to the entry with that text and Return chooses it; false (the menu shut by Escape) when the
    // menu does not open or the entry is not reached.
    bool choose_from_menu_bar(int menu, const QString& entry) const
    {
        QAction* title = m_window->menuBar()->actions().value(menu);
        QWidget* focus = QApplication::focusWidget();
        if (!title || !focus)
            return false;
        const int key = QKeySequence::mnemonic(title->text())[0];
        QTest::keyClick(focus, Qt::Key(key & ~int(Qt::KeyboardModifierMask)),
                        Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask)));
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup != title->menu())
            return false;
        for (int downs = 0; downs <= 2 * popup->actions().size() + 2; ++downs) {
            if (popup->activeAction() && popup->activeAction()->text() == entry) {
                QTest::keyClick(popup, Qt::Key_Return);
                return true;
            }
            QTest::keyClick(popup, Qt::Key_Down);
        }
        QTest::keyClick(popup, Qt::Key_Escape);
        return false;
    }

    // The entry of the window's menu (0 File, 1 Edit, 2 Help) whose text is the specification's under
    // key (as "ob_edit.delete"); null when none is.
    QAction* entry(int menu, const QString& key) const
    {
        const QString text = m_window->m_specification.get_string(key);
        for (QAction* action : m_window->menuBar()->actions().value(menu)->menu()->actions())
            if (!text.isEmpty() && action->text() == text)
                return action;
        return nullptr;
    }

    // Chooses the menu entry with the focus on the target, as a user's click on it does.
    bool choose(QWidget* target, int menu, const QString& key) const
    {
        QAction* action = entry(menu, key);
        if (!action)
            return false;
        target->setFocus(Qt::OtherFocusReason);
        action->trigger();
        return true;
    }

private:
    // Shows the window and makes it the active one, asking again while it waits: a message window that
    // shows meanwhile (a log-on's, on a loaded machine later than on an idle one) takes the activation
    // once, as a user's click would give it back.
    bool shown_active()
    {
        m_window->show();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000) {
            m_window->raise();
            m_window->activateWindow();
            if (QTest::qWaitForWindowActive(m_window.get(), 500))
                return true;
        }
        return false;
    }

    QTemporaryDir m_root;
    const QString m_folder_before;
    std::unique_ptr<zv4editor> m_window;
    QPointer<QWidget> m_held;
    QPointer<zv_dock> m_held_view;
};

// A create table emptied as a user empties it: a text typed into each of the columns of its first rows
// (the first cell marked with a tool tip), the cells chosen and emptied by `empty` (Select All and
// Delete pressed by default) in the real main window that holds the page. The rows after, each as
// its columns' texts joined by "|", then "marked" when the mark stayed; "no window" when the window
// did not come, "chose n" when not every typed cell was chosen.
inline QStringList zv_emptied_create_cells(QWidget* page, QTableWidget* table, int rows,
                                           const QList<int>& columns,
                                           const std::function<void(zv_test_main_window&)>& empty = {})
{
    table->setRowCount(rows);
    for (int row = 0; row < rows; ++row)
        for (int column : columns)
            table->setItem(row, column,
                           new QTableWidgetItem(QStringLiteral("typed %1 %2").arg(row).arg(column)));
    QTableWidgetItem* marked = table->item(0, columns.first());
    marked->setToolTip(QStringLiteral("marked"));
    zv_test_main_window main;
    if (!main.hold(page))
        return {QStringLiteral("no window")};
    if (empty) {
        empty(main);
    } else {
        zv_test_main_window::press(table, QKeySequence::SelectAll);
        if (table->selectedItems().size() != rows * columns.size())
            return {QStringLiteral("chose %1").arg(table->selectedItems().size())};
        zv_test_main_window::press(table, Qt::Key_Delete);
    }
    QStringList after;
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        for (int column : columns)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        after << cells.join(QLatin1Char('|'));
    }
    if (!marked->toolTip().isEmpty())
        after << QStringLiteral("marked");
    return after;
}
