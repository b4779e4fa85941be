// Hands arbitrary station pushes to a logged-on home page: short, malformed or hostile data must give
// the page's behaviour or nothing, never a crash. The input's first byte picks the push type; the rest
// is the data, so a mutated exam or status record reaches the handler that reads it.
#include <QApplication>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "zv_page_me.h"

namespace {

std::unique_ptr<zv_page_me> g_page;

const char* const push_types[] = {"live_result_info", "live_result_summary_update",
                                  "db_user_pause",    "db_force_pause",
                                  "db_force_finish",  "db_user_log_on",
                                  "db_user_log_off",  "status_information"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    g_page = std::make_unique<zv_page_me>(
        nullptr,
        QStringLiteral("<exam_status_list>a|b|c|d</exam_status_list><logged_on_list>off|on</logged_on_list>"
                       "<agent_list>x,y</agent_list><platform_list>p,q</platform_list>"));
    g_page->m_my_details.user_type = 5;
    g_page->m_station_address = QStringLiteral("127.0.0.1");
    g_page->update_db_settings(QStringLiteral("<date_format_long_no_day>d MMM yyyy</date_format_long_no_day>"
                                              "<show_live_button>1</show_live_button>"));
    g_page->display_main_screen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 256 * 1024)
        return 0;
    const QString type = QString::fromLatin1(push_types[data[0] % 8]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
    g_page->data_available_slot(type, text);
    g_page->get_live_user_info_slot(text.left(40));
    // The page keeps what one log-on gathers; start afresh now and then so that it stays small.
    if (g_page->m_live_results.size() + g_page->m_paused_results.size() + g_page->m_users.size() > 2000) {
        g_page->clear();
        g_page->m_my_details.user_type = 5;
        g_page->update_db_settings(QStringLiteral("<date_format_long_no_day>d</date_format_long_no_day>"));
        g_page->display_main_screen();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
