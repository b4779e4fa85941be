// The answer items drawn from pictures: showing a screen of select buttons and true/false items from a
// style folder (every view loads its pictures), and hovering and answering a true/false item in the
// preview, which only shows and hides the pictures loaded already.
#include "../tests/answer_items/zv_style_fixture.h"
#include "zv_answer_items.h"
#include "zv_bench.h"
#include "zv_item.h"
#include "zv_object.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>

#include <memory>
#include <vector>

namespace {

struct s_answer_screen
{
    QGraphicsScene edit_scene;
    QGraphicsScene preview_scene;
    QObject owner;
    std::vector<zv_object*> objects;

    void build(int count, const zv_style_fixture& style)
    {
        for (int index = 0; index < count; ++index) {
            const int type = index % 2 == 0 ? zvob_button : zvob_true_false;
            const QString data = QStringLiteral("<otype>%1</otype><position><left>%2</left><top>%3</top>"
                                                "</position><mark_if_selected>100</mark_if_selected>")
                                     .arg(type)
                                     .arg(index % 4 * 200)
                                     .arg(index / 4 * 50);
            auto* object = new zv_object(&owner, QStringLiteral("zv_object-%1").arg(index), data, QString(),
                                         &edit_scene, &preview_scene, false);
            object->update_style(style.folder(), style.settings());
            object->display(animation_none, screen_ordinary);
            object->set_blocked_state(false);
            objects.push_back(object);
        }
    }
    ~s_answer_screen()
    {
        for (zv_object* object : objects)
            object->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void show_answer_screen(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const zv_style_fixture style;
    for (auto _ : state) {
        s_answer_screen screen;
        screen.build(count, style);
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

void hover_and_answer_true_false(benchmark::State& state)
{
    const zv_style_fixture style;
    s_answer_screen screen;
    screen.build(2, style);
    QGraphicsItem* item = screen.objects[1]->preview_item()->graphics_item();
    const QPointF origin = item->scenePos();
    int step = 0;
    for (auto _ : state) {
        // Across the halves and back, with a click on each half now and then.
        const QPointF point = origin + QPointF(step % 2 == 0 ? 40 : 160, 20);
        QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
        hover.setScenePos(point);
        hover.setPos(item->mapFromScene(point));
        screen.preview_scene.sendEvent(item, &hover);
        if (step % 8 == 0) {
            QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
            press.setButton(Qt::LeftButton);
            press.setScenePos(point);
            press.setPos(item->mapFromScene(point));
            screen.preview_scene.sendEvent(item, &press);
        }
        ++step;
    }
    state.SetItemsProcessed(state.iterations());
}

void register_benchmarks()
{
    auto* show = benchmark::RegisterBenchmark("show_answer_screen", show_answer_screen);
    for (int64_t size : zv_bench_sizes({10, 40, 160}))
        show->Arg(size);
    show->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
    benchmark::RegisterBenchmark("hover_and_answer_true_false", hover_and_answer_true_false)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv_answer_items::register_kinds();
    register_benchmarks();
    return zv_bench_run(argc, argv);
}
