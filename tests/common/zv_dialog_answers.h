// Answers for the modal seam in page tests: each question takes the next button (Yes when the list
// is empty), each file dialog the next path, each text question the next text; a print dialog is
// accepted (unless the next button says otherwise) and a preview paints once, both into print_file;
// a web address opens as urls_open says; every request is kept.
#pragma once

#include "zv_modal.h"

#include <QPrinter>

#include <QList>
#include <QStringList>

struct zv_dialog_answers
{
    QList<QMessageBox::StandardButton> buttons;
    QStringList paths;
    // Each one-line text question takes the next text.
    QStringList texts;
    // Where print dialogs that are accepted and previews print to; without it nothing is printed.
    QString print_file;
    QList<s_modal_request> asked;
    // Web addresses go to the real desktop call (a test points PATH at an opener of its own).
    bool open_urls_in_person = false;
    // Otherwise a web address is answered as opened (a browser started) or not.
    bool urls_open = false;

    zv_dialog_answers()
    {
        zv_modal::set_handler([this](const s_modal_request& request) {
            asked << request;
            s_modal_answer answer;
            if (request.kind == modal_open_url) {
                if (open_urls_in_person)
                    return zv_modal::ask_in_person(request);
                answer.opened = urls_open;
            } else if (request.kind == modal_print || request.kind == modal_print_preview) {
                // Only ever onto the test's PDF file, never a printer of the machine.
                const bool accepted = buttons.isEmpty() || buttons.takeFirst() == QMessageBox::Ok;
                const bool print = accepted && !print_file.isEmpty() && request.printer;
                answer.button = print ? QMessageBox::Ok : QMessageBox::Cancel;
                if (print) {
                    request.printer->setOutputFormat(QPrinter::PdfFormat);
                    request.printer->setOutputFileName(print_file);
                    if (request.paint)
                        request.paint(request.printer);
                }
            } else if (request.kind == modal_question) {
                answer.button = buttons.isEmpty() ? QMessageBox::Yes : buttons.takeFirst();
            } else if (request.kind == modal_text) {
                // Cancelled once the texts run out.
                answer.button = texts.isEmpty() ? QMessageBox::Cancel : QMessageBox::Ok;
                if (!texts.isEmpty())
                    answer.text = texts.takeFirst();
            } else if (!paths.isEmpty()) {
                answer.paths << paths.takeFirst();
            }
            return answer;
        });
    }
    ~zv_dialog_answers() { zv_modal::set_handler(nullptr); }
    zv_dialog_answers(const zv_dialog_answers&) = delete;
    zv_dialog_answers& operator=(const zv_dialog_answers&) = delete;
};
