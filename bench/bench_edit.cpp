// The content editor: opening a content of many screens (up to 20,000) from the local content_edit table
// (enciphered, as the personal database keeps it), shown and
// settled (its posted work, timers and paint), beside the floor of reading and parsing the same records
// alone, and switching between two large screens, shown, beside the same texts shown as bare scene
// items in a view; open and switch in the main thread's processor time, each with its longest block in
// wall and processor time; saving
// many changed objects in one request and a feed batch of screen changes, each beside the floor of
// building or reading the same texts alone.
#include "zv_bench.h"
#include "zv_bench_ratios.h"
#include "zv_edit.h"
#include "zv_heap.h"
#include "zv_screen.h"
#include "zv_screen_tree.h"
#include "zv_table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHash>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <algorithm>
#include <memory>

namespace {

QString element(const QString& tag, const QString& value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
}

QString screen(int number, int objects)
{
    QString list;
    for (int i = 0; i < objects; ++i) {
        const QString id = QStringLiteral("zv_object-%1-%2").arg(number).arg(i);
        list += element(id, element("otype", "1") +
                                element("position", element("left", QString::number(i % 6 * 120)) +
                                                        element("top", QString::number(i / 6 * 40)) +
                                                        element("width", "110") + element("height", "30")) +
                                element("zvml", QStringLiteral("Text %1 of screen %2").arg(i).arg(number)));
    }
    return element("zvid", QStringLiteral("s-%1").arg(number)) + element("content_id", "c-1") +
           element("status", "1") + element("screen_id", QStringLiteral("Screen %1").arg(number)) +
           element("object_list", list);
}

// A database folder whose content_edit table holds one content of the given screens, enciphered and with
// the plain cache, as the client opens its tables.
struct s_content
{
    QTemporaryDir folder;
    std::unique_ptr<zv_table> table;
    QString record;
    QStringList zvids;

    s_content(int screens, int objects)
    {
        table = std::make_unique<zv_table>(nullptr, folder.path() + "/content_edit", 100, "screen",
                                           enc_cipher, true);
        for (int i = 0; i < screens; ++i) {
            table->amend_record(screen(i, objects));
            zvids << QStringLiteral("s-%1").arg(i);
        }
        table->flush();
        record = element("zvid", "c-1") + element("name", "Bench exam") + element("cuid", "bx") +
                 element("screen_list", zvids.join(','));
    }

    // A second content of the given screens in the same table, numbered on from first; its record.
    QString add_content(const QString& zvid, int screens, int first, int objects)
    {
        QStringList own;
        for (int i = first; i < first + screens; ++i) {
            QString text = screen(i, objects);
            text.replace(element("content_id", "c-1"), element("content_id", zvid));
            table->amend_record(text);
            own << QStringLiteral("s-%1").arg(i);
        }
        table->flush();
        return element("zvid", zvid) + element("name", "Small exam") + element("cuid", "sx") +
               element("screen_list", own.join(','));
    }

