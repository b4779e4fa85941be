#include "zv_modal.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

// A browser that ends with a failure this soon after its start did not start.
constexpr int watched_start_ms = 10000;

zv_modal::handler& test_handler()
{
    static zv_modal::handler answer;
    return answer;
}

// A web address handed to xdg-open, whose end is watched: a browser that cannot start (one that refuses
// to run as root, say) makes it fail within moments, which the desktop's own call would not report.
// False where this cannot be done, for the desktop's call to take over.
bool open_watched(const s_modal_request& request)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString scheme = request.url.scheme();
    if (!request.failed || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    const std::function<void()> failed = request.failed;
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         failed();
                         process->deleteLater();
                     });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process, failed, started](int code, QProcess::ExitStatus status) {
                         if ((code != 0 || status != QProcess::NormalExit) &&
                             started->elapsed() < watched_start_ms)
                             failed();
                         process->deleteLater();
                     });
    process->start(opener, {request.url.toString()});
    return true;
#else
    Q_UNUSED(request)
    return false;
#endif
}

s_modal_answer ask_person(const s_modal_request& request)
{
    s_modal_answer answer;
    switch (request.kind) {
    case modal_question: {
        if (request.button_texts.isEmpty() && request.details.isEmpty()) {
            answer.button = QMessageBox::question(request.parent, request.title, request.text,
                                                  request.buttons, request.default_button);
            break;
        }
        QMessageBox box(QMessageBox::Question, request.title, request.text, request.buttons, request.parent);
        box.setDefaultButton(request.default_button);
        if (!request.details.isEmpty())
            box.setDetailedText(request.details);
        for (auto label = request.button_texts.cbegin(); label != request.button_texts.cend(); ++label)
            if (QAbstractButton* button = box.button(QMessageBox::StandardButton(label.key())))
                button->setText(label.value());
        answer.button = QMessageBox::StandardButton(box.exec());
        break;
    }
    case modal_information:
        answer.button = QMessageBox::information(request.parent, request.title, request.text);
        break;
    case modal_warning:
        answer.button = QMessageBox::warning(request.parent, request.title, request.text);
        break;
    case modal_critical:
        answer.button = QMessageBox::critical(request.parent, request.title, request.text);
        break;
    case modal_open_file: {
        const QString path =
            QFileDialog::getOpenFileName(request.parent, request.title, request.folder, request.filter);
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case modal_open_files:
        answer.paths =
            QFileDialog::getOpenFileNames(request.parent, request.title, request.folder, request.filter);
        break;
    case modal_save_file: {
        const QString path =
            QFileDialog::getSaveFileName(request.parent, request.title, request.folder, request.filter);
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case modal_folder: {
        const QString path = QFileDialog::getExistingDirectory(request.parent, request.title, request.folder);
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case modal_open_url:
        answer.opened = open_watched(request) || QDesktopServices::openUrl(request.url);
        break;
    case modal_colour:
        answer.colour = QColorDialog::getColor(request.colour, request.parent, request.title);
        break;
    case modal_text: {
        bool accepted = false;
        answer.text = QInputDialog::getText(request.parent, request.title, request.text, QLineEdit::Normal,
                                            request.initial, &accepted);
        answer.button = accepted ? QMessageBox::Ok : QMessageBox::Cancel;
        break;
    }
    case modal_integer: {
        bool ok = false;
        answer.value = QInputDialog::getInt(request.parent, request.title, request.text, request.value,
                                            request.minimum, request.maximum, request.step, &ok);
        answer.button = ok ? QMessageBox::Ok : QMessageBox::Cancel;
        break;
    }
    case modal_print: {
        QPrintDialog dialog(request.printer, request.parent);
        dialog.setWindowTitle(request.title);
        answer.button = dialog.exec() == QDialog::Accepted ? QMessageBox::Ok : QMessageBox::Cancel;
        break;
    }
    case modal_print_preview: {
        QPrintPreviewDialog dialog(request.printer, request.parent);
        const auto paint = request.paint;
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [paint](QPrinter* printer) {
            if (paint)
                paint(printer);
        });
        dialog.exec();
        break;
    }
    }
    return answer;
}

s_modal_request message(e_modal_kind kind, QWidget* parent, const QString& title, const QString& text)
{
    s_modal_request request;
    request.kind = kind;
    request.parent = parent;
    request.title = title;
    request.text = text;
    return request;
}

s_modal_request file_request(e_modal_kind kind, QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter)
{
    s_modal_request request = message(kind, parent, title, QString());
    request.folder = zv_modal::start_folder(folder);
    request.filter = filter;
    return request;
}

} // namespace

QString zv_modal::start_folder(const QString& folder)
{
    // The program runs in its own folder: a dialog given no folder, or a bare file name, would open there.
    if (folder.isEmpty())
        return QDir::homePath();
    if (QDir::isRelativePath(folder))
        return QDir::homePath() + QLatin1Char('/') + folder;
    return folder;
}

void zv_modal::set_handler(handler answer)
{
    test_handler() = std::move(answer);
}

s_modal_answer zv_modal::ask(const s_modal_request& request)
{
    if (test_handler())
        return test_handler()(request);
    return ask_person(request);
}

QMessageBox::StandardButton zv_modal::question(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton default_button)
{
    s_modal_request request = message(modal_question, parent, title, text);
    request.buttons = buttons;
    request.default_button = default_button;
    return ask(request).button;
}

QMessageBox::StandardButton zv_modal::question(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton default_button,
                                               const QHash<int, QString>& button_texts)
{
    s_modal_request request = message(modal_question, parent, title, text);
    request.buttons = buttons;
    request.default_button = default_button;
    request.button_texts = button_texts;
    return ask(request).button;
}

QMessageBox::StandardButton zv_modal::question_with_details(QWidget* parent, const QString& title,
                                                            const QString& text, const QString& details,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::StandardButton default_button)
{
    s_modal_request request = message(modal_question, parent, title, text);
    request.buttons = buttons;
    request.default_button = default_button;
    request.details = details;
    return ask(request).button;
}

void zv_modal::information(QWidget* parent, const QString& title, const QString& text)
{
    ask(message(modal_information, parent, title, text));
}

void zv_modal::warning(QWidget* parent, const QString& title, const QString& text)
{
    ask(message(modal_warning, parent, title, text));
}

void zv_modal::critical(QWidget* parent, const QString& title, const QString& text)
{
    ask(message(modal_critical, parent, title, text));
}

QString zv_modal::open_file_name(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter)
{
    const QStringList paths = ask(file_request(modal_open_file, parent, title, folder, filter)).paths;
    return paths.isEmpty() ? QString() : paths.first();
}

QStringList zv_modal::open_file_names(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter)
{
    return ask(file_request(modal_open_files, parent, title, folder, filter)).paths;
}

QString zv_modal::save_file_name(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter)
{
    const QStringList paths = ask(file_request(modal_save_file, parent, title, folder, filter)).paths;
    return paths.isEmpty() ? QString() : paths.first();
}

QString zv_modal::folder_name(QWidget* parent, const QString& title, const QString& folder)
{
    const QStringList paths = ask(file_request(modal_folder, parent, title, folder, QString())).paths;
    return paths.isEmpty() ? QString() : paths.first();
}

QString zv_modal::text(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                       bool* accepted)
{
    s_modal_request request = message(modal_text, parent, title, label);
    request.initial = initial;
    const s_modal_answer answer = ask(request);
    if (accepted)
        *accepted = answer.button == QMessageBox::Ok;
    return answer.text;
}

bool zv_modal::print(QWidget* parent, QPrinter* printer, const QString& title)
{
    s_modal_request request = message(modal_print, parent, title, QString());
    request.printer = printer;
    return ask(request).button == QMessageBox::Ok;
}

void zv_modal::print_preview(QWidget* parent, QPrinter* printer, std::function<void(QPrinter*)> paint)
{
    s_modal_request request = message(modal_print_preview, parent, QString(), QString());
    request.printer = printer;
    request.paint = std::move(paint);
    ask(request);
}

bool zv_modal::open_url(const QUrl& url, std::function<void()> failed)
{
    s_modal_request request;
    request.kind = modal_open_url;
    request.url = url;
    request.failed = std::move(failed);
    return ask(request).opened;
}

s_modal_answer zv_modal::ask_in_person(const s_modal_request& request)
{
    return ask_person(request);
}

QColor zv_modal::colour(QWidget* parent, const QColor& initial)
{
    s_modal_request request;
    request.kind = modal_colour;
    request.parent = parent;
    request.colour = initial;
    return ask(request).colour;
}

bool zv_modal::integer(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
                       int maximum, int step, int& chosen)
{
    s_modal_request request = message(modal_integer, parent, title, label);
    request.value = value;
    request.minimum = minimum;
    request.maximum = maximum;
    request.step = step;
    const s_modal_answer answer = ask(request);
    if (answer.button != QMessageBox::Ok)
        return false;
    chosen = qBound(minimum, answer.value, maximum);
    return true;
}
