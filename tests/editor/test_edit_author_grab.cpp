// The content editor as a new author meets it, in a real view of the personal database shown at a
// laptop's 1366 x 768 under a real X server: the first-run question answered Yes, the labels, combo boxes
// and controls of each tab, the zoom menus, a right-click on the screen's background and the tree's first
// column, and the message of the sample's export as it ships, grabbed to tests/editor_grabs/.
#include "../common/zv_station_view.h"
#include "../common/zv_test_grab.h"
#include "../common/zv_test_home.h"
#include "../common/zv_test_port.h"
#include "zv_answer_picture_item.h"
#include "zv_button_holder.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_object.h"
#include "zv_page_content.h"
#include "zv_page_interface.h"
#include "zv_password_store.h"
#include "zv_publish.h"
#include "zv_screen.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QSize laptop(1366, 768);

// A press, or a release, of a mouse button at a scene point of a shown view.
void mouse(QGraphicsView* view, QEvent::Type type, const QPointF& scene_point, Qt::MouseButton button)
{
    const QPoint at = view->mapFromScene(scene_point);
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

// The red dashed band of the layout scene, if one is drawn.
int bands(QGraphicsScene* scene)
{
    int found = 0;
    for (QGraphicsItem* item : scene->items())
        if (auto* rect = dynamic_cast<QGraphicsRectItem*>(item))
            found += rect->pen().style() == Qt::DashLine && rect->pen().color() == Qt::red ? 1 : 0;
    return found;
}

// Whether a control in a scene can be brought into its view: it stands inside the area the view scrolls
// over, and once scrolled to, it is inside the viewport.
bool reachable(QGraphicsView* view, QWidget* control, QString& why)
{
    const QRectF scene_rect = view->sceneRect();
    const auto* holder = qobject_cast<const QGraphicsProxyWidget*>(control->graphicsProxyWidget());
    QRectF in_scene;
    if (holder) {
        in_scene = holder->sceneBoundingRect();
    } else {
        // A child of a widget shown through a proxy: its place within the proxy's widget.
        QWidget* top = control;
        while (top->parentWidget())
            top = top->parentWidget();
        QGraphicsProxyWidget* proxy = top->graphicsProxyWidget();
        if (!proxy) {
            why = QStringLiteral("not in the scene");
            return false;
        }
        const QRect local(control->mapTo(top, QPoint(0, 0)), control->size());
        in_scene = proxy->mapRectToScene(QRectF(local));
    }
    if (!scene_rect.contains(in_scene)) {
        why = QStringLiteral("outside the scene's scroll area: %1,%2 %3x%4 in %5,%6 %7x%8")
                  .arg(in_scene.x())
                  .arg(in_scene.y())
                  .arg(in_scene.width())
                  .arg(in_scene.height())
                  .arg(scene_rect.x())
                  .arg(scene_rect.y())
                  .arg(scene_rect.width())
                  .arg(scene_rect.height());
        return false;
    }
    view->ensureVisible(in_scene, 2, 2);
    // Less the pixel that mapping a rectangle adds on each side.
    const QRect shown = view->mapFromScene(in_scene).boundingRect().adjusted(1, 1, -1, -1);
    if (!view->viewport()->rect().contains(shown)) {
        why = QStringLiteral("not in the viewport once scrolled to: %1,%2 %3x%4 in %5x%6")
                  .arg(shown.x())
                  .arg(shown.y())
                  .arg(shown.width())
                  .arg(shown.height())
                  .arg(view->viewport()->width())
                  .arg(view->viewport()->height());
        return false;
    }
    return true;
}

// Whether a control stands in sight in its tab, with no scrolling: shown, and inside the tab.
bool in_tab(const QWidget* control, const QWidget* tab, QString& why)
{
    if (!tab->isAncestorOf(control)) {
        why = QStringLiteral("not on the tab: in a scene, scrolled with it");
        return false;
    }
    const QRect at(control->mapTo(tab, QPoint(0, 0)), control->size());
    if (control->isVisible() && tab->rect().contains(at))
        return true;
    why = QStringLiteral("%1,%2 %3x%4 in a tab %5x%6")
              .arg(at.x())
              .arg(at.y())
              .arg(at.width())
              .arg(at.height())
              .arg(tab->width())
              .arg(tab->height());
    return false;
}

// Whether a red outline is drawn around the item: a shown rectangle of its own in a red pen.
bool framed_in_red(const QGraphicsItem* item)
{
    for (const QGraphicsItem* child : item->childItems())
        if (const auto* rect = dynamic_cast<const QGraphicsRectItem*>(child))
            if (rect->isVisible() && rect->pen().color() == Qt::red)
                return true;
    return false;
}

// The pure red pixels of a grab along the edges of a rectangle, widened by a few pixels each way.
int red_on_edges(const QImage& image, const QRect& rect)
{
    int red = 0;
    const QRect outer = rect.adjusted(-4, -4, 4, 4);
    const QRect inner = rect.adjusted(4, 4, -4, -4);
    for (int y = qMax(0, outer.top()); y <= qMin(outer.bottom(), image.height() - 1); ++y)
        for (int x = qMax(0, outer.left()); x <= qMin(outer.right(), image.width() - 1); ++x) {
            if (inner.contains(x, y))
                continue;
            const QColor colour(image.pixel(x, y));
            red += colour.red() > 200 && colour.green() < 80 && colour.blue() < 80 ? 1 : 0;
        }
    return red;
}

} // namespace

