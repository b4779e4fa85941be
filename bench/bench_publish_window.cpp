// The preview of a large content published in the real main window, as a user publishes it: the window
// on its personal database, which holds the sample exam grown to that many screens (its welcome screen,
// screens of 30 text objects, its question last), the exam opened from the content page's list and its
// Screens tab, the whole exam previewed from the editor's publish menu with the real build program,
// until the browser is sent to the preview and its start page served, then 10 s more. Meanwhile a thread
// of its own posts a key to the window every 5 ms: the longest a key waited for the window, the longest
// gap between turns of its event loop (wall and main-thread processor time), the longest its progress
// dialog stood still and went unpainted, and the memory of the process (resident, heap in use, heap
// kept free) with the exam open, at the run's peak, at the browser's start and 10 s after.
// ZV_BENCH_WINDOW_SCREENS sets the number of screens (20,000; a smoke run 50).
#include "../tests/common/zv_main_window.h"
#include "../tests/common/zv_test_home.h"
#include "zv_bench.h"
#include "zv_bench_preview.h"
#include "zv_connect.h"
#include "zv_connect_protocol.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_heap.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_password_store.h"
#include "zv_publish.h"
#include "zv_screen_tree.h"
#include "zv_table.h"
#include "zv_table_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

const int k_wait_ms = 600000;

QString element(const QString& tag, const QString& value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
}

