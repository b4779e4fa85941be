/*
 * Turns modal questions into requests, sends them through one gate and hands back the matching
 * part of the answer. The public calls fill in an s_modal_request for ask(), which gives it to the
 * handler when one is set and otherwise to ask_person(), where the Qt dialog runs. There a
 * dialog_waits object counts the nesting and hides boxes that keep on top; waiting(),
 * may_show_on_top() and hide_on_top() work on the same count and list. exec() runs a caller's own
 * dialog in the same frame but does not ask the handler. Links leave ask_person() before any of
 * this bookkeeping starts.
 */
#include "zv_modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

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
    // Without a failed call there is nobody to tell, so watching would gain nothing.
    if (!request.failed || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // The process outlives this call and perhaps the window that asked, so the application owns it
    // until one of the handlers below deletes it.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Started ahead of the process, so the time measured includes the launch; shared with the
    // finished handler, which runs after this function has returned.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // A copy, because request may be gone by the time a handler runs.
    const std::function<void()> failed = request.failed;
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         // A process that never started sends no finished signal, so it is
                         // reported and deleted here. Other errors, a crash among them, are left
                         // to the finished handler; acting on them here too would report one
                         // failure twice.
                         if (error != QProcess::FailedToStart)
                             return;
                         failed();
                         process->deleteLater();
                     });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process, failed, started](int code, QProcess::ExitStatus status) {
                         // An exit with code 3 after 800 ms calls failed; the same code after
                         // 12000 ms does not, since the browser did start. A crash counts as a
                         // failure whatever its code.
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

// The boxes put aside while dialogs wait, and how many wait, one in another.
struct s_waiting
{
    int dialogs = 0;
    // Weak pointers: a box may be deleted while it is hidden, and its entry then reads as null.
    QList<QPointer<QWidget>> aside;
};

s_waiting& waiting_state()
{
    static s_waiting state;
    return state;
}

// A window that keeps on top of the others without waiting for an answer itself.
bool keeps_on_top(const QWidget* window)
{
    // Modal windows are left out, so a dialog that waits already is not hidden by one opened on
    // top of it.
    return window->isWindow() && (window->windowFlags() & Qt::WindowStaysOnTopHint) && !window->isModal();
}

// While it lives a dialog waits: the boxes that keep on top, but for the dialog's own parent windows,
// are put aside, and come back once the last dialog is answered.
class dialog_waits
{
public:
    explicit dialog_waits(const QWidget* parent)
    {
        s_waiting& state = waiting_state();
        ++state.dialogs;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Hidden windows are skipped, so a box that its owner had hidden does not come back by
            // itself later. The window that holds parent stays, since hiding it would take the new
            // dialog's own parent off the screen.
            if (!window->isVisible() || !keeps_on_top(window) || window->isAncestorOf(parent) ||
                window == parent)
                continue;
            window->hide();
            if (!state.aside.contains(window))
                state.aside << window;
        }
    }
    ~dialog_waits()
    {
        s_waiting& state = waiting_state();
        // With one dialog opened from another the count goes 1, 2, 1, 0: closing the inner one
        // stops here, and only the outer one brings the boxes back.
        if (--state.dialogs > 0)
            return;
        // The list is copied and emptied before anything is shown, since showing a window can run
        // code that calls back into this state.
        const QList<QPointer<QWidget>> aside = state.aside;
        state.aside.clear();
        QWidget* last = nullptr;
        for (const QPointer<QWidget>& box : aside)
            if (box) {
                box->show();
                box->raise();
                last = box;
            }
        if (last)
            last->activateWindow();
    }
    dialog_waits(const dialog_waits&) = delete;
    dialog_waits& operator=(const dialog_waits&) = delete;
};

// Where a dialog without a parent of its own belongs: over the dialog that waits already, else over the
// active window, never over a box put aside.
QWidget* dialog_parent(QWidget* parent)
{
    if (parent)
        return parent;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    // A box that keeps on top is about to be hidden by dialog_waits, so it cannot serve as parent;
    // the dialog then gets none.
    return active && !keeps_on_top(active) ? active : nullptr;
}

// Runs the dialog as every box of the seam runs: made modal, in front and active, with the keyboard on
// its default button where that takes the focus, so that Return answers it at once.
int run_dialog(QDialog& dialog)
{
    // A modality the caller chose is kept, for example that of a dialog that blocks only its own
    // window.
    if (!dialog.testAttribute(Qt::WA_SetWindowModality))
        dialog.setWindowModality(Qt::ApplicationModal);
    // exec() does not return until the dialog is closed, so this is queued first and runs in the
    // dialog's own event loop. With the dialog as context, the call is dropped if the dialog is
    // destroyed before.
    QTimer::singleShot(0, &dialog, [&dialog]() {
        dialog.raise();
        dialog.activateWindow();
        QPushButton* chosen = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->isDefault() && button->isVisible())
                chosen = button;
        if (chosen && chosen->focusPolicy() != Qt::NoFocus)
            chosen->setFocus(Qt::ActiveWindowFocusReason);
    });
    return dialog.exec();
}

