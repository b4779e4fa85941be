// A client that the crash tests kill: it logs on (personal database or a station), renames records in
// the content page's found table, saves one of the renames when told to, says "ready" and waits.
// Arguments: data folder, connection record (empty for the personal database), then pairs of an old
// and a new name (or a screen change, below); one starting with "save:" is saved before the next is typed.
#include "../common/zv_station_client.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_password_store.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    zv_password_store::set_available(false);
    zv_modal::set_handler([](const s_modal_request&) {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        return answer;
    });
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    zv_string specification;
    if (!specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt")))
        return 3;
    const QString folder = arguments.at(1);
    const QString record = arguments.at(2).isEmpty()
                               ? "<connection_id>local_id</connection_id><connection_name>My database"
                                 "</connection_name>"
                               : arguments.at(2);
    QDir().mkpath(folder);
    zv_connect connection(nullptr, record, arguments.at(2).isEmpty() ? 0 : 1, folder,
                          specification.get_string("connection_strings"));
    if (!connection.m_database_cache.local_database && !zv_log_on_and_wait(connection))
        return 4;
    zv_dock view("View", nullptr, specification.m_text, QList<zv_connect*>{&connection},
                 connection.m_connection.get_string("connection_id"), QString());
    if (view.m_connection_index < 0)
        view.make_connection(0);
    auto* page = qobject_cast<zv_page_content*>(view.page("page_content"));
    if (!page)
        return 5;
    for (int i = 3; i + 1 < arguments.size(); i += 2) {
        // A screen change: "screen:" + the content's zvid, then "<screen zvid>|<tag>|<value>".
        if (arguments.at(i).startsWith("screen:")) {
            QString change = arguments.at(i + 1);
            const bool save = change.startsWith("save:");
            const QStringList parts = change.remove(0, save ? 5 : 0).split('|');
            if (!page->m_edit || parts.size() != 3)
                return 8;
            page->view_button_slot(arguments.at(i).mid(7));
            page->m_edit->add_change_to_queue(parts.at(0), QString(), parts.at(1), parts.at(2), QString(),
                                              QString());
            if (save && !page->check_for_save(false))
                return 7;
            continue;
        }
        const int row = zv_found_row(page->m_found_table, arguments.at(i));
        if (row < 0)
            return 6;
        QString name = arguments.at(i + 1);
        const bool save = name.startsWith("save:");
        page->m_found_table->item(row, 2)->setText(name.remove(0, save ? 5 : 0));
        if (save && !page->check_for_save(false))
            return 7;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