bool wait_until(const std::function<bool()>& done, int wait_ms = k_wait_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < wait_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void run_loop_for(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The personal database's sample exam, grown to `screens` screens: its first screen, then screens of
// text, then its second screen.
void grow_sample(int screens)
{
    zv_string texts;
    texts.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/connection.txt"));
    const QString connection =
        element("connection_id", zv_protocol::local_id) + element("connection_name", "My database");
    const QString folder_before = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    {
        zv_connect made(nullptr, connection, 0, QString(), texts.get_string("connection_strings"));
        for (const QString& zvid : made.m_content_records->zvids()) {
            zv_string record(made.m_content_records->get_record(zvid));
            QStringList order = record.get_string("screen_list").split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (order.size() != 2)
                continue;
            QStringList grown{order.first()};
            for (int i = 0; i < screens - 2; ++i) {
                const QString screen = QStringLiteral("screen-text-%1").arg(i);
                made.m_content_edit->amend_record(element("zvid", screen) + element("content_id", zvid) +
                                                  element("status", "1") +
                                                  element("screen_id", QStringLiteral("Screen %1").arg(i)) +
                                                  element("object_list", zv_bench_text_objects(i)));
                grown << screen;
            }
            grown << order.last();
            record.set("screen_list", grown.join(QLatin1Char(',')));
            made.m_content_records->amend_record(record.m_text);
            break;
        }
        made.m_content_edit->flush();
        made.m_content_records->flush();
    }
    QDir::setCurrent(folder_before);
}

// A key press that knows when it was posted.
class timed_key : public QKeyEvent
{
public:
    explicit timed_key(qint64 posted)
        : QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier), posted(posted)
    {}
    const qint64 posted;
};

qint64 now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Posts a key to the window every 5 ms from a thread of its own, and notes how long each waited for
// the window's event loop to take it.
class key_sender : public QObject
{
public:
    double longest_ms = 0;
    int keys = 0;

    explicit key_sender(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~key_sender() override { stop(); }

    void start()
    {
        longest_ms = 0;
        keys = 0;
        m_going = true;
        m_thread = std::thread([this]() {
            while (m_going) {
                QCoreApplication::postEvent(m_window, new timed_key(now_ns()));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    void stop()
    {
        m_going = false;
        if (m_thread.joinable())
            m_thread.join();
        // The keys posted last are taken too.
        QCoreApplication::sendPostedEvents(m_window, QEvent::KeyPress);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            if (auto* key = dynamic_cast<timed_key*>(event)) {
                longest_ms = std::max(longest_ms, double(now_ns() - key->posted) / 1e6);
                ++keys;
            }
        return false;
    }

private:
    QWidget* m_window;
    std::atomic<bool> m_going{false};
    std::thread m_thread;
};

// The main window on the grown personal database, the exam open in its editor.
struct s_window
{
    QTemporaryDir home;
    std::unique_ptr<zv_test_main_window> main;
    zv_page_content* page = nullptr;
    zv_edit* editor = nullptr;
    QString failure;

    explicit s_window(int screens)
    {
        zv_test_point_home(home.path());
        grow_sample(screens);
        main = std::make_unique<zv_test_main_window>();
        zv4editor& window = main->window();
        zv_dock* view = window.m_views.value(0);
        if (!view) {
            failure = "no view";
            return;
        }
        for (int index = 0; index < window.m_connections.size(); ++index)
            if (window.m_connections.at(index)->m_database_cache.local_database)
                view->make_connection(short(index));
        view->combo_change(QStringLiteral("page_content"));
        page = qobject_cast<zv_page_content*>(view->made_page(QStringLiteral("page_content")));
        window.resize(1130, 870);
        window.show();
        window.activateWindow();
        if (!page || !QTest::qWaitForWindowActive(&window, 30000) ||
            !wait_until([this]() { return page->m_found_table->rowCount() > 0; })) {
            failure = "the content page listed nothing";
            return;
        }
        // The exam opened by its row and Return, then its Screens tab.
        page->m_found_table->setCurrentCell(0, 2);
        zv_test_main_window::press(page->m_found_table, Qt::Key_Return);
        QTabBar* tabs = page->m_tabs->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(3).center());
        editor = page->m_edit;
        if (!editor || !wait_until([this]() {
                return editor->m_tree->topLevelItemCount() > 0 && !editor->filling() &&
                       editor->m_tree->topLevelItem(0)->childCount() > 0;
            })) {
            failure = "the exam did not open";
            return;
        }
        zv_test_main_window::press(editor->m_tree, Qt::Key_Home);
        editor->m_publish->m_build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");
        run_loop_for(1000);
    }

    // The publish menu's entry that previews the whole exam in the web browser.
    QAction* preview_entry() const
    {
        editor->create_publish_menu();
        const QString text = editor->m_texts.get_string("publish.preview_exam") + QLatin1Char(' ') +
                             editor->m_texts.get_string("publish.web_browser");
        for (QAction* action : editor->m_publish_menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    bool idle() const
    {
        return !editor->m_publish->m_build.build_process && !editor->m_publish->m_build.progress_dialog;
    }
};

int window_screens()
{
    if (qEnvironmentVariableIsSet("ZV_BENCH_WINDOW_SCREENS"))
        return qEnvironmentVariableIntValue("ZV_BENCH_WINDOW_SCREENS");
    return zv_bench_smoke() ? 50 : 20000;
}

// Made once, let go before the application.
std::unique_ptr<s_window>& fixture()
{
    static std::unique_ptr<s_window> made;
    return made;
}

void publish_in_window(benchmark::State& state)
{
    std::unique_ptr<s_window>& window = fixture();
    if (!window)
        window = std::make_unique<s_window>(int(state.range(0)));
    if (!window->failure.isEmpty()) {
        state.SkipWithError(qPrintable(window->failure));
        return;
    }
    QAction* preview = window->preview_entry();
    if (!preview) {
        state.SkipWithError("no preview entry in the publish menu");
        return;
    }
    const int after_ms = zv_bench_smoke() ? 1000 : 10000;
    QElapsedTimer clock;
    qint64 browser_at = -1;
    zv_modal::set_handler([&](const s_modal_request& request) {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        if (request.kind == modal_open_url) {
            browser_at = clock.nsecsElapsed();
            answer.opened = true;
        }
        return answer;
    });
    key_sender keys(&window->main->window());
    zv_bench_tick_gaps gaps;
    zv_bench_progress_watch progress;
    for (auto _ : state) {
        state.counters["open_rss_MiB"] = zv_bench_memory_mib("VmRSS:");
        state.counters["open_heap_MiB"] = zv_bench_heap_mib();
        zv_bench_reset_peak();
        browser_at = -1;
        keys.start();
        gaps.start();
        progress.start();
        clock.start();
        preview->trigger();
        const bool served = wait_until([&]() { return browser_at >= 0 && window->idle(); });
        progress.stop();
        if (!served) {
            keys.stop();
            state.SkipWithError("the browser was not sent to the preview");
            break;
        }
        state.SetIterationTime(double(browser_at) / 1e9);
        // The browser's first request, answered.
        QTcpSocket browser;
        browser.connectToHost(QHostAddress::LocalHost, window->editor->m_publish->m_build.port);
        browser.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray reply;
        wait_until(
            [&]() {
                reply += browser.readAll();
                return reply.contains("\r\n\r\n");
            },
            30000);
        if (!reply.startsWith("HTTP/1.1 200")) {
            keys.stop();
            state.SkipWithError("the preview's start page was not served");
            break;
        }
        state.counters["served_ms"] = double(clock.nsecsElapsed()) / 1e6;
        state.counters["served_rss_MiB"] = zv_bench_memory_mib("VmRSS:");
        state.counters["served_heap_MiB"] = zv_bench_heap_mib();
        run_loop_for(after_ms);
        gaps.stop();
        keys.stop();
        state.counters["peak_MiB"] = zv_bench_peak_mib();
        state.counters["after_rss_MiB"] = zv_bench_memory_mib("VmRSS:");
        state.counters["after_heap_MiB"] = zv_bench_heap_mib();
        state.counters["after_heap_free_kept_MiB"] = zv_bench_heap_kept_free_mib();
        // What a trim of the whole heap would give back beyond what the editor gave.
        zv_bench_stretch trim;
        malloc_trim(0);
        state.counters["trim_ms"] = trim.wall_ms();
        state.counters["after_trim_rss_MiB"] = zv_bench_memory_mib("VmRSS:");
    }
    gaps.report(state);
    state.counters["longest_key_wait_ms"] = keys.longest_ms;
    state.counters["keys"] = keys.keys;
    state.counters["progress_still_ms"] = progress.longest_ms;
    state.counters["progress_unpainted_ms"] = progress.unpainted_ms;
    state.counters["built_files"] = window->editor->m_publish->m_build.file_names.size();
    zv_modal::set_handler(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // The client's own heap, as its main() sets it.
    zv_prepare_heap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv_password_store::set_available(false);
    benchmark::RegisterBenchmark("publish_preview_in_window", publish_in_window)
        ->Arg(window_screens())
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const int result = zv_bench_run(argc, argv);
    fixture().reset();
    return result;
}