    std::unique_ptr<zv_edit> editor(const zv_string& texts)
    {
        auto made = std::make_unique<zv_edit>(nullptr, texts.m_text, QString());
        made->update_live_controls(true);
        made->update_settings(user_super_user, QString(), element("db_path", folder.path() + "/"),
                              table.get(), {QStringLiteral("zv_special_template"), QStringLiteral("c-1")});
        return made;
    }
};

// A content opened as the page opens one, up to the editor's last slice of a large content.
void open_whole(zv_edit& editor, const QString& record)
{
    editor.display_versions_and_questions(record);
    if (!editor.filling())
        return;
    QEventLoop loop;
    QObject::connect(&editor, &zv_edit::filled_signal, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window size the editor is shown at.
void show(QWidget& widget)
{
    widget.resize(1130, 870);
    widget.show();
    zv_bench_settled().run([] {});
}

zv_string& texts()
{
    static zv_string specification;
    if (specification.m_text.isEmpty())
        specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt"));
    return specification;
}

void open_content(benchmark::State& state)
{
    const int screens = int(state.range(0));
    s_content content(screens, 30);
    auto editor = content.editor(texts());
    show(*editor);
    zv_bench_reset_peak();
    zv_bench_settled settled;
    zv_bench_settled late;
    zv_bench_settled idle;
    double idle_ms = 0;
    for (auto _ : state) {
        // The open settled, a second settle for its late work (timers past the first, deferred
        // deletes), then one with nothing pending: the measure's own ticks and wake-ups, taken off
        // each of the two.
        settled.run([&] { open_whole(*editor, content.record); });
        late.run([] {});
        idle.run([] {});
        idle_ms += idle.cpu_ms;
        state.SetIterationTime(std::max(0.0, settled.cpu_ms + late.cpu_ms - 2 * idle.cpu_ms) / 1000.0);
    }
    settled.longest_ms = std::max(settled.longest_ms, late.longest_ms);
    settled.longest_cpu_ms = std::max(settled.longest_cpu_ms, late.longest_cpu_ms);
    settled.report(state);
    state.counters["settle_idle_ms"] = state.iterations() ? idle_ms / double(state.iterations()) : 0.0;
    state.counters["peak_MiB"] = zv_bench_peak_mib();
    state.SetComplexityN(screens);
}

// What follows the open of a content of n screens while the sparkle walks its rows: a click on its
// first screen, then a content of two screens opened as the content page opens one (the editor
// cleared, then the content shown), both measured, with their longest block; beside it
// (open_small_first) the same after a content of two screens: what the new content costs.
void open_small(benchmark::State& state, int before)
{
    s_content content(before, 30);
    const QString small = content.add_content("c-2", 2, before, 30);
    auto editor = content.editor(texts());
    show(*editor);
    zv_bench_settled click;
    zv_bench_settled open;
    zv_bench_blocks longest;
    for (auto _ : state) {
        zv_bench_settled().run([&] { open_whole(*editor, content.record); });
        click.run([&] { editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0)->child(0)); });
        open.run([&] {
            editor->clear(false);
            open_whole(*editor, small);
        });
        for (const zv_bench_settled* step : {&click, &open}) {
            longest.longest_ms = std::max(longest.longest_ms, step->longest_ms);
            longest.longest_cpu_ms = std::max(longest.longest_cpu_ms, step->longest_cpu_ms);
        }
        state.SetIterationTime((click.cpu_ms + open.cpu_ms) / 1000.0);
    }
    longest.report(state);
    state.SetComplexityN(state.range(0));
}

void open_small_after(benchmark::State& state)
{
    open_small(state, int(state.range(0)));
}

void open_small_first(benchmark::State& state)
{
    open_small(state, 2);
}

// The floor: the same records fetched from the table and each object's data read, with no screen made.
void read_records(benchmark::State& state)
{
    const int screens = int(state.range(0));
    s_content content(screens, 30);
    for (auto _ : state) {
        const qint64 cpu = zv_bench_thread_cpu_ns();
        int objects = 0;
        for (const QString& zvid : qAsConst(content.zvids)) {
            const zv_string record(content.table->get_record(zvid));
            const zv_string list(record.get_string(QStringLiteral("object_list")));
            long long position = 0;
            for (;;) {
                QString prefix = QStringLiteral("zv_object");
                const zv_string object(list.get_string_part_tag(position, prefix));
                if (object.m_text.isEmpty())
                    break;
                objects += int(object.get_int(QStringLiteral("otype"), 0));
            }
        }
        benchmark::DoNotOptimize(objects);
        state.SetIterationTime(double(zv_bench_thread_cpu_ns() - cpu) / 1e9);
    }
    state.SetComplexityN(screens);
}

void switch_screens(benchmark::State& state)
{
    const int objects = int(state.range(0));
    s_content content(2, objects);
    auto editor = content.editor(texts());
    show(*editor);
    zv_bench_settled().run([&] { open_whole(*editor, content.record); });
    QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
    zv_bench_reset_peak();
    zv_bench_settled settled;
    for (auto _ : state) {
        double cpu = 0;
        for (int child : {0, 1}) {
            // A large screen is shown over turns of the loop: measured until its last object is shown.
            settled.run([&] {
                editor->m_tree->setCurrentItem(next->child(child));
                const QPointer<zv_screen> shown = editor->shown_screen();
                while (shown && shown->showing())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            });
            cpu += settled.cpu_ms;
        }
        state.SetIterationTime(cpu / 1000.0);
    }
    settled.report(state);
    state.counters["peak_MiB"] = zv_bench_peak_mib();
    state.SetComplexityN(objects);
}

// The floor of a switch: each screen's record read and its objects' texts put as bare text items into
// a scene, the other screen's taken out.
void switch_floor(benchmark::State& state)
{
    const int objects = int(state.range(0));
    s_content content(2, objects);
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    show(view);
    const auto show_screen = [&](const QString& zvid) {
        scene.clear();
        const zv_string record(content.table->get_record(zvid));
        const zv_string list(record.get_string(QStringLiteral("object_list")));
        long long position = 0;
        for (;;) {
            QString prefix = QStringLiteral("zv_object");
            const zv_string object(list.get_string_part_tag(position, prefix));
            if (object.m_text.isEmpty())
                break;
            QGraphicsTextItem* item = scene.addText(QString());
            item->setPos(object.get_int(QStringLiteral("position.left"), 0),
                         object.get_int(QStringLiteral("position.top"), 0));
            item->setTextWidth(object.get_int(QStringLiteral("position.width"), 100));
            item->setHtml(object.get_string(QStringLiteral("zvml")));
        }
    };
    zv_bench_settled settled;
    for (auto _ : state) {
        double cpu = 0;
        for (int screen : {0, 1}) {
            settled.run([&] { show_screen(content.zvids.at(screen)); });
            cpu += settled.cpu_ms;
        }
        state.SetIterationTime(cpu / 1000.0);
    }
    settled.report(state);
    state.SetComplexityN(objects);
}

// Saving: n changed objects, ten on each screen, then one request built and sent.
void save_changes(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const int screens = objects / 10;
    s_content content(screens, 10);
    auto editor = content.editor(texts());
    open_whole(*editor, content.record);
    int sent = 0;
    QObject::connect(editor.get(), &zv_edit::call_to_connection_signal,
                     [&sent](QString request, int) { sent += request.size(); });
    for (auto _ : state) {
        state.PauseTiming();
        editor->update_data(QString()); // a refusal: the previous round's changes come back
        editor->m_changes.clear();
        for (int s = 0; s < screens; ++s)
            for (int o = 0; o < 10; ++o)
                editor->add_change_to_queue(QStringLiteral("s-%1").arg(s), QStringLiteral("bx Screen"),
                                            QStringLiteral("zv_object-%1-%2.position.left").arg(s).arg(o),
                                            QString::number(state.iterations() % 7 + 500), QString(),
                                            QString());
        state.ResumeTiming();
        benchmark::DoNotOptimize(editor->check_for_save(false));
    }
    benchmark::DoNotOptimize(sent);
    state.SetComplexityN(objects);
}

// The floor of a save: the same request's blocks built from the same changes, with no editor.
void save_request_floor(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const int screens = objects / 10;
    for (auto _ : state) {
        QString request = QStringLiteral("<cmd>editor_c_edit_change</cmd>");
        for (int s = 0; s < screens; ++s) {
            zv_string data;
            QString list;
            for (int o = 0; o < 10; ++o) {
                const QString tag = QStringLiteral("zv_object-%1-%2.position.left").arg(s).arg(o);
                data.set(tag, QString::number(state.iterations() % 7 + 500));
                list += element("tag", tag);
            }
            const QString block = QStringLiteral("c_edit%1").arg(s);
            request += element(block, element("zvid", QStringLiteral("s-%1").arg(s)) +
                                          element("c_nme", "Bench exam") + element("s_name", "bx Screen") +
                                          element("change_list", list) + element("change_data", data.m_text));
        }
        benchmark::DoNotOptimize(request);
    }
    state.SetComplexityN(objects);
}

// A feed batch of n screen changes, spread over fifty screens of ten objects.
QStringList feed_entries(int entries)
{
    QStringList batch;
    for (int i = 0; i < entries; ++i) {
        const QString tag = QStringLiteral("zv_object-%1-%2.position.top").arg(i % 50).arg(i / 50 % 10);
        zv_string data;
        data.set(tag, QString::number(i));
        batch << element("zvid", QStringLiteral("s-%1").arg(i % 50)) +
                     element("tags_changed", element("tag", tag)) + element("data_changed", data.m_text);
    }
    return batch;
}

// The feed: one batch of screen changes applied entry by entry to the screens on display.
void feed_batch(benchmark::State& state)
{
    const int entries = int(state.range(0));
    s_content content(50, 10);
    auto editor = content.editor(texts());
    open_whole(*editor, content.record);
    const QStringList batch = feed_entries(entries);
    for (auto _ : state)
        for (const QString& entry : qAsConst(batch))
            editor->update_data(entry);
    state.SetComplexityN(entries);
}

// The floor of the feed: each entry read and its value written into a copy of its screen's record.
void feed_floor(benchmark::State& state)
{
    const int entries = int(state.range(0));
    QHash<QString, zv_string> records;
    for (int s = 0; s < 50; ++s)
        records.insert(QStringLiteral("s-%1").arg(s), zv_string(screen(s, 10)));
    const QStringList batch = feed_entries(entries);
    for (auto _ : state)
        for (const QString& text : qAsConst(batch)) {
            const zv_string entry(text);
            zv_string& record = records[entry.get_string(QStringLiteral("zvid"))];
            const zv_string tags(entry.get_string(QStringLiteral("tags_changed")));
            const zv_string data(entry.get_string(QStringLiteral("data_changed")));
            long long position = 0;
            const QString tag = tags.get_from_list(position, QStringLiteral("tag"));
            record.set(tag, data.get_string(tag));
        }
    state.SetComplexityN(entries);
}

} // namespace

