/*
 * zv_file_icon() checks that the file exists and returns an icon whose engine at first holds only
 * the path. The first request for pixels or sizes builds the real icon from the file, and drawing
 * and size calls are passed on to it. A missing file gives a null icon without an engine.
 */
#include "zv_file_icon.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>

#include <memory>

namespace {

// Loads the file into a plain icon the first time it is needed and hands every call to it; its copies
// share that one icon.
class file_icon_engine : public QIconEngine
{
public:
    explicit file_icon_engine(const QString& file) : m_file(std::make_shared<s_file>())
    {
        m_file->path = file;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new file_icon_engine(*this); }
    QString key() const override { return QStringLiteral("zv_file_icon"); }
    void virtual_hook(int id, void* data) override
    {
        // Qt passes the argument untyped, so each case must cast it to the type that belongs to
        // its id; ids not handled here go to the base class.
        switch (id) {
        case QIconEngine::IsNullHook:
            // Whether the file is there, without reading it.
            *reinterpret_cast<bool*>(data) = !QFileInfo::exists(m_file->path);
            break;
        case QIconEngine::AvailableSizesHook: {
            auto* argument = reinterpret_cast<QIconEngine::AvailableSizesArgument*>(data);
            argument->sizes = icon().availableSizes(argument->mode, argument->state);
            break;
        }
        case QIconEngine::ScaledPixmapHook: {
            auto* argument = reinterpret_cast<QIconEngine::ScaledPixmapArgument*>(data);
            argument->pixmap =
                icon().pixmap(argument->size * argument->scale, argument->mode, argument->state);
            break;
        }
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    struct s_file
    {
        QString path;
        QIcon icon;
        bool loaded = false;
    };

    // Const because availableSizes() is const; loading changes only the shared s_file behind the
    // pointer, not the engine itself.
    const QIcon& icon() const
    {
        // The flag decides, not the icon's content, so the icon is built once even when it comes
        // out null.
        if (!m_file->loaded) {
            m_file->icon = QIcon(m_file->path);
            m_file->loaded = true;
        }
        return m_file->icon;
    }

    std::shared_ptr<s_file> m_file;
};

} // namespace

QIcon zv_file_icon(const QString& file)
{
    return QFileInfo::exists(file) ? QIcon(new file_icon_engine(file)) : QIcon();
}
