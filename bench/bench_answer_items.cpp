// The answer items drawn from pictures: showing a screen of select buttons and true/false items from a
// style folder (every view loads its pictures), and hovering and answering a true/false item in the
// preview, which only shows and hides the pictures loaded already. Each beside its anchor, the same
// pictures loaded and shown, or the same events taken, by plain pixmap items.
#include "../tests/answer_items/zv_style_fixture.h"
#include "zv_answer_items.h"
#include "zv_bench_ratios.h"
#include "zv_item.h"
#include "zv_object.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsPixmapItem>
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

// The anchor of showing: for each view of each object (the edit and the preview scene) its pictures
// loaded as the items load them (a button's three, a true/false item's seven) into plain pixmap items,
// the first shown and the others hidden on it.
void show_plain_pictures(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const zv_style_fixture style;
    for (auto _ : state) {
        QGraphicsScene edit_scene;
        QGraphicsScene preview_scene;
        for (int index = 0; index < count; ++index) {
            const bool button = index % 2 == 0;
            for (QGraphicsScene* scene : {&edit_scene, &preview_scene}) {
                QGraphicsPixmapItem* shown = nullptr;
                for (int picture = 1; picture <= (button ? 3 : 7); ++picture) {
                    QPixmap pixmap;
                    pixmap.load(style.folder() + (button ? QStringLiteral("button") : QStringLiteral("tf")) +
                                QString::number(picture) + QStringLiteral(".png"));
                    if (!shown) {
                        shown = scene->addPixmap(pixmap);
                        shown->setPos(index % 4 * 200, index / 4 * 50);
                    } else {
                        (new QGraphicsPixmapItem(pixmap, shown))->hide();
                    }
                }
            }
        }
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

// A plain picture that shows one of two overlays by the half under the pointer and takes a press.
class plain_halves : public QGraphicsPixmapItem
{
public:
    explicit plain_halves(const QPixmap& pixmap)
        : QGraphicsPixmapItem(pixmap), m_left(new QGraphicsPixmapItem(pixmap, this)),
          m_right(new QGraphicsPixmapItem(pixmap, this))
    {
        setAcceptHoverEvents(true);
        m_left->hide();
        m_right->hide();
    }
    int presses = 0;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override
    {
        const bool left = event->pos().x() < boundingRect().width() / 2;
        m_left->setVisible(left);
        m_right->setVisible(!left);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent*) override { ++presses; }

private:
    QGraphicsPixmapItem* m_left;
    QGraphicsPixmapItem* m_right;
};

void send_hovers_and_presses(QGraphicsScene& scene, QGraphicsItem* item, benchmark::State& state)
{
    const QPointF origin = item->scenePos();
    int step = 0;
    for (auto _ : state) {
        // Across the halves and back, with a click on each half now and then.
        const QPointF point = origin + QPointF(step % 2 == 0 ? 40 : 160, 20);
        QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
        hover.setScenePos(point);
        hover.setPos(item->mapFromScene(point));
        scene.sendEvent(item, &hover);
        if (step % 8 == 0) {
            QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
            press.setButton(Qt::LeftButton);
            press.setScenePos(point);
            press.setPos(item->mapFromScene(point));
            scene.sendEvent(item, &press);
        }
        ++step;
    }
    state.SetItemsProcessed(state.iterations());
}

// The anchor of hovering: the same events sent to a plain picture of the true/false size.
void hover_plain_halves(benchmark::State& state)
{
    const zv_style_fixture style;
    QGraphicsScene scene;
    QPixmap pixmap;
    pixmap.load(style.folder() + QStringLiteral("tf1.png"));
    auto* item = new plain_halves(pixmap);
    scene.addItem(item);
    send_hovers_and_presses(scene, item, state);
}

void hover_and_answer_true_false(benchmark::State& state)
{
    const zv_style_fixture style;
    s_answer_screen screen;
    screen.build(2, style);
    send_hovers_and_presses(screen.preview_scene, screen.objects[1]->preview_item()->graphics_item(), state);
}

void register_benchmarks()
{
    for (const auto& family : {std::make_pair("show_answer_screen", show_answer_screen),
                               std::make_pair("show_plain_pictures", show_plain_pictures)}) {
        auto* show = benchmark::RegisterBenchmark(family.first, family.second);
        for (int64_t size : zv_bench_sizes({10, 40, 160}))
            show->Arg(size);
        show->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
    }
    // One size each, so that the pair's ratio and growth read as the others do.
    benchmark::RegisterBenchmark("hover_and_answer_true_false", hover_and_answer_true_false)
        ->Arg(1)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hover_plain_halves", hover_plain_halves)
        ->Arg(1)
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
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"show_answer_screen", "show_plain_pictures"},
                                     {"hover_and_answer_true_false", "hover_plain_halves"}});
}