QMessageBox::StandardButton message_box(const s_modal_request& request, QWidget* parent,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, request.title, request.text, buttons, parent);
    if (request.default_button != QMessageBox::NoButton)
        box.setDefaultButton(request.default_button);
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    // The keys are StandardButton values. button() gives null for a button that the box does not
    // have, so a label for it is skipped.
    for (auto label = request.button_texts.cbegin(); label != request.button_texts.cend(); ++label)
        if (QAbstractButton* button = box.button(QMessageBox::StandardButton(label.key())))
            button->setText(label.value());
    return QMessageBox::StandardButton(run_dialog(box));
}

s_modal_answer ask_person(const s_modal_request& request)
{
    s_modal_answer answer;
    // No dialog waits for a link, so no box needs hiding. openUrl() is tried only when
    // open_watched() returned false, so that a link is not opened twice.
    if (request.kind == modal_open_url) {
        answer.opened = open_watched(request) || QDesktopServices::openUrl(request.url);
        return answer;
    }
    // The parent is settled before boxes are hidden, because hiding can change which window is
    // active. waits stands outside the switch and so outlives the dialogs made in it: the boxes
    // come back after the dialog has gone.
    QWidget* const parent = dialog_parent(request.parent);
    const dialog_waits waits(parent);
    switch (request.kind) {
    case modal_question:
        answer.button = message_box(request, parent, QMessageBox::Question, request.buttons);
        break;
    case modal_information:
        answer.button = message_box(request, parent, QMessageBox::Information, QMessageBox::Ok);
        break;
    case modal_warning:
        answer.button = message_box(request, parent, QMessageBox::Warning, QMessageBox::Ok);
        break;
    case modal_critical:
        answer.button = message_box(request, parent, QMessageBox::Critical, QMessageBox::Ok);
        break;
    case modal_open_file: {
        const QString path =
            QFileDialog::getOpenFileName(parent, request.title, request.folder, request.filter);
        // A cancelled choice gives an empty string; leaving it out keeps paths empty, which is how
        // callers recognise a cancel.
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case modal_open_files:
        answer.paths = QFileDialog::getOpenFileNames(parent, request.title, request.folder, request.filter);
        break;
    case modal_save_file: {
        const QString path =
            QFileDialog::getSaveFileName(parent, request.title, request.folder, request.filter);
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case modal_folder: {
        const QString path = QFileDialog::getExistingDirectory(parent, request.title, request.folder);
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case modal_open_url:
        break;
    case modal_colour:
        answer.colour = QColorDialog::getColor(request.colour, parent, request.title);
        break;
    case modal_text: {
        // The text is empty after Cancel, but also after OK on an empty line; accepted tells the
        // two apart.
        bool accepted = false;
        answer.text = QInputDialog::getText(parent, request.title, request.text, QLineEdit::Normal,
                                            request.initial, &accepted);
        answer.button = accepted ? QMessageBox::Ok : QMessageBox::Cancel;
        break;
    }
    case modal_integer: {
        bool ok = false;
        // On Cancel this gives the starting value back, so the button must be read as well.
        answer.value = QInputDialog::getInt(parent, request.title, request.text, request.value,
                                            request.minimum, request.maximum, request.step, &ok);
        answer.button = ok ? QMessageBox::Ok : QMessageBox::Cancel;
        break;
    }
    case modal_print: {
        QPrintDialog dialog(request.printer, parent);
        dialog.setWindowTitle(request.title);
        answer.button = dialog.exec() == QDialog::Accepted ? QMessageBox::Ok : QMessageBox::Cancel;
        break;
    }
    case modal_print_preview: {
        QPrintPreviewDialog dialog(request.printer, parent);
        // The preview can ask for its pages again, as when the layout changes, so paint must be
        // able to draw them more than once.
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
    // Resolved here rather than in ask_person(), so a handler sees the same folder that the dialog
    // would start from.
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
    // With the home /home/user, "report.pdf" becomes /home/user/report.pdf; an absolute path is
    // returned as it is.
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
    // A handler is called without dialog_waits, so its answer neither raises the count behind
    // waiting() nor hides a box.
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
    // Cancel gives an empty list, on which first() must not be called.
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
    // True says that the link was handed on, not that a page appeared. failed can still be called
    // afterwards, so what it captures must live beyond this call.
    return ask(request).opened;
}

s_modal_answer zv_modal::ask_in_person(const s_modal_request& request)
{
    // Goes past the handler check, so a handler can call this without being called again itself.
    return ask_person(request);
}

int zv_modal::exec(QDialog& dialog)
{
    const dialog_waits waits(dialog.parentWidget());
    return run_dialog(dialog);
}

bool zv_modal::waiting()
{
    return waiting_state().dialogs > 0;
}

// False hands the showing over: the box is listed and ~dialog_waits() shows it, so the caller must
// leave it hidden.
bool zv_modal::may_show_on_top(QWidget* box)
{
    s_waiting& state = waiting_state();
    if (state.dialogs == 0)
        return true;
    if (!state.aside.contains(box))
        state.aside << box;
    return false;
}

void zv_modal::hide_on_top(QWidget* box)
{
    // Without this, a box closed while a dialog waits would pop up again once the dialog is
    // answered.
    waiting_state().aside.removeAll(box);
    box->hide();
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
    // On a cancel chosen keeps the value the caller gave it.
    if (answer.button != QMessageBox::Ok)
        return false;
    // A handler can answer with any number, so the range is enforced here too: for 0 to 100, an
    // answer of 150 becomes 100.
    chosen = qBound(minimum, answer.value, maximum);
    return true;
}
