// The disk as a power loss may leave it, from the file operations that a program made through the
// table's file layer (zv_table_files): shared by the crash tests of the table store and of the file of
// unsent changes.
#ifndef ZV_POWER_LOSS_DISK_H
#define ZV_POWER_LOSS_DISK_H

#include "zv_table_files.h"

#include <QByteArray>
#include <QMap>

#include <algorithm>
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
// number of the later ones in order (or, on a disk that writes out of order, each of the later ones kept
// or not apart from the others, what a write not kept would have covered reading as zeros); of the
// folder's changes of names since its last sync any may be kept, each apart. The table removes temporary
// files unread, so their names and contents are not varied (a temporary file's rename into place is).
class zv_disk
{
public:
    // Each write after a file's last sync lands or not apart from the others. With more of them than
    // all_subsets_up_to, not every choice is made: those that keep all but one or two of them, each run
    // of them kept in order, and a fixed number drawn at random.
    void set_out_of_order(bool out_of_order) { m_out_of_order = out_of_order; }
    static constexpr int all_subsets_up_to = 8;
    static constexpr int drawn_subsets = 48;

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
            // Then, for each file with writes not yet synced, each choice of them kept.
            std::vector<std::pair<QByteArray, int>> varied;
            std::vector<std::vector<std::vector<bool>>> choices;
            for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
                const s_file& file = m_files[size_t(it.value())];
                if (!is_temporary(it.key()) && file.synced < int(file.changes.size())) {
                    varied.push_back({it.key(), it.value()});
                    choices.push_back(kept_choices(int(file.changes.size()) - file.synced));
                }
            }
            std::vector<size_t> chosen(varied.size(), 0);
            for (;;) {
                std::map<QByteArray, QByteArray> state;
                for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
                    const s_file& file = m_files[size_t(it.value())];
                    std::vector<bool> kept(file.changes.size(), true);
                    for (size_t v = 0; v < varied.size(); ++v) {
                        if (varied[v].first == it.key()) {
                            const std::vector<bool>& later = choices[v][chosen[v]];
                            std::copy(later.begin(), later.end(), kept.begin() + file.synced);
                        }
                    }
                    state[it.key()] = content(file, kept);
                }
                result.push_back(state);
                size_t v = 0;
                while (v < varied.size()) {
                    if (++chosen[v] < choices[v].size()) {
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
    // The choices of which of count later writes are kept: in order, each number of them; out of order,
    // each subset (or, of many, a spread of them).
    std::vector<std::vector<bool>> kept_choices(int count) const
    {
        std::vector<std::vector<bool>> result;
        const auto run = [count](int kept) {
            std::vector<bool> choice(size_t(count), false);
            std::fill(choice.begin(), choice.begin() + kept, true);
            return choice;
        };
        for (int kept = 0; kept <= count; ++kept) {
            result.push_back(run(kept));
        }
        if (!m_out_of_order) {
            return result;
        }
        if (count <= all_subsets_up_to) {
            result.clear();
            for (quint32 mask = 0; mask < (1U << count); ++mask) {
                std::vector<bool> choice(size_t(count), false);
                for (int i = 0; i < count; ++i) {
                    choice[size_t(i)] = (mask >> i) & 1U;
                }
                result.push_back(choice);
            }
            return result;
        }
        for (int kept = 1; kept <= count; ++kept) {
            for (int lost = 0; lost < kept; ++lost) {
                std::vector<bool> choice = run(kept);
                choice[size_t(lost)] = false;
                result.push_back(choice);
                if (lost + 1 < kept) {
                    choice[size_t(lost + 1)] = false;
                    result.push_back(choice);
                }
            }
        }
        quint32 seed = quint32(count) * 2654435761U;
        for (int drawn = 0; drawn < drawn_subsets; ++drawn) {
            std::vector<bool> choice(size_t(count), false);
            for (int i = 0; i < count; ++i) {
                seed = seed * 1664525U + 1013904223U;
                choice[size_t(i)] = (seed >> 16) & 1U;
            }
            result.push_back(choice);
        }
        return result;
    }
    // The file's content with the changes marked kept; a write beyond the end fills what lies between
    // with zeros, as a write not kept leaves it.
    static QByteArray content(const s_file& file, const std::vector<bool>& kept)
    {
        QByteArray bytes;
        for (size_t i = 0; i < file.changes.size(); ++i) {
            if (!kept[i]) {
                continue;
            }
            const s_change& change = file.changes[i];
            if (change.truncate) {
                bytes.resize(int(qMin<qint64>(change.offset, bytes.size())));
                bytes.append(QByteArray(int(change.offset) - bytes.size(), '\0'));
            } else {
                if (bytes.size() < change.offset + change.bytes.size()) {
                    const int before = bytes.size();
                    bytes.resize(int(change.offset + change.bytes.size()));
                    memset(bytes.data() + before, 0, size_t(bytes.size() - before));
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
    bool m_out_of_order = false;
};

} // namespace zv_power_loss

#endif // ZV_POWER_LOSS_DISK_H
