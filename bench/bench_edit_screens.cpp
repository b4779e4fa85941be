// Whole screens in the content editor: pasting the screen clipboard file and importing an export file
// of many screens of 50 objects (new screen and object ids, every record sent), beside the floor of
// deciphering and splitting the same file alone. A paste of 50 and 500 screens through to its screens
// back from the feed and the content index written (the whole includes the index's wait of up to
// 500 ms), with and without a content of 20,000 screens elsewhere in the database: the longest block
// the window waits, the whole and the peak memory.
#include "zv_bench.h"
#include "zv_bench_ratios.h"
#include "zv_edit.h"
#include "zv_encrypt.h"
#include "zv_modal.h"
#include "zv_screen_transfer.h"
#include "zv_table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const int objects_per_screen = 50;

QString element(const QString& tag, const QString& value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
}

// A screen whose objects are grouped in pairs and all in its results text.
QString screen(int number)
{
    QString list;
    QStringList ids;
    for (int i = 0; i < objects_per_screen; ++i) {
        ids << QStringLiteral("zv_object-%1-%2").arg(number).arg(i);
        list += element(ids.last(), element("otype", "4") +
                                        element("position", element("left", QString::number(i % 6 * 120)) +
                                                                element("top", QString::number(i / 6 * 40))) +
                                        element("zvml", QStringLiteral("Answer %1").arg(i))) +
                QLatin1Char('\n');
    }
    return element("zvid", QStringLiteral("s-%1").arg(number)) + element("content_id", "c-1") +
           element("status", "1") + element("screen_id", QStringLiteral("Screen %1").arg(number)) +
           element("object_list", list) + element("groups_list", ids.join(',')) +
           element("results_text_list", ids.join(';'));
}

// An editor showing a content of the given screens, with its screen clipboard file and an export file
// of them in a private home.
struct s_screens
{
    QTemporaryDir home;
    QTemporaryDir folder;
    std::unique_ptr<zv_table> table;
    std::unique_ptr<zv_edit> editor;
    QString record;
    QString exported;

    explicit s_screens(int screens, int elsewhere = 0)
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        table = std::make_unique<zv_table>(nullptr, folder.path() + "/content_edit", 100, "screen", enc_plain,
                                           false);
        QStringList zvids;
        for (int i = 0; i < screens; ++i) {
            table->amend_record(screen(i));
            zvids << QStringLiteral("s-%1").arg(i);
        }
        // Another content's screens, one text object each: the index holds them all.
        for (int i = 0; i < elsewhere; ++i)
            table->amend_record(
                element("zvid", QStringLiteral("s-other-%1").arg(i)) + element("content_id", "c-other") +
                element("status", "1") + element("screen_id", QStringLiteral("Other %1").arg(i)) +
                element("object_list", element(QStringLiteral("zv_object-o-%1").arg(i),
                                               element("otype", "1") + element("zvml", "Text"))));
        table->flush();
        record = element("zvid", "c-1") + element("name", "Bench exam") + element("cuid", "bx") +
                 element("screen_list", zvids.join(','));
        static zv_string texts;
        if (texts.m_text.isEmpty())
            texts.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt"));
        editor = std::make_unique<zv_edit>(nullptr, texts.m_text, QString());
        editor->update_live_controls(true);
        editor->update_settings(
            user_super_user, QString(), element("db_path", folder.path() + "/"), table.get(),
            {QStringLiteral("zv_special_template"), QStringLiteral("c-1"), QStringLiteral("c-other")});
        editor->display_versions_and_questions(record);
        while (editor->filling())
            QCoreApplication::processEvents();
        editor->copy_screens(QStringList());
        exported = home.path() + "/screens.zvsc";
        QFile::copy(zv_screen_transfer::clipboard_path(), exported);
    }
    // The next round starts from the content as loaded, with nothing on its way.
    void reset()
    {
        editor->clear(false);
        // The screens cleaned up go through the event loop.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        editor->display_versions_and_questions(record);
        // A content past the size opened whole fills a slice a turn.
        while (editor->filling())
            QCoreApplication::processEvents();
    }
};

