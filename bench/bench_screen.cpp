// Reading a screen's data and showing it in both scenes, undo and redo walks over a long history, and
// pasting copied objects into a shown screen beside reading the same objects into one, with how the
// time grows with the number of objects and of undo entries.
#include "zv_bench_ratios.h"
#include "zv_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <algorithm>
#include <memory>

namespace {

// Object i sits in one of six columns 130 apart, with 12 between rows: i = 7 gives left 130 and
// top 12. Even indexes make type 1 objects with text, odd ones type 2 objects with a fixed height.
// undo_walk builds its tags from the same "zv_object-" numbering, so the ids here and the tags
// there have to change together.
QString screen_data(int count)
{
    QString list;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("zv_object-%1").arg(i);
        const QString data =
            i % 2 == 0 ? QStringLiteral("<otype>1</otype><position><left>%1</left><top>%2</top><width>120"
                                        "</width></position><zvml>0<zvs>0<zvs>Item %3</zvml>")
                             .arg(i % 6 * 130)
                             .arg(i / 6 * 12)
                             .arg(i)
                       : QStringLiteral("<otype>2</otype><position><left>%1</left><top>%2</top><width>60"
                                        "</width><height>20</height></position>")
                             .arg(i % 6 * 130)
                             .arg(i / 6 * 12);
        list += QLatin1String("\n<") + id + QLatin1Char('>') + data + QLatin1String("</") + id +
                QLatin1String(">\n");
    }
    return QStringLiteral("<zvid>scr</zvid><object_list>") + list + QStringLiteral("</object_list>");
}

