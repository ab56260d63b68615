// The run's HTML page: the run document streamed into memory, read back and drawn, so that the
// page of a run and the page of its saved document are the same bytes.
#include "pipeline/run_page.h"

#include <cstdio>
#include <cstdlib>

#include "pipeline/run_document.h"
#include "platform/runtime_error.h"
#include "platform/text_writer.h"
#include "reports/html_page.h"

namespace kv::pipeline {

void WritePage(const std::string& name, std::string_view page, std::string& standardOutput) {
  if (name == "-") {
    standardOutput.assign(page);
    return;
  }
  platform::ReplacingFile file;
  file.Open(name);
  std::fwrite(page.data(), 1, page.size(), file.get());  // a failure shows when the file is finished
  file.Commit();
}

void WriteRunPageFile(RunState& run, const SessionSettings& s, Probe& probe) {
  if (s.HtmlPageName.empty()) return;
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&text, &size);
  if (!memory) platform::RuntimeError(platform::ioerr::kTooManyFiles, s.HtmlPageName, "no memory for the run document");
  WriteRunDocument(memory, run, s, probe);
  std::fclose(memory);
  std::string error;
  const std::string page = reports::HtmlPage(std::string_view(text, size), error);
  std::free(text);
  WritePage(s.HtmlPageName, page, run.page);
}

}  // namespace kv::pipeline
