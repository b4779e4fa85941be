// Builds an object of every type from arbitrary object data, shows it in both scenes and puts it through
// the checks, moves, values and applied data: damaged data must give an object with defaults, never a
// crash. The input's first byte picks the type (0 to 15: every type and a few without views) and the grid;
// the rest is the object data, then "\n--\n" and a value that is applied under a key of the data.
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsScene>

#include <cstddef>
#include <cstdint>

#include "zv_item.h"
#include "zv_object.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 32 * 1024)
        return 0;
    const int type = data[0] % 16;
    const int grid = data[0] / 16 * 5;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const int split = input.indexOf(QLatin1String("\n--\n"));
    const QString body = split < 0 ? input : input.left(split);
    const QString value = split < 0 ? QString() : input.mid(split + 4);

    QGraphicsScene edit_scene;
    QGraphicsScene preview_scene;
    QObject screen;
    auto* object = new zv_object(&screen, QStringLiteral("zv_object-fuzz"),
                                 QStringLiteral("<otype>%1</otype>").arg(type) + body, body, &edit_scene,
                                 &preview_scene, false);
    object->m_object_number = 1;
    object->update_style(QString(), body);
    object->display(animation_none, e_screen_type(data[0] % 4));
    object->set_grid(grid);
    object->set_blocked_state(false);
    if (zv_item* edit = object->edit_item()) {
        edit->set_selected(true, true);
        edit->set_common_value(common_width_change, value.size() - 20, true);
        edit->move_object(value.size(), -value.size(), true);
    }
    object->check_position();
    object->check_size();
    object->set_common_value(common_height, value.size());
    object->edit_change(value);
    for (const QString& key :
         {QStringLiteral("position.left"), QStringLiteral("zvml"), QStringLiteral("hidden"),
          QStringLiteral("layer"), QStringLiteral("style"), QStringLiteral("background_style"),
          QStringLiteral("locked"), QStringLiteral("name")})
        object->update_data(key, value, true);
    object->update_style(QString(), value);
    object->key_action(common_left_change, 1);
    object->register_key_action();
    object->cleanup(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete object;
    return 0;
}
