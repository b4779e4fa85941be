/*
 * Records help topics and answers with a fixed splitter position, 1,2, to look for in saved
 * settings.
 */
#pragma once
#include "stub_page.h"

class zv_page_help : public stub_page
{
    Q_OBJECT

public:
    using stub_page::stub_page;
    void show_help(QString topic) { note(QStringLiteral("show_help:") + topic); }
    QString find_splitter_position() { return QStringLiteral("<help_splitter>1,2</help_splitter>"); }
};