void count_requests(zv_edit* editor, long long& bytes)
{
    QObject::connect(editor, &zv_edit::call_to_connection_signal,
                     [&bytes](QString request, int) { bytes += request.size(); });
}

void paste_screens(benchmark::State& state)
{
    s_screens screens(int(state.range(0)));
    long long bytes = 0;
    count_requests(screens.editor.get(), bytes);
    zv_bench_reset_peak();
    for (auto _ : state) {
        screens.editor->paste_screens(false);
        state.PauseTiming();
        screens.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["peak_MiB"] = zv_bench_peak_mib();
    state.SetComplexityN(state.range(0));
}

// The paste as the user meets it: the screens sent, each back from the feed inside its request, as the
// personal database brings it, until every one is back and the content index is on disk.
void paste_arrival_longest_block(benchmark::State& state)
{
    const int pasted = int(state.range(0));
    s_screens screens(pasted, int(state.range(1)));
    QStringList back;
    QObject::connect(screens.editor.get(), &zv_edit::call_to_connection_signal, [&](QString request, int) {
        const QString made = zv_string(request).get_string("new_screen_data");
        if (made.isEmpty())
            return;
        const zv_string record(made);
        back << record.get_string("zvid");
        screens.table->amend_record(made);
        screens.editor->update_data(element("zvid", back.last()) +
                                    element("tags_changed", element("tag", "create")) +
                                    element("data_changed", made));
    });
    zv_bench_blocks blocks;
    double whole_ms = 0;
    zv_bench_reset_peak();
    for (auto _ : state) {
        back.clear();
        blocks.reset();
        zv_bench_stretch whole;
        blocks.run_until(
            [&] { screens.editor->paste_screens(false); },
            [&] { return back.size() >= pasted && !screens.editor->m_cid_hash_save.isActive(); });
        whole_ms = whole.wall_ms();
        state.SetIterationTime(blocks.longest_ms / 1e3);
        state.PauseTiming();
        for (const QString& zvid : qAsConst(back))
            screens.table->delete_record(zvid);
        screens.reset();
        state.ResumeTiming();
    }
    blocks.report(state);
    state.counters["whole_ms"] = whole_ms;
    state.counters["screens_back"] = back.size();
    state.counters["peak_MiB"] = zv_bench_peak_mib();
}

void import_screens(benchmark::State& state)
{
    s_screens screens(int(state.range(0)));
    long long bytes = 0;
    count_requests(screens.editor.get(), bytes);
    const QString path = screens.exported;
    zv_modal::set_handler([path](const s_modal_request&) {
        s_modal_answer answer;
        answer.paths << path;
        return answer;
    });
    for (auto _ : state) {
        screens.editor->import_screens();
        state.PauseTiming();
        screens.reset();
        state.ResumeTiming();
    }
    zv_modal::set_handler(nullptr);
    benchmark::DoNotOptimize(bytes);
    state.SetComplexityN(state.range(0));
}

// The floor: the same file read, deciphered and split, nothing renamed or sent.
void transfer_floor(benchmark::State& state)
{
    s_screens screens(int(state.range(0)));
    zv_encrypt cipher;
    cipher.initialize();
    for (auto _ : state) {
        QFile file(screens.exported);
        file.open(QIODevice::ReadOnly);
        QStringList parts;
        zv_screen_transfer::split(cipher.decrypt_to_string(file.readAll()), parts);
        benchmark::DoNotOptimize(parts);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    for (int64_t n : zv_bench_sizes({25, 100})) {
        for (auto* bench : {benchmark::RegisterBenchmark("paste_screens", paste_screens),
                            benchmark::RegisterBenchmark("import_screens", import_screens),
                            benchmark::RegisterBenchmark("transfer_floor", transfer_floor)})
            bench->Arg(n)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
    }
    benchmark::RegisterBenchmark("paste_arrival_longest_block", paste_arrival_longest_block)
        ->ArgsProduct({zv_bench_sizes({50, 500}), zv_bench_sizes({0, 20000})})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(zv_bench_smoke() ? 1 : 3);
    return zv_bench_run_with_ratios(
        argc, argv, {{"paste_screens", "transfer_floor"}, {"import_screens", "transfer_floor"}});
}