int main(int argc, char** argv)
{
    // The client's heap, as its main() sets it.
    zv_prepare_heap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    for (int64_t n : zv_bench_sizes({2, 20, 200, 2000, 20000})) {
        benchmark::RegisterBenchmark("open_content", open_content)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
        benchmark::RegisterBenchmark("read_records", read_records)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
    }
    for (int64_t n : zv_bench_sizes({200, 2000, 4000})) {
        benchmark::RegisterBenchmark("open_small_after", open_small_after)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(zv_bench_smoke() ? 1 : 5);
        benchmark::RegisterBenchmark("open_small_first", open_small_first)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(zv_bench_smoke() ? 1 : 5);
    }
    for (int64_t n : zv_bench_sizes({5, 50, 500, 5000})) {
        benchmark::RegisterBenchmark("switch_screens", switch_screens)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
        benchmark::RegisterBenchmark("switch_floor", switch_floor)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
    }
    // Up to 1,000 changed objects on 100 screens in one request, and a feed batch of 1,000 screen
    // changes.
    for (int64_t n : zv_bench_sizes({10, 100, 1000})) {
        benchmark::RegisterBenchmark("save_changes", save_changes)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
        benchmark::RegisterBenchmark("save_request_floor", save_request_floor)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
    }
    for (int64_t n : zv_bench_sizes({10, 100, 1000})) {
        benchmark::RegisterBenchmark("feed_batch", feed_batch)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
        benchmark::RegisterBenchmark("feed_floor", feed_floor)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
    }
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"open_content", "read_records"},
                                     {"open_small_after", "open_small_first"},
                                     {"switch_screens", "switch_floor"},
                                     {"save_changes", "save_request_floor"},
                                     {"feed_batch", "feed_floor"}});
}
