// The disk as a power loss may leave it, from the file operations that a program made through the
// table's file layer (zv_table_files): shared by the crash tests of the table store and of the file of
// unsent changes.
#ifndef ZV_POWER_LOSS_DISK_H
#define ZV_POWER_LOSS_DISK_H

#include "zv_table_files.h"

#include <QByteArray>
#include <QMap>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace zv_power_loss {

inline bool is_temporary(const QByteArray& name)
{
    return name.endsWith(zv_table_files::temporary_suffix);
}

struct s_operation
{
    QByteArray kind;
    QByteArray name;
    QByteArray target;
    qint64 offset = 0;
    QByteArray bytes;
};

// An operation as the file layer tells it, named by the file's own name (a folder sync by ".").
inline s_operation observed(const zv_table_files::s_file_operation& operation)
{
    static const char* const kinds[] = {"create", "write",  "truncate",    "sync",
                                        "rename", "remove", "sync_folder", "sync_all"};
    const auto name_of = [](const QByteArray& path) {
        const int slash = path.lastIndexOf('/');
        return slash >= 0 ? path.mid(slash + 1) : path;
    };
    const bool folder =
        operation.kind == zv_table_files::file_sync_folder || operation.kind == zv_table_files::file_sync_all;
    return s_operation{kinds[operation.kind], folder ? QByteArray(".") : name_of(operation.path),
                       name_of(operation.target), operation.offset,
                       operation.bytes ? *operation.bytes : QByteArray()};
}

// The disk as a power loss may leave it: for each file, its writes up to its last sync are kept and any
// number of the later ones in order; of the folder's changes of names since its last sync any may be
// kept, each apart. The table removes temporary files unread, so their names and contents are not
// varied (a temporary file's rename into place is).
class zv_disk
{
public:
    void apply(const s_operation& operation)
    {
        const QByteArray& name = operation.name;
        if (operation.kind == "create") {
            if (m_names.contains(name)) {
                data_of(name).push_back(s_change{true, 0, QByteArray()});
            } else {
                m_files.push_back(s_file());
                change_name(name, int(m_files.size()) - 1);
            }
        } else if (operation.kind == "write") {
            data_of(name).push_back(s_change{false, operation.offset, operation.bytes});
        } else if (operation.kind == "truncate") {
            data_of(name).push_back(s_change{true, operation.offset, QByteArray()});
        } else if (operation.kind == "sync") {
            s_file& file = m_files[size_t(m_names.value(name))];
            file.synced = int(file.changes.size());
        } else if (operation.kind == "rename") {
            const int file = m_names.value(name);
            change_name(name, -1);
            change_name(operation.target, file);
        } else if (operation.kind == "remove") {
            change_name(name, -1);
        } else if (operation.kind == "sync_folder") {
            m_synced_names = m_names;
            m_pending.clear();
        } else if (operation.kind == "sync_all") {
            for (s_file& file : m_files) {
                file.synced = int(file.changes.size());
            }
            m_synced_names = m_names;
            m_pending.clear();
        }
    }

    // A file that was on the disk, synced, before the operations began.
    void seed(const QByteArray& name, const QByteArray& bytes)
    {
        m_files.push_back(s_file());
        m_files.back().changes.push_back(s_change{false, 0, bytes});
        m_files.back().synced = 1;
        m_names.insert(name, int(m_files.size()) - 1);
        m_synced_names = m_names;
    }

    // Every state the disk may hold now, each as file name to content.
    std::vector<std::map<QByteArray, QByteArray>> states() const
    {
        std::vector<std::map<QByteArray, QByteArray>> result;
        const size_t renames = m_pending.size();
        if (renames > 16) {
            return result;
        }
        for (quint32 kept = 0; kept < (1U << renames); ++kept) {
            QMap<QByteArray, int> names = m_synced_names;
            for (size_t i = 0; i < renames; ++i) {
                if ((kept >> i) & 1U) {
                    set_name(names, m_pending[i].first, m_pending[i].second);
                }
            }
            // Temporary files as they are now.
            for (auto it = m_names.constBegin(); it != m_names.constEnd(); ++it) {
                if (is_temporary(it.key())) {
                    names.insert(it.key(), it.value());
                }
            }
            // Then, for each file with writes not yet synced, each number of them kept.
            std::vector<std::pair<QByteArray, int>> varied;
            for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
                const s_file& file = m_files[size_t(it.value())];
                if (!is_temporary(it.key()) && file.synced < int(file.changes.size())) {
                    varied.push_back({it.key(), it.value()});
                }
            }
            std::vector<int> chosen(varied.size(), 0);
            for (;;) {
                std::map<QByteArray, QByteArray> state;
                for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
                    const s_file& file = m_files[size_t(it.value())];
                    int count = int(file.changes.size());
                    for (size_t v = 0; v < varied.size(); ++v) {
                        if (varied[v].first == it.key()) {
                            count = file.synced + chosen[v];
                        }
                    }
                    state[it.key()] = content(file, count);
                }
                result.push_back(state);
                size_t v = 0;
                while (v < varied.size()) {
                    const s_file& file = m_files[size_t(varied[v].second)];
                    if (++chosen[v] <= int(file.changes.size()) - file.synced) {
                        break;
                    }
                    chosen[v] = 0;
                    ++v;
                }
                if (v == varied.size()) {
                    break;
                }
            }
        }
        return result;
    }

private:
    struct s_change
    {
        bool truncate = false;
        qint64 offset = 0;
        QByteArray bytes;
    };
    struct s_file
    {
        std::vector<s_change> changes;
        int synced = 0;
    };

    static void set_name(QMap<QByteArray, int>& names, const QByteArray& name, int file)
    {
        if (file < 0) {
            names.remove(name);
        } else {
            names.insert(name, file);
        }
    }
    void change_name(const QByteArray& name, int file)
    {
        set_name(m_names, name, file);
        if (!is_temporary(name)) {
            m_pending.push_back({name, file});
        }
    }
    std::vector<s_change>& data_of(const QByteArray& name)
    {
        return m_files[size_t(m_names.value(name))].changes;
    }
    static QByteArray content(const s_file& file, int count)
    {
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            const s_change& change = file.changes[size_t(i)];
            if (change.truncate) {
                bytes.resize(int(qMin<qint64>(change.offset, bytes.size())));
                bytes.append(QByteArray(int(change.offset) - bytes.size(), '\0'));
            } else {
                if (bytes.size() < change.offset + change.bytes.size()) {
                    bytes.resize(int(change.offset + change.bytes.size()));
                }
                memcpy(bytes.data() + change.offset, change.bytes.constData(), size_t(change.bytes.size()));
            }
        }
        return bytes;
    }

    std::vector<s_file> m_files;
    QMap<QByteArray, int> m_names;
    QMap<QByteArray, int> m_synced_names;
    // Changes of names since the folder was last synced: the name and its file, -1 for none.
    std::vector<std::pair<QByteArray, int>> m_pending;
};

} // namespace zv_power_loss

#endif // ZV_POWER_LOSS_DISK_H
