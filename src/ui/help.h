// The result files window, the nine help pages and the row-24 notice line.
#pragma once
#include "ui/program.h"
#include "ui/bars.h"

namespace kv::ui {

// Lists the report files; F1 opens help page 8; returns on ENTER or ESC.
void ResultFilesWindow(Program& p);
// Configuration form: the caller has prepared a 25-row screen. Run form: saves the monitor
// screen (25 or 50 rows) and gives it back. Start page 1 to 9, 0 meaning 1.
void HelpPages(Program& p, TitleForm form, int startPage);
// Row 24, yellow on blue: kind 3 "Not fully implemented, yet.", kind 5 the contact line.
void NoticeLine(platform::Screen& s, int kind);

}  // namespace kv::ui