class test_edit_author_grab : public QObject, zv_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up());
        // Every question is answered Yes; the context menus of the scenes are answered by the test.
        zv_answer_every_question_yes();
        m_local = open_personal<zv_page_content>("page_content");
        m_page = m_local.page;
        QVERIFY(m_page);
        m_local.view->resize(laptop);
        m_local.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_local.view.get()));

        // The view takes the laptop's screen, less room for the main window's title and menus.
        QCOMPARE(m_local.view->size(), laptop);
        QVERIFY2(m_local.view->minimumSizeHint().height() <= laptop.height() - 100,
                 qPrintable(QString::number(m_local.view->minimumSizeHint().height())));
        m_folder = zv_test_grab_folder(QStringLiteral(ZV_BINARY_DIR), "editor_grabs");
    }
    void cleanupTestCase()
    {
        m_local = {};
        zv_modal::set_handler(nullptr);
    }

    // What the main window does on a Yes to the first-run question: the sample content opens in the
    // screens tab with its first screen shown, under a labelled Save button and a tree that shows whole
    // names.
    void opens_the_sample_after_the_first_run_question()
    {
        m_local.view->combo_change(QStringLiteral("page_content"));
        zv_pages::content_show_previous(m_page);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->m_tabs->currentIndex(), 3, 20000);
        zv_test_lay_out();
        zv_edit* editor = m_page->m_edit;
        QVERIFY(m_page->m_tabs->isTabEnabled(3));
        QCOMPARE(editor->m_content_id, m_page->m_found_table->item(0, 0)->text());
        QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
        QVERIFY(next && next->childCount() > 0);
        QCOMPARE(editor->m_tree->currentItem(), next->child(0));
        QVERIFY(editor->shown_screen());
        QCOMPARE(editor->m_tabs->currentWidget(), editor->m_layout_tab.data());
        QVERIFY(editor->m_save_button->isVisible());
        QVERIFY(!editor->m_save_button->text().isEmpty());

        // The first column fits "Next version", the screen's name and the content's name in its heading
        // uncut; a name wider than the tree is reached by scrolling sideways.
        QTreeWidget* tree = editor->m_tree;
        const auto fits = [tree](const QString& text, int left, int extra) {
            const int needed = left + tree->fontMetrics().horizontalAdvance(text) + extra;
            QVERIFY2(tree->columnWidth(0) >= needed,
                     qPrintable(text + QStringLiteral(": %1 of %2").arg(tree->columnWidth(0)).arg(needed)));
        };
        const int icon = tree->iconSize().width() + 8;
        fits(next->text(0), tree->visualItemRect(next).left(), icon);
        fits(next->child(0)->text(0), tree->visualItemRect(next->child(0)).left(), icon);
        fits(tree->headerItem()->text(0), 0, 8);
        QVERIFY(m_local.view->grab().save(m_folder + "/author_first_run.png"));
        // Only the row's text, not a rename: the tree's signals stay with the test.
        const QSignalBlocker quiet(tree);
        const QString name = next->child(0)->text(0);
        next->child(0)->setText(0, QStringLiteral("A screen whose name is longer than the tree is wide"));
        zv_test_lay_out();
        fits(next->child(0)->text(0), tree->visualItemRect(next->child(0)).left(), icon);
        QVERIFY(tree->columnWidth(0) > tree->viewport()->width());
        QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
        QVERIFY(tree->grab().save(m_folder + "/author_tree_long_name.png"));
        next->child(0)->setText(0, name);
    }

    // Every control of the layout tab's property strip and of the preview tab can be reached at this
    // size, and each combo box shows its choice.
    void reaches_every_control_and_shows_every_choice()
    {
        zv_edit* editor = m_page->m_edit;
        QVERIFY(editor->shown_screen());
        editor->m_tabs->setCurrentWidget(editor->m_layout_tab);
        zv_test_lay_out();
        QString why;
        for (QWidget* control : editor->m_screen_controls_frame->findChildren<QWidget*>()) {
            if (!control->isVisibleTo(editor->m_screen_controls_frame))
                continue;
            QVERIFY2(reachable(editor->m_layout_view, control, why),
                     qPrintable(control->metaObject()->className() + QStringLiteral(": ") + why));
        }
        // The sample's screen names no score limit type: the combo shows the item it stands for.
        QVERIFY(editor->shown_screen()->m_saved_data.get_string("score_max_type").isEmpty());
        QVERIFY(!editor->m_score_max_type_combo->currentText().isEmpty());
        QVERIFY(!editor->m_screen_type_combo->currentText().isEmpty());
        QVERIFY(m_local.view->grab().save(m_folder + "/author_layout_scrolled.png"));

        editor->m_tabs->setCurrentWidget(editor->m_preview_tab);
        zv_test_lay_out();
        for (QWidget* control : editor->m_preview_controls_frame->findChildren<QAbstractButton*>())
            QVERIFY2(in_tab(control, editor->m_preview_tab, why),
                     qPrintable(control->metaObject()->className() + QStringLiteral(": ") + why));
        QVERIFY(m_local.view->grab().save(m_folder + "/author_preview_scrolled.png"));

        // The settings and advanced tabs of the next version.
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0));
        zv_test_lay_out();
        const auto shows_its_choice = [](const zv_widget& field, const char* name) {
            QComboBox* combo = field.m_combo_box;
            QVERIFY2(combo, name);
            QVERIFY2(combo->currentIndex() >= 0, name);
            QVERIFY2(!combo->currentText().isEmpty(), name);
            QCOMPARE(combo->currentText(), combo->itemText(combo->currentIndex()));
        };
        editor->m_tabs->setCurrentIndex(0);
        zv_test_lay_out();
        shows_its_choice(editor->m_control_confidence_menu, "Confidence");
        QVERIFY(m_local.view->grab().save(m_folder + "/author_settings.png"));
        editor->m_tabs->setCurrentIndex(1);
        zv_test_lay_out();
        shows_its_choice(editor->m_screen_size, "Screen size");
        shows_its_choice(editor->m_results_template, "Results page");
        // The advanced options scroll: the last row is brought into the tab's viewport.
        auto* advanced = qobject_cast<QScrollArea*>(editor->m_tabs->currentWidget());
        QVERIFY(advanced);
        QComboBox* last = editor->m_results_template.m_combo_box;
        advanced->ensureWidgetVisible(last);
        zv_test_lay_out();
        const QRect placed(last->mapTo(advanced->viewport(), QPoint(0, 0)), last->size());
        QVERIFY(advanced->viewport()->rect().contains(placed));
        QVERIFY(m_local.view->grab().save(m_folder + "/author_advanced.png"));
    }

    // Mark on the preview tab draws the seeded style's tick or cross beside the sample's true/false
    // answer, asking nothing; Start again clears it and leaves the strip with Mark in reach.
    void marks_the_sample_question_with_the_styles_pictures()
    {
        zv_edit* editor = m_page->m_edit;
        QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
        QVERIFY(next && next->childCount() == 2);
        const auto [answer, item] = sample_answer_in_preview();
        QVERIFY(answer && item);
        QList<s_modal_request> asked;
        zv_modal::set_handler([&asked](const s_modal_request& request) {
            asked << request;
            return s_modal_answer{};
        });
        QPushButton* reset = nullptr;
        for (QPushButton* button : editor->m_preview_controls_frame->findChildren<QPushButton*>())
            reset = button->text() == m_specification.get_string("ob_preview.reset_label") ? button : reset;
        QVERIFY(reset);
        QString why;
        // True is right (a tick), false wrong (a cross); each a click on its half, then Mark.
        for (const bool right : {true, false}) {
            const QRectF placed = item->sceneBoundingRect();
            const QPointF half(placed.left() + placed.width() * (right ? 0.25 : 0.75), placed.center().y());
            editor->m_preview_view->ensureVisible(placed);
            mouse(editor->m_preview_view, QEvent::MouseButtonPress, half, Qt::LeftButton);
            mouse(editor->m_preview_view, QEvent::MouseButtonRelease, half, Qt::LeftButton);
            QCOMPARE(answer->answer, right ? 1 : 2);
            QVERIFY2(in_tab(editor->m_mark_button, editor->m_preview_tab, why), qPrintable(why));
            editor->m_mark_button->click();
            QVERIFY2(asked.isEmpty(), qPrintable(asked.value(0).text));
            QVERIFY(item->tick_cross_item && item->tick_cross_item->isVisible());
            const QPixmap shipped(QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default/") +
                                  (right ? "tick0.png" : "cross0.png"));
            QVERIFY(!shipped.isNull());
            QCOMPARE(item->tick_cross_item->pixmap().toImage(), shipped.toImage());
            editor->m_preview_view->ensureVisible(item->tick_cross_item->sceneBoundingRect().united(placed),
                                                  20, 20);
            QTest::qWait(50);
            QVERIFY(m_local.view->grab().save(m_folder +
                                              (right ? "/author_mark_tick.png" : "/author_mark_cross.png")));

            reset->click();
            QTRY_VERIFY_WITH_TIMEOUT(!item->tick_cross_item->isVisible(), 20000);
            QCOMPARE(answer->answer, 0);
            QVERIFY2(in_tab(editor->m_mark_button, editor->m_preview_tab, why), qPrintable(why));
            QVERIFY2(in_tab(reset, editor->m_preview_tab, why), qPrintable(why));
        }
        QVERIFY(m_local.view->grab().save(m_folder + "/author_mark_start_again.png"));
        zv_answer_every_question_yes();
        editor->m_tree->setCurrentItem(next->child(0));
        editor->m_tabs->setCurrentWidget(editor->m_layout_tab);
        QTest::qWait(50);
    }

    // A newcomer's own answer, not yet linked to its question text: Mark frames it in red on neither a
    // right nor a wrong answer in the preview; the results say what is missing, and the layout frames
    // the answer where the link is made.
    void frames_no_answer_in_red_after_mark()
    {
        zv_edit* editor = m_page->m_edit;
        QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
        editor->m_tree->setCurrentItem(next->child(1));
        editor->m_tabs->setCurrentWidget(editor->m_layout_tab);
        QTRY_VERIFY_WITH_TIMEOUT(editor->shown_screen() && !editor->shown_screen()->showing(), 20000);
        zv_screen* screen = editor->shown_screen();
        const int before = screen->object_count();
        QVERIFY(QMetaObject::invokeMethod(editor, "create_true_false_button"));
        QCOMPARE(screen->object_count(), before + 1);
        zv_object* answer = screen->objects().last();
        QCOMPARE(answer->m_type, zvob_true_false);
        QVERIFY(answer->m_working_data.get_string("text_link").isEmpty());
        // True is right, as its author set it.
        answer->m_working_data.set("mark_if_true_selected", "100");
        editor->m_tabs->setCurrentWidget(editor->m_preview_tab);
        auto* item = dynamic_cast<zv_answer_picture_item*>(answer->preview_item());
        QVERIFY(item);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->showing() && !screen->m_blocked && item->opacity() == 1, 20000);
        for (const bool right : {true, false}) {
            const QRectF placed = item->sceneBoundingRect();
            editor->m_preview_view->ensureVisible(placed, 30, 30);
            const QPointF half(placed.left() + placed.width() * (right ? 0.25 : 0.75), placed.center().y());
            mouse(editor->m_preview_view, QEvent::MouseButtonPress, half, Qt::LeftButton);
            mouse(editor->m_preview_view, QEvent::MouseButtonRelease, half, Qt::LeftButton);
            QCOMPARE(answer->answer, right ? 1 : 2);
            editor->m_mark_button->click();
            QVERIFY(item->tick_cross_item && item->tick_cross_item->isVisible());
            const QPixmap shipped(QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default/") +
                                  (right ? "tick0.png" : "cross0.png"));
            QCOMPARE(item->tick_cross_item->pixmap().toImage(), shipped.toImage());
            QVERIFY2(!framed_in_red(item), right ? "right" : "wrong");
            QCoreApplication::processEvents(); // the scene's pending updates, before its grab
            const QImage shown = editor->m_preview_view->viewport()->grab().toImage();
            QVERIFY(shown.save(
                m_folder + (right ? "/author_mark_unlinked_right.png" : "/author_mark_unlinked_wrong.png")));
            const QRect frame = editor->m_preview_view->mapFromScene(placed).boundingRect();
            QCOMPARE(red_on_edges(shown, frame), 0);
            QVERIFY2(editor->m_results_text->toPlainText().contains(
                         m_specification.get_string("ob_results_text.missing_linked_text")),
                     qPrintable(editor->m_results_text->toPlainText()));
        }
        auto* edit = dynamic_cast<QGraphicsItem*>(answer->edit_item());
        QVERIFY(edit);
        QVERIFY(framed_in_red(edit));
        // The answer goes as the author would take it away, chosen alone and deleted.
        editor->m_tabs->setCurrentWidget(editor->m_layout_tab);
        for (zv_object* ob : screen->objects())
            ob->m_selected = ob == answer;
        QVERIFY(QMetaObject::invokeMethod(editor, "delete_object"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->object_count(), before, 20000);
        editor->m_tree->setCurrentItem(next->child(0));
        editor->m_tabs->setCurrentWidget(editor->m_layout_tab);
        QCoreApplication::processEvents();
    }

    // The zoom menu acts on the view it was opened on; a right-click on the background leaves no band.
    void zooms_the_view_of_its_menu_and_leaves_no_band()
    {
        zv_edit* editor = m_page->m_edit;
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0)->child(0));
        zv_screen* screen = editor->shown_screen();
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->showing() && !screen->m_blocked, 20000);
        for (QGraphicsView* view : {editor->m_preview_view.data(), editor->m_layout_view.data()}) {
            editor->m_tabs->setCurrentWidget(view == editor->m_layout_view ? editor->m_layout_tab
                                                                           : editor->m_preview_tab);
            zv_test_lay_out();
            QGraphicsView* other =
                view == editor->m_layout_view ? editor->m_preview_view : editor->m_layout_view;
            const QTransform other_before = other->transform();
            const QPointF background(editor->m_screen_width - 20, editor->m_screen_height - 40);
            // The menu is chosen from as a person would: its zoom-in entry, once it is open, however long
            // a loaded machine takes to open it.
            QTimer chooser;
            chooser.setInterval(50);
            QObject::connect(&chooser, &QTimer::timeout, [&chooser] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                chooser.stop();
                for (QAction* action : menu->actions())
                    if (action->data().toString() == QLatin1String("zoom_in")) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                menu->close();
            });
            chooser.start();
            mouse(view, QEvent::MouseButtonPress, background, Qt::RightButton);
            const QPoint at = view->mapFromScene(background);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            // The release goes to the open menu, as under a real pointer: the scene never sees it.
            QApplication::sendEvent(view->viewport(), &event);
            QTRY_COMPARE_WITH_TIMEOUT(view->transform().m11(), 1.25, 20000);
            QCOMPARE(other->transform(), other_before);
            if (view == editor->m_layout_view) {
                QCOMPARE(bands(editor->m_layout_scene), 0);
                QVERIFY(m_local.view->grab().save(m_folder + "/author_after_right_click.png"));
            }
            view->resetTransform();
        }
    }

    // The sample as it ships, with no change: the screen menu still offers the seed's templates, and the
    // publish menu exports it into a folder with a blank in its name, asking nothing but the folder (the
    // view's message box, not a question, says where the pages are and how to open them), then previews
    // the exam in the web browser, whose address serves the built pages.
    void exports_and_previews_the_sample_as_it_ships()
    {
        zv_edit* editor = m_page->m_edit;
        QVERIFY(editor->m_screen_button && editor->m_screen_button->menu());
        QStringList offered;
        for (QAction* action : editor->m_screen_button->menu()->actions())
            offered << action->text();
        for (const char* name : {"Question screen", "Title screen", "Drag screen"})
            QVERIFY2(offered.contains(QLatin1String(name)), qPrintable(offered.join('|')));
        QVERIFY(editor->m_changes.isEmpty());
        QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
        QCOMPARE(next->childCount(), 2);
        editor->m_tree->setCurrentItem(next->child(0));
        zv_test_lay_out();

        const QString folder = m_home.path() + "/Desktop/My exam";
        QList<e_modal_kind> asked;
        QUrl opened;
        zv_modal::set_handler([folder, &asked, &opened](const s_modal_request& request) {
            asked << request.kind;
            s_modal_answer answer;
            answer.button = QMessageBox::Yes;
            if (request.kind == modal_folder)
                answer.paths << folder;
            if (request.kind == modal_open_url) {
                opened = request.url;
                answer.opened = true;
            }
            return answer;
        });
        // What the message line says other than where the export went and that the browser is starting:
        // a refusal.
        QStringList said;
        const QString done = m_specification.get_string("publish.export_done").replace("__folder__", folder);
        const quint16 port = zv_test_free_port();
        const QString starting =
            m_specification.get_string("publish.browser_starting")
                .replace("__address__", QStringLiteral("http://127.0.0.1:%1/").arg(port));
        const QMetaObject::Connection listening =
            connect(editor, &zv_edit::msg_display, this, [&said, done, starting](const QString& text) {
                if (!text.isEmpty() && text != done && text != starting)
                    said << text;
            });
        editor->m_texts.set("local_preview_port", QString::number(port));
        editor->m_publish->m_build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");
        const auto publish_action = [this, editor](const QString& text) {
            QAction* found = nullptr;
            if (editor->m_publish_menu)
                for (QAction* action : editor->m_publish_menu->actions())
                    found = action->text() == text ? action : found;
            return found;
        };
        QAction* export_action = publish_action(m_specification.get_string("publish.publish_export"));
        QVERIFY(export_action);
        export_action->trigger();
        zv_message* box = m_local.view->m_message;
        QVERIFY(box);
        QTRY_VERIFY_WITH_TIMEOUT(
            (box->isVisible() && box->m_label->text().contains(folder)) || !said.isEmpty(), 120000);
        QVERIFY2(said.isEmpty(), qPrintable(said.join('|')));
        QTRY_VERIFY_WITH_TIMEOUT(!editor->m_publish->m_build.build_process, 20000);
        QCOMPARE(box->m_label->text(), done);
        QVERIFY(QFile::exists(folder + "/index.html"));
        QVERIFY(QFile::exists(folder + "/zv_pages.js"));
        QCOMPARE(asked, QList<e_modal_kind>{modal_folder});
        // Both screens are in the pages: the welcome and the question.
        QByteArray pages;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            if (file.suffix() == QLatin1String("html") || file.suffix() == QLatin1String("js")) {
                QFile read(file.filePath());
                QVERIFY(read.open(QIODevice::ReadOnly));
                pages += read.readAll();
            }
        QVERIFY(pages.contains("Welcome. This is a sample screen"));
        QVERIFY(pages.contains("Paris is the capital of France."));
        // The message box is painted by the display server in its own time.
        QTRY_VERIFY_WITH_TIMEOUT(
            zv_test_shows_something(QGuiApplication::primaryScreen()->grabWindow(0).toImage()), 20000);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        QVERIFY(screen.save(m_folder + "/author_export_message.png"));

        // "Preview the exam" in the web browser: built, served and handed to the browser, asking nothing.
        asked.clear();
        QAction* preview_action =
            publish_action(m_specification.get_string("publish.preview_exam") + QLatin1Char(' ') +
                           m_specification.get_string("publish.web_browser"));
        QVERIFY(preview_action);
        preview_action->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(opened.isValid() || !said.isEmpty(), 120000);
        QVERIFY2(said.isEmpty(), qPrintable(said.join('|')));
        QCOMPARE(opened, QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        QCOMPARE(asked, QList<e_modal_kind>{modal_open_url});
        QTRY_VERIFY_WITH_TIMEOUT(!editor->m_publish->m_build.build_process, 20000);
        QTcpSocket browser;
        browser.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(browser.waitForConnected(5000));
        browser.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((reply += browser.readAll()).contains("</html>"), 20000);
        QVERIFY2(reply.startsWith("HTTP/1.1 200 OK\r\n"), reply.left(200).constData());
        QVERIFY(!editor->m_publish->m_individual_result.screen_number_list.isEmpty());
        disconnect(listening);
        zv_answer_every_question_yes();
    }

    // A new object lands beside the welcome screen's title and start button, covering neither.
    void places_a_new_object_where_it_covers_nothing()
    {
        zv_edit* editor = m_page->m_edit;
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0)->child(0));
        editor->m_tabs->setCurrentWidget(editor->m_layout_tab);
        QTRY_VERIFY_WITH_TIMEOUT(editor->shown_screen() && !editor->shown_screen()->showing(), 20000);
        zv_screen* screen = editor->shown_screen();
        QCOMPARE(screen->object_count(), 2);
        const auto placed = [](const zv_object* ob) {
            const zv_string at(ob->m_working_data.get_string("position"));
            return QRect(int(at.get_int("left")), int(at.get_int("top")), int(at.get_int("width")),
                         int(at.get_int("height")));
        };
        QVERIFY(QMetaObject::invokeMethod(editor, "create_shape"));
        QCOMPARE(screen->object_count(), 3);
        const QRect made = placed(screen->objects().last());
        for (int i = 0; i < 2; ++i)
            QVERIFY2(!placed(screen->objects().at(i)).intersects(made),
                     qPrintable(screen->objects().at(i)->m_id));
        editor->m_layout_view->ensureVisible(QRectF(made), 20, 20);
        QTest::qWait(50);
        QVERIFY(m_local.view->grab().save(m_folder + "/author_new_object.png"));
        screen->wipe_changes();
        QCOMPARE(screen->object_count(), 2);
    }

    // A content of many screens, saved, and the editor started again with the content page opened at
    // it: before anything is clicked the tree holds every screen row, and each row in view is on the
    // display.
    void shows_every_screen_row_after_a_restart()
    {
        zv_edit* editor = m_page->m_edit;
        QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
        QVERIFY(next);
        const int wanted = next->childCount() + 30;
        while (next->childCount() < wanted) {
            const int before = next->childCount();
            QVERIFY(
                QMetaObject::invokeMethod(editor, "create_screen", Q_ARG(QString, QString()), Q_ARG(int, 0)));
            QTRY_COMPARE_WITH_TIMEOUT(next->childCount(), before + 1, 20000);
        }
        m_page->save_button_slot();
        QTRY_VERIFY_WITH_TIMEOUT(editor->m_changes.isEmpty() && editor->in_flight().isEmpty() &&
                                     m_page->m_save_queue->queued().isEmpty(),
                                 20000);

        m_local = {};
        m_local = open_personal<zv_page_content>("page_content");
        m_page = m_local.page;
        QVERIFY(m_page);
        m_local.view->resize(laptop);
        m_local.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_local.view.get()));
        m_local.view->combo_change(QStringLiteral("page_content"));
        zv_pages::content_show_previous(m_page);
        editor = m_page->m_edit;
        QTRY_VERIFY_WITH_TIMEOUT(editor->shown_screen(), 20000);
        QTreeWidget* tree = editor->m_tree;
        next = tree->topLevelItem(0);
        QVERIFY(next);
        QCOMPARE(next->childCount(), wanted);
        QVERIFY(next->isExpanded());
        QTest::qWait(50);
        // What the display shows, not what the tree would paint if asked.
        const QPoint corner = tree->viewport()->mapToGlobal(QPoint(0, 0));
        const QImage image =
            m_local.view->screen()
                ->grabWindow(0, corner.x(), corner.y(), tree->viewport()->width(), tree->viewport()->height())
                .toImage();
        QVERIFY(image.save(m_folder + "/author_tree_after_restart.png"));
        const QRect shown = tree->viewport()->rect();
        const int row_height = tree->visualItemRect(next->child(0)).height();
        QVERIFY(row_height > 0);
        int painted = 0;
        for (int i = 0; i < next->childCount(); ++i) {
            const QRect row = tree->visualItemRect(next->child(i));
            if (row.top() < 0 || row.bottom() > shown.bottom())
                continue;
            int dark = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = qMax(0, row.left()); x <= qMin(row.right(), image.width() - 1); ++x)
                    dark += QColor(image.pixel(x, y)).lightness() < 140 ? 1 : 0;
            QVERIFY2(dark > 10, qPrintable(next->child(i)->text(0)));
            ++painted;
        }
        // Every row that the tree's height holds, less the next version's and the versions' rows.
        QVERIFY2(painted >= qMin(wanted, shown.height() / row_height - tree->topLevelItemCount() - 1),
                 qPrintable(QString::number(painted)));
    }

    // In a window of the size the program first takes on a laptop (1130 x 720, menus and status line
    // included), Start again, Show answers and Mark stand in sight without scrolling, and after Mark the
    // results of the sample's question are read whole.
    void shows_mark_and_the_whole_results_at_the_default_window_size()
    {
        QMainWindow window;
        for (const char* menu : {"File", "Edit", "Help"})
            window.menuBar()->addMenu(QString::fromLatin1(menu));
        window.statusBar()->addWidget(new QLabel(QStringLiteral("Saved")), 1);
        zv_dock* view = m_local.view.get();
        window.addDockWidget(Qt::LeftDockWidgetArea, view);
        window.resize(1130, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto restore = qScopeGuard([&window, view] {
            window.removeDockWidget(view);
            view->setParent(nullptr);
            view->resize(laptop);
            view->show();
        });
        zv_edit* editor = m_page->m_edit;
        QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
        const auto [answer, item] = sample_answer_in_preview();
        QVERIFY(answer && item);
        zv_test_lay_out();
        const QRect inside = window.rect();
        // The tree's heading, the content's name, is read whole inside the tree, which takes the room it
        // needs from the screens; the whole is in its tooltip too.
        {
            QTreeWidget* tree = editor->m_tree;
            const QString name = m_page->m_content_records.at(m_page->m_shown_record).name;
            const QString shown = tree->headerItem()->text(0);
            const int margin = tree->header()->style()->pixelMetric(QStyle::PM_HeaderMargin);
            const int needed = tree->header()->fontMetrics().horizontalAdvance(shown) + 2 * margin;
            QVERIFY2(
                needed <= tree->viewport()->width(),
                qPrintable(shown + QStringLiteral(": %1 in %2").arg(needed).arg(tree->viewport()->width())));
            QCOMPARE(shown, name);
            QCOMPARE(tree->headerItem()->toolTip(0), name);
        }
        // Where the window shows it, also for a control shown in a scene: through the view, as it stands.
        const auto placed = [&window, editor](const QWidget* widget) {
            const QWidget* top = widget->window();
            if (top == &window)
                return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            const QGraphicsProxyWidget* proxy = top->graphicsProxyWidget();
            if (!proxy)
                return QRect();
            const QRectF in_scene =
                proxy->mapRectToScene(QRectF(QRect(widget->mapTo(top, QPoint(0, 0)), widget->size())));
            const QRect in_view = editor->m_preview_view->mapFromScene(in_scene).boundingRect();
            return QRect(editor->m_preview_view->viewport()->mapTo(&window, in_view.topLeft()),
                         in_view.size());
        };
        const auto in_sight = [&](const QWidget* widget, const QWidget* area, const char* what) {
            QVERIFY2(widget->isVisible(), what);
            const QRect at = placed(widget);
            QVERIFY2(inside.contains(at) && placed(area).contains(at),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                    .arg(QLatin1String(what))
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(at.width())
                                    .arg(at.height())
                                    .arg(inside.width())
                                    .arg(inside.height())));
        };
        for (QAbstractButton* control : editor->m_preview_controls_frame->findChildren<QAbstractButton*>())
            in_sight(control, editor->m_preview_tab, qPrintable(control->text()));
        const QRectF half = item->sceneBoundingRect();
        const QPointF truth(half.left() + half.width() * 0.25, half.center().y());
        mouse(editor->m_preview_view, QEvent::MouseButtonPress, truth, Qt::LeftButton);
        mouse(editor->m_preview_view, QEvent::MouseButtonRelease, truth, Qt::LeftButton);
        editor->m_mark_button->click();
        zv_test_lay_out();
        QTextEdit* results = editor->m_results_text;
        QVERIFY(window.grab().save(m_folder + "/author_default_window_marked.png"));
        in_sight(results, editor, "the results");
        QVERIFY2(results->toPlainText().contains(m_specification.get_string("ob_results_text.overall_score")),
                 qPrintable(results->toPlainText()));
        QVERIFY2(results->verticalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("the results scroll by %1 in a box %2 high")
                                .arg(results->verticalScrollBar()->maximum())
                                .arg(results->viewport()->height())));
        editor->m_tree->setCurrentItem(next->child(0));
        editor->m_tabs->setCurrentWidget(editor->m_layout_tab);
    }