// The data string is built once before the loop, while creating the scenes, reading, showing and
// tearing down are all inside the timed part.
void read_and_show(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString data = screen_data(count);
    for (auto _ : state) {
        // New scenes on each pass keep graphics items from piling up across iterations. Being
        // declared before the screen, they also outlive it.
        QGraphicsScene edit_scene(0, -15, 800, 600);
        QGraphicsScene preview_scene(0, -15, 800, 600);
        auto screen = std::make_unique<zv_screen>(nullptr, data, QString(), QString(), &edit_scene,
                                                  &preview_scene, QStringLiteral("ref"), false);
        screen->select(true);
        benchmark::DoNotOptimize(screen->object_count());
        screen->select(false);
        screen.reset();
        // No event loop runs inside a benchmark, so anything handed to deleteLater would stay
        // queued. Sending these events here frees it while the two scenes still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetComplexityN(count);
}

// The history is written straight into the screen's list, so that the timing covers the walks and
// not the making of edits. A pass goes all the way back and then all the way forward, ending at
// the position where it began, so the next pass has the same work to do.
void undo_walk(benchmark::State& state)
{
    const int steps = int(state.range(0));
    QGraphicsScene edit_scene(0, -15, 800, 600);
    QGraphicsScene preview_scene(0, -15, 800, 600);
    zv_screen screen(nullptr, screen_data(20), QString(), QString(), &edit_scene, &preview_scene,
                     QStringLiteral("ref"), false);
    for (int i = 0; i < steps; ++i) {
        s_undo_change entry;
        entry.zvid = QStringLiteral("scr");
        // The entries take the 20 objects in turn: entry 23 names zv_object-3.position.left. The
        // modulus has to match the 20 given to screen_data above.
        entry.tag = entry.undo_tag = QStringLiteral("zv_object-%1.position.left").arg(i % 20);
        entry.data = QString::number(i);
        entry.undo_data = QString::number(i - 1);
        entry.edit_point = true;
        screen.m_undo_list.append(entry);
    }
    // Appending to the list does not move this separate position. It has to stand after the last
    // entry for the first undo to have the whole history behind it.
    screen.m_undo_position = steps;
    for (auto _ : state) {
        for (int i = 0; i < steps; ++i)
            screen.undo();
        for (int i = 0; i < steps; ++i)
            screen.redo();
    }
    state.SetComplexityN(steps);
}

// Both scenes, the edit scene shown in a view as the content editor shows it, and the longest stretch
// for which the work measured kept the event loop from running.
class shown_scenes : public zv_bench_blocks
{
public:
    QGraphicsScene edit_scene{0, -15, 800, 600};
    QGraphicsScene preview_scene{0, -15, 800, 600};
    // Declared after edit_scene because it takes that scene's address. Members are destroyed in
    // reverse order, so the view goes before the scene it shows.
    QGraphicsView view{&edit_scene};

    shown_scenes()
    {
        view.resize(820, 640);
        view.show();
        // Handles the events queued by showing the view now, so that they do not fall into the
        // first measurement.
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<zv_screen> make_screen(shown_scenes& scenes, const QString& data)
{
    return std::make_unique<zv_screen>(nullptr, data, QString(), QString(), &scenes.edit_scene,
                                       &scenes.preview_scene, QStringLiteral("ref"), false);
}

// Expects a non-null pointer and leaves it null. Deferred deletions are sent for by type because
// processEvents, called outside a running event loop, leaves them pending. The last call lets the
// view catch up with the emptied scene before timing resumes.
void drop_screen(std::unique_ptr<zv_screen>& screen)
{
    screen->select(false);
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The anchor of a paste: the same objects read as a screen's data and shown.
void read_shown(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString data = screen_data(count);
    shown_scenes scenes;
    for (auto _ : state) {
        // Declared outside the lambda so that the screen outlives the measured run and can be
        // dropped with the timer paused.
        std::unique_ptr<zv_screen> screen;
        scenes.run([&] {
            screen = make_screen(scenes, data);
            screen->select(true);
        });
        benchmark::DoNotOptimize(screen->object_count());
        state.PauseTiming();
        drop_screen(screen);
        state.ResumeTiming();
    }
    scenes.report(state);
    state.SetComplexityN(count);
}

// Every object of a screen copied, then pasted into an empty screen that is shown.
void paste_shown(benchmark::State& state)
{
    const int count = int(state.range(0));
    shown_scenes scenes;
    {
        // One copy before the loop serves all iterations, since the clipboard keeps its content.
        // The source is dropped at the end of this block, because the target screens use the same
        // two scenes.
        std::unique_ptr<zv_screen> source = make_screen(scenes, screen_data(count));
        source->select(true);
        source->select_all();
        source->copy_or_cut_object(false);
        drop_screen(source);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // This data has no object list, so the target starts empty and its object count after the
        // paste can be compared directly with count.
        std::unique_ptr<zv_screen> target = make_screen(scenes, QStringLiteral("<zvid>t</zvid>"));
        target->select(true);
        // Settles the display of the empty screen first, so that its events are not charged to the
        // paste.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        scenes.run([&] { target->paste_object(); });
        // A paste that made fewer objects would take less time and make the ratio to read_shown
        // meaningless.
        if (target->object_count() != count)
            state.SkipWithError("the paste did not make every object");
        state.PauseTiming();
        drop_screen(target);
        state.ResumeTiming();
    }
    scenes.report(state);
    state.SetComplexityN(count);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The clipboard's cipher reads the installation's data from Resources/.
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    for (int64_t n : zv_bench_sizes({50, 150, 500}))
        benchmark::RegisterBenchmark("read_and_show", read_and_show)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
    for (int64_t n : zv_bench_sizes({100, 300, 1000}))
        benchmark::RegisterBenchmark("undo_walk", undo_walk)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
    // Registering both benchmarks inside one loop puts the paste right after its anchor at the
    // same size.
    for (int64_t n : zv_bench_sizes({50, 150, 500})) {
        benchmark::RegisterBenchmark("read_shown", read_shown)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
        benchmark::RegisterBenchmark("paste_shown", paste_shown)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oN);
    }
    return zv_bench_run_with_ratios(argc, argv, {{"paste_shown", "read_shown"}});
}
