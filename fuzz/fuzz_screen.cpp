// Reads arbitrary screen data into a screen, shows it in both scenes, applies a value under a tag taken
// from the input, walks undo and redo, and leaves: damaged data must never crash, and the object list
// rebuilt from the objects must hold every object that was read.
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsScene>

#include <cstddef>
#include <cstdint>

#include "zv_screen.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QStringList parts = input.split(QLatin1String("\n--\n"));
    const QString screen_data = parts.value(0);
    const QString tag = parts.value(1);
    const QString value = parts.value(2);

    QGraphicsScene edit_scene(0, -15, 800, 600);
    QGraphicsScene preview_scene(0, -15, 800, 600);
    {
        zv_screen screen(nullptr, screen_data, QString(), QString(), &edit_scene, &preview_scene,
                         QStringLiteral("ref"), false);
        const QString rebuilt = screen.object_list_text();
        for (const QPointer<zv_object>& ob : screen.m_object_list) {
            if (ob && !rebuilt.contains(ob->m_id))
                __builtin_trap();
        }
        screen.select(true);
        screen.update_data(tag, value, false);
        s_undo_change entry;
        entry.tag = entry.undo_tag = tag;
        entry.data = value;
        entry.undo_data = QString();
        screen.m_undo_list.append(entry);
        screen.m_undo_position = 1;
        screen.undo();
        screen.redo();
        screen.select_all();
        screen.align_h_center();
        screen.distribute_v();
        screen.select(false);
        screen.wipe_changes();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