private:
    // The sample's question shown on the preview tab: its true/false answer and that answer's preview
    // item, once the screen is shown and faded in (it takes clicks then); nulls when that does not come.
    std::pair<zv_object*, zv_answer_picture_item*> sample_answer_in_preview()
    {
        zv_edit* editor = m_page->m_edit;
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0)->child(1));
        editor->m_tabs->setCurrentWidget(editor->m_preview_tab);
        if (!QTest::qWaitFor([editor] { return editor->shown_screen() != nullptr; }, 20000))
            return {};
        zv_screen* screen = editor->shown_screen();
        zv_object* answer = nullptr;
        for (zv_object* ob : screen->objects())
            answer = ob && ob->m_type == zvob_true_false ? ob : answer;
        auto* item = answer ? dynamic_cast<zv_answer_picture_item*>(answer->preview_item()) : nullptr;
        if (!item ||
            !QTest::qWaitFor(
                [screen, item] { return !screen->showing() && !screen->m_blocked && item->opacity() == 1; },
                20000))
            return {};
        return {answer, item};
    }

    zv_page_client<zv_page_content> m_local;
    zv_page_content* m_page = nullptr;
    QString m_folder;
};

QTEST_MAIN(test_edit_author_grab)
#include "test_edit_author_grab.moc"
