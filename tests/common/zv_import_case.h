// The message line of an import case's "expected.txt": "message: " then either one spec key, or a
// text in which every {key} stands for that key's spec text. Empty for no message.
#pragma once

#include <QRegularExpression>
#include <QString>

template <typename Text>
QString zv_import_case_message(QString line, Text text)
{
    line = line.mid(QStringLiteral("message: ").size());
    if (line.isEmpty())
        return QString();
    if (!line.contains(QLatin1Char('{')))
        return text(line);
    QString result;
    int from = 0;
    const QRegularExpression key(QStringLiteral("\\{([a-z0-9_]+)\\}"));
    for (auto match = key.globalMatch(line); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        result += line.mid(from, found.capturedStart() - from) + text(found.captured(1));
        from = found.capturedEnd();
    }
    return result + line.mid(from);
}
