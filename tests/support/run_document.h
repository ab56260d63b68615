// Reading a run document in tests: parsed with RapidJSON, checked against docs/run.schema.json,
// and compared with the CSV reports of the same run.
#pragma once
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace kv::test {

// The document parsed (invalid UTF-8 is a parse error); a parse error or a departure from the
// schema is a test failure naming where it is.
rapidjson::Document ParseRunDocument(const std::string& text);
// Empty when the document follows the schema; otherwise what departs from it and where.
std::string SchemaErrors(const rapidjson::Document& document);

// The records of a CSV report (lines that begin with a digit), split at the separator, each with
// the "Trace File: " name of the block it stands in (the last of the block's names).
struct CsvRecord {
  std::string trace;
  std::vector<std::string> fields;
};
std::vector<CsvRecord> CsvRecords(const std::string& text, char separator = ';');

// Every figure of the document against the reports in the folder the run wrote (one run's blocks):
// the frames of each trace file, each table row by row, the duplicate events, the hop counts.
void ExpectDocumentMatchesReports(const rapidjson::Document& document, const TempDir& dir);

}  // namespace kv::test
