#include "zv_media_player.h"

#include "zv_media_backend.h"
#include "zv_string.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QTimer>

#include <memory>

namespace {

// The media module: where it is, and once looked up its entry point or why there is none.
struct s_media_module
{
    QString file;
    bool tried = false;
    zv_media_make_backend_call make = nullptr;
    QString fault;
};

s_media_module& media_module()
{
    static s_media_module module;
    return module;
}

// The module's entry point, looked up on the first call and logged once when it cannot be loaded.
zv_media_make_backend_call backend_maker(QString* fault)
{
    s_media_module& module = media_module();
    if (!module.tried) {
        module.tried = true;
        const QString path = module.file.isEmpty() ? QCoreApplication::applicationDirPath() +
                                                         QStringLiteral("/../lib/libzv_media.so")
                                                   : module.file;
        // Loaded for the rest of the run (QLibrary unloads only when told): its players may live as long.
        QLibrary library(path);
        module.make = reinterpret_cast<zv_media_make_backend_call>(library.resolve(ZV_MEDIA_MAKE_BACKEND));
        if (!module.make) {
            module.fault = QStringLiteral("the media module could not be loaded: ") + library.errorString();
            zv_string().log_event(sev_warning, module.fault, event_editor);
        }
    }
    *fault = module.fault;
    return module.make;
}

class zv_module_media_player : public zv_media_player
{
public:
    zv_module_media_player()
    {
        if (const zv_media_make_backend_call make = backend_maker(&m_fault))
            m_backend.reset(make([this](const QString& reason) { report(reason); }));
    }

    void set_file(const QString& path) override
    {
        m_path = path;
        if (m_backend)
            m_backend->set_file(path);
    }
    void play() override
    {
        if (m_backend)
            m_backend->play();
        else
            // Told after the call, as the back end tells its faults.
            QTimer::singleShot(0, this, [this] { report(m_fault); });
    }
    void pause() override
    {
        if (m_backend)
            m_backend->pause();
    }
    void stop() override
    {
        if (m_backend)
            m_backend->stop();
    }
    e_play_state state() const override
    {
        return m_backend ? static_cast<e_play_state>(m_backend->state()) : stopped;
    }
    qint64 position() const override { return m_backend ? m_backend->position() : 0; }
    void set_muted(bool muted) override
    {
        if (m_backend)
            m_backend->set_muted(muted);
    }
    QGraphicsObject* video_output(QGraphicsItem* parent, const QSizeF& size) override
    {
        return m_backend ? m_backend->video_output(parent, size) : nullptr;
    }
    void release() override
    {
        if (m_backend)
            m_backend->release();
    }

private:
    void report(const QString& reason)
    {
        if (m_path.isEmpty())
            return;
        // One line per failed file: the back end may report the same fault more than once.
        if (m_reported == m_path)
            return;
        m_reported = m_path;
        zv_string().log_event(sev_warning,
                              QStringLiteral("media could not be played: ") + m_path + QStringLiteral(": ") +
                                  reason,
                              event_editor);
        emit failed(m_path, reason);
    }

    QString m_path;
    QString m_reported;
    QString m_fault;
    // Last: it goes first, so that no fault it reports reaches a half-destroyed player.
    std::unique_ptr<zv_media_backend> m_backend;
};

zv_media_player::factory& current_factory()
{
    static zv_media_player::factory make;
    return make;
}

} // namespace

zv_media_player* zv_media_player::make_player()
{
    if (current_factory())
        return current_factory()();
    return new zv_module_media_player;
}

void zv_media_player::set_factory(factory make)
{
    current_factory() = std::move(make);
}

void zv_media_player::set_module_file(const QString& path)
{
    s_media_module fresh;
    fresh.file = path;
    media_module() = fresh;
}
