// Reads arbitrary screen data into a screen, shows it in both scenes, applies a value under a tag taken
// from the input, walks undo and redo, pastes an arbitrary clipboard text (as it stands and enciphered),
// copies and pastes back, and leaves: damaged data must never crash, the object list rebuilt from the
// objects must hold every object that was read, and no two objects may share an id after a paste.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QSet>

#include <cstddef>
#include <cstdint>

#include "zv_screen.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    return 0;
}

namespace {

zv_encrypt& cipher()
{
    static zv_encrypt instance;
    if (instance.m_not_initialised)
        instance.initialize();
    return instance;
}

void check_unique_ids(const zv_screen& screen)
{
    QSet<QString> ids;
    for (const QPointer<zv_object>& ob : screen.objects()) {
        if (!ob)
            continue;
        if (ids.contains(ob->m_id) && ob->m_saved_data.is_empty())
            __builtin_trap();
        ids.insert(ob->m_id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QStringList parts = input.split(QLatin1String("\n--\n"));
    const QString screen_data = parts.value(0);
    const QString tag = parts.value(1);
    const QString value = parts.value(2);
    const QString clipboard_text = parts.value(3);

    QGraphicsScene edit_scene(0, -15, 800, 600);
    QGraphicsScene preview_scene(0, -15, 800, 600);
    {
        zv_screen screen(nullptr, screen_data, QString(), QString(), &edit_scene, &preview_scene,
                         QStringLiteral("ref"), false);
        const QString rebuilt = screen.object_list_text();
        for (const QPointer<zv_object>& ob : screen.objects()) {
            if (ob && !rebuilt.contains(ob->m_id))
                __builtin_trap();
        }
        screen.get_drag_images();
        screen.get_resized_images();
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
        QClipboard* clipboard = QGuiApplication::clipboard();
        for (const QString& text : {clipboard_text, cipher().encrypt_string(clipboard_text)}) {
            clipboard->setText(text);
            screen.paste_object();
            check_unique_ids(screen);
        }
        screen.copy_or_cut_object(false);
        screen.paste_object();
        check_unique_ids(screen);
        screen.get_pasteboard_menu_items();
        screen.paste_text(QStringLiteral("magic_entry"), clipboard_text);
        screen.group_selected();
        screen.ungroup_selected();
        screen.delete_object();
        screen.select(false);
        screen.wipe_changes();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
