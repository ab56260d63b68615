// Trace file selection: the scan, sorted rows with size and date, cursor keys, marks and summary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/dir_search.h"
#include "platform/keyboard.h"
#include "support/harness.h"
#include "ui/parameters.h"
#include "ui/selection.h"

namespace kv::test {
namespace {

namespace key = platform::key;

// Reads the fields as local time. The -1 in tm_isdst below leaves it to mktime to work out whether
// daylight saving applies on that date, so a summer and a winter date both come back with the hour
// given here.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// A key of a scripted step: an extended key (0 and its code) or an ordinary character.
struct Press {
  int code;
  bool extended;
};
Press Ext(int code) { return {code, true}; }
Press Chr(int code) { return {code, false}; }

// A temporary directory with files, and the program started in it once the files are there.
struct Selection {
  // Declared before the program so that it outlives it: members are destroyed in reverse order, f
  // first and the directory after it.
  TempDir dir;
  std::unique_ptr<ProgramFixture> f;

  // Writes `size` filler bytes. With `when` at 0 the file keeps the time of its creation, so tests
  // that compare dates must pass one. A name such as "sub/b.trf" needs its directory made
  // beforehand.
  void File(const std::string& name, std::size_t size = 10, std::time_t when = 0) {
    dir.Write(name, std::string(size, 'x'));
    if (when != 0) {
      utimbuf times{when, when};
      utime((dir.path() + "/" + name).c_str(), &times);
    }
  }
  // The reference belongs to the fixture held in f, so a second Start would leave an earlier one
  // dangling. Files meant to be in the list are written before the selection first opens, as the
  // list is not scanned again.
  Program& Start(const std::vector<std::string>& args = {}) {
    f = std::make_unique<ProgramFixture>(args);
    return f->p();
  }
  // The name on a list row (1 to 17).
  std::string NameOn(int row) const {
    // List row 1 is screen row 4, and the name begins at column 8, after the three columns of the
    // mark. Only 16 characters are read, so a longer name comes back cut.
    std::string n = f->Text(8, row + 3, 16);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return n.substr(0, n.find_last_not_of(' ') + 1);
  }
  // The rows highlighted across the whole list width.
  std::vector<int> Highlighted() const {
    std::vector<int> rows;
    for (int row = 1; row <= 17; ++row) {
      bool all = true;
      // All 72 cells from column 5 to 76 must be yellow on blue; a bar that is too short or broken
      // does not count as a highlight.
      for (int c = 5; c <= 76; ++c) all = all && f->AttrAt(c, row + 3) == Attr(14, 1);
      if (all) rows.push_back(row);
    }
    return rows;
  }
  // First shown name and highlighted name, "|" between.
  std::string View() const {
    const auto rows = Highlighted();
    // The "?" stands for no highlighted row or more than one, so every comparison of a view also
    // checks that there is exactly one.
    return NameOn(1) + "|" + (rows.size() == 1 ? NameOn(rows[0]) : "?");
  }
  // Takes the raw character at column 6 of each row, the middle of the three mark columns; an
  // unmarked row gives a blank.
  std::string Marks(int rows) const {
    std::string m;
    for (int r = 1; r <= rows; ++r) m += static_cast<char>(f->CellAt(6, r + 3).ch);
    return m;
  }
  void Key(Press k) {
    if (k.extended)
      f->keys.AddExtended(k.code);
    else
      f->keys.Add(k.code);
  }
};

// The expected 72 characters of a list row from screen column 5: 3 of mark and 16 of name, the
// size right-aligned in 15, " byte(s)", blanks up to offset 47, then the date. For "1234" that is
// 11 blanks and 4 digits. The size may have at most 15 characters, since the subtraction is
// unsigned.
std::string ListRow(const std::string& mark, const std::string& name, const std::string& size,
                    const std::string& date) {
  std::string row = mark + name;
  row.resize(19, ' ');
  row += std::string(15 - size.size(), ' ') + size + " byte(s)";
  row.resize(47, ' ');
  row += date;
  row.resize(72, ' ');
  return row;
}

TEST(Selection, ThreeFilesSortedWithSizeAndLocalDateRunInDirectoryOrder) {
  Selection s;
  s.File("B.TRF", 1234, LocalTime(1996, 11, 2, 9, 5, 8));
  s.File("A.ENF", 70000, LocalTime(1997, 3, 5, 14, 7, 10));
  s.File("C.ENF", 0, LocalTime(2024, 12, 31, 23, 59, 58));
  Program& p = s.Start({"-C:3"});
  std::vector<std::string> rows;
  std::vector<std::uint8_t> attrs;
  // Probes and keys are taken in the order they are queued, so a probe ahead of Esc sees the
  // window while it is still open. The eight rows are list rows 1 to 4, the title in the frame and
  // the three help lines at the bottom.
  s.f->keys.AddProbe([&] {
    for (int r = 1; r <= 4; ++r) rows.push_back(s.f->Text(5, r + 3, 72));
    rows.push_back(s.f->Text(22, 3, 36));
    for (int r = 23; r <= 25; ++r) rows.push_back(s.f->Text(1, r, 79));
    // In order: the highlighted first row, the plain second row, the frame corner, and both ends
    // of the help area.
    attrs = {s.f->AttrAt(5, 4), s.f->AttrAt(76, 5), s.f->AttrAt(3, 3), s.f->AttrAt(1, 23), s.f->AttrAt(80, 25)};
  });
  s.f->keys.Add(key::kEsc);
  ui::TraceFileSelection(p);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], ListRow("   ", "A.ENF", "70000", "1997-03-05  14:07:10"));
  EXPECT_EQ(rows[1], ListRow("   ", "B.TRF", "1234", "1996-11-02  09:05:08"));
  EXPECT_EQ(rows[2], ListRow("   ", "C.ENF", "0", "2024-12-31  23:59:58"));
  EXPECT_EQ(rows[3], std::string(72, ' '));
  EXPECT_EQ(rows[4], "LANdecoder Trace Files (3) (max:100)");
  EXPECT_EQ(rows[5], " Mark one or multiple trace file(s) * Use arrow keys to move UP+DOWN           ");
  EXPECT_EQ(rows[6], " SPACE=Clear/Mark single trace file                                            ");
  EXPECT_EQ(rows[7], " LEFT/RIGHT=Clear/Mark all                        ENTER/ESC=Accept+Close Window");
  EXPECT_EQ(attrs, (std::vector<std::uint8_t>{Attr(14, 1), Attr(7, 6), Attr(14, 6), Attr(12, 3), Attr(12, 3)}));
  // TraceList keeps the directory's order, which the run follows; TraceOrder sorts by name.
  std::vector<std::string> directory;
  // The order of a directory depends on the file system, so it is asked for rather than written
  // down. The pattern "*" serves because this directory holds nothing but the three trace files.
  // TraceList counts from 1, the vector from 0.
  for (const auto& e : platform::FindFiles("*")) directory.push_back(e.name);
  ASSERT_EQ(p.settings.TraceCount, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(p.settings.TraceList[i].Name, directory[i - 1]);
  // TraceOrder holds indexes into TraceList, so names in sorted order need both steps: k = 1, 2, 3
  // must give A.ENF, B.TRF, C.ENF.
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(p.settings.TraceList[p.monitor.TraceOrder[k]].Name, std::string(1, static_cast<char>('A' + k - 1)) +
                                                                        (k == 2 ? ".TRF" : ".ENF"));
}

// A capture of more than 4 GB (a sparse file) is listed with its whole size.
TEST(Selection, AFileBeyondFourGigabytesIsListedWithItsSize) {
  Selection s;
  s.File("BIG.PCAP", 0, LocalTime(2026, 12, 1, 8, 0, 0));
  // Extends the empty file without writing its data. A size kept in 32 bits would show 705032704
  // here, which is 5000000000 less 4294967296.
  std::filesystem::resize_file(s.dir.path() + "/BIG.PCAP", 5000000000ULL);
  // Resizing changes the modification time, so the one given to File is lost and has to be set
  // again.
  utimbuf times{LocalTime(2026, 12, 1, 8, 0, 0), LocalTime(2026, 12, 1, 8, 0, 0)};
  utime((s.dir.path() + "/BIG.PCAP").c_str(), &times);
  Program& p = s.Start();
  std::string row;
  s.f->keys.AddProbe([&] { row = s.f->Text(5, 4, 72); });
  s.f->keys.Add(key::kEsc);
  ui::TraceFileSelection(p);
  EXPECT_EQ(row, ListRow("   ", "BIG.PCAP", "5000000000", "2026-12-01  08:00:00"));
  EXPECT_EQ(p.settings.TraceList[1].FileSize, 5000000000ULL);
}

TEST(Selection, OnlyOrdinaryFilesWithTraceExtensionsInAnyCase) {
  Selection s;
  s.File("tcp_ip.enf");
  s.File("ring.Trf");
  s.File("TEST.ENX");
  s.File("ENF");
  s.File(".hidden.enf");
  mkdir((s.dir.path() + "/X.ENF").c_str(), 0755);
  Program& p = s.Start();
  s.f->keys.Add(key::kEsc);
  ui::TraceFileSelection(p);
  ASSERT_EQ(p.settings.TraceCount, 2);
  EXPECT_EQ(p.settings.TraceList[p.monitor.TraceOrder[1]].Name, "ring.Trf");
  EXPECT_EQ(p.settings.TraceList[p.monitor.TraceOrder[2]].Name, "tcp_ip.enf");
}

TEST(Selection, NamesLongerThanANameHoldsAreNotListed) {
  Selection s;
  // 78 characters is the last length accepted; the two names of 79, one for each extension, are
  // left out of both the count and the title.
  const std::string longest = std::string(74, 'L') + ".ENF";  // 78 characters
  s.File(longest);
  s.File(std::string(75, 'M') + ".ENF");
  s.File(std::string(75, 'N') + ".trf");
  s.File("A.ENF");
  Program& p = s.Start();
  std::string title;
  s.f->keys.AddProbe([&] { title = s.f->Text(22, 3, 36); });
  s.f->keys.Add(key::kEsc);
  ui::TraceFileSelection(p);
  ASSERT_EQ(p.settings.TraceCount, 2);
  EXPECT_EQ(p.settings.TraceList[p.monitor.TraceOrder[1]].Name, "A.ENF");
  EXPECT_EQ(p.settings.TraceList[p.monitor.TraceOrder[2]].Name, longest);
  EXPECT_EQ(title, "LANdecoder Trace Files (2) (max:100)");
}

TEST(Selection, AtMostOneHundredFiles) {
  Selection s;
  for (int i = 0; i < 105; ++i) s.File("N" + std::to_string(1000 + i) + ".ENF");
  Program& p = s.Start();
  std::string title;
  // The title is centred, so its 38 characters start at column 21; with a one-digit count it has
  // 36 and starts at column 22.
  s.f->keys.AddProbe([&] { title = s.f->Text(21, 3, 38); });
  s.f->keys.Add(key::kEsc);
  ui::TraceFileSelection(p);
  EXPECT_EQ(p.settings.TraceCount, 100);
  EXPECT_EQ(title, "LANdecoder Trace Files (100) (max:100)");
}

TEST(Selection, CursorKeysWithFortyFiles) {
  Selection s;
  for (int i = 0; i < 40; ++i) {
    // 7 and 40 share no factor, so each number from 1 to 40 comes up once: 1, 8, 15 and so on. The
    // leading zero makes the order by name the same as the order by number.
    const int n = (i * 7) % 40 + 1;  // created out of order
    s.File("F" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".ENF");
  }
  Program& p = s.Start();
  // The list shows 17 rows. PgDn first moves the highlight to the bottom row, F17; the next one
  // makes that row the top, giving F17 to F33; the last stops at F24, as 40 - 17 + 1 = 24. PgUp
  // mirrors this through the top row. Up and Down scroll by one only at an edge and wrap round at
  // the ends of the list. The letters must act like the paging keys.
  struct Step {
    Press key;
    const char* view;  // first shown | highlighted
  } steps[] = {
      {Ext(key::kPgDn), "F01.ENF|F17.ENF"},     {Ext(key::kPgDn), "F17.ENF|F33.ENF"}, {Ext(key::kPgDn), "F24.ENF|F40.ENF"},
      {Ext(key::kPgDn), "F24.ENF|F40.ENF"},     {Ext(key::kPgUp), "F24.ENF|F24.ENF"}, {Ext(key::kPgUp), "F08.ENF|F08.ENF"},
      {Ext(key::kPgUp), "F01.ENF|F01.ENF"},     {Ext(key::kPgUp), "F01.ENF|F01.ENF"}, {Ext(key::kUp), "F24.ENF|F40.ENF"},
      {Ext(key::kDown), "F01.ENF|F01.ENF"},     {Ext(key::kDown), "F01.ENF|F02.ENF"}, {Chr('Q'), "F01.ENF|F17.ENF"},
      {Ext(key::kDown), "F02.ENF|F18.ENF"},     {Ext(key::kUp), "F02.ENF|F17.ENF"},   {Chr('I'), "F02.ENF|F02.ENF"},
      {Ext(key::kUp), "F01.ENF|F01.ENF"},       {Chr('v'), "F24.ENF|F40.ENF"},        {Ext(key::kCtrlPgUp), "F01.ENF|F01.ENF"},
      {Ext(key::kCtrlPgDn), "F24.ENF|F40.ENF"}, {Ext(key::kDown), "F01.ENF|F01.ENF"},
  };
  std::vector<std::string> views;
  for (const Step& st : steps) {
    s.Key(st.key);
    // Queued after its key, so the view is taken once that key has been handled and before the
    // next one is read.
    s.f->keys.AddProbe([&] { views.push_back(s.View()); });
  }
  s.f->keys.Add(key::kEnter);
  ui::TraceFileSelection(p);
  // Must hold before the loop, which uses the same index for views and steps.
  ASSERT_EQ(views.size(), std::size(steps));
  for (std::size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i], steps[i].view) << "step " << i;
}

TEST(Selection, CursorKeysWithFiveFilesDoNotScroll) {
  Selection s;
  // Created in reverse, so the sorted list cannot come from the order of creation.
  for (char c : std::string("EDCBA")) s.File(std::string(1, c) + ".ENF");
  Program& p = s.Start();
  struct Step {
    Press key;
    const char* view;
    // With five files the last entry is on row 5, and PgDn must stop there rather than on row 17.
    // The row is checked besides the name to show that the highlight moves while the list stays in
    // place.
    int row;
  } steps[] = {
      {Ext(key::kCtrlPgDn), "A.ENF|E.ENF", 5}, {Ext(key::kDown), "A.ENF|A.ENF", 1}, {Ext(key::kUp), "A.ENF|E.ENF", 5},
      {Ext(key::kPgUp), "A.ENF|A.ENF", 1},     {Ext(key::kPgDn), "A.ENF|E.ENF", 5}, {Ext(key::kPgDn), "A.ENF|E.ENF", 5},
  };
  std::vector<std::string> views;
  std::vector<int> rows;
  for (const Step& st : steps) {
    s.Key(st.key);
    s.f->keys.AddProbe([&] {
      views.push_back(s.View());
      const auto h = s.Highlighted();
      rows.push_back(h.empty() ? 0 : h[0]);
    });
  }
  s.f->keys.Add(key::kEsc);
  ui::TraceFileSelection(p);
  ASSERT_EQ(views.size(), std::size(steps));
  for (std::size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(views[i], steps[i].view) << "step " << i;
    EXPECT_EQ(rows[i], steps[i].row) << "step " << i;
  }
}

TEST(Selection, MarksAndTheirSummary) {
  Selection s;
  s.File("C.ENF");
  s.File("A.ENF");
  s.File("B.TRF");
  Program& p = s.Start();
  // The character drawn in the mark column of a marked file.
  const std::string v = "\xFB";
  struct Step {
    Press key;
    std::string marks;  // mark column of the three rows
    int marked;
    std::string summary;
  } steps[] = {
      {Chr(key::kSpace), v + "  ", 1, "A.ENF"},
      {Ext(key::kDown), v + "  ", 1, "A.ENF"},
      {Chr(key::kSpace), v + v + " ", 2, "<multiple>"},
      {Chr(key::kSpace), v + "  ", 1, "A.ENF"},
      {Chr(key::kSpace), v + v + " ", 2, "<multiple>"},
      {Chr('c'), "   ", 0, "<none>"},
      {Ext(key::kRight), v + v + v, 3, "<multiple>"},
      {Chr('C'), "   ", 0, "<none>"},
      {Chr('m'), v + v + v, 3, "<multiple>"},
      {Ext(key::kLeft), "   ", 0, "<none>"},
      {Chr(key::kSpace), " " + v + " ", 1, "B.TRF"},
  };
  std::vector<std::string> seen;
  for (const Step& st : steps) {
    s.Key(st.key);
    s.f->keys.AddProbe([&] {
      seen.push_back(s.Marks(3) + "|" + std::to_string(p.settings.MarkedCount) + "|" + p.settings.CurrentTrace.Name +
                     "|" + s.View());
    });
  }
  s.f->keys.Add(key::kEsc);
  ui::TraceFileSelection(p);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Down in the second step is the only key that moves the highlight; marking or clearing all
    // files leaves it on B.TRF.
    const std::string highlighted = i == 0 ? "A.ENF" : "B.TRF";
    EXPECT_EQ(seen[i], steps[i].marks + "|" + std::to_string(steps[i].marked) + "|" + steps[i].summary +
                           "|A.ENF|" + highlighted)
        << "step " << i;
  }
  // The parameters window shows the summary after " Trace File: ".
  std::string fileLine;
  // Uses the same program after the selection has closed, so the name shown is the one the last
  // SPACE left in CurrentTrace.
  s.f->keys.AddProbe([&] { fileLine = s.f->Text(5, 20, 46); });
  s.f->keys.Add(key::kEsc);
  ui::SessionParametersWindow(p, ui::TitleForm::Configuration);
  EXPECT_EQ(fileLine, " Trace File: B.TRF * Event File: K_EVENTS.LOG ");
}

// The summary follows the number of marked files, not the key used: marking all of a single file
// gives its name, not <multiple>.
TEST(Selection, MarkAllWithOneFileNamesIt) {
  Selection s;
  s.File("only.trf");
  Program& p = s.Start();
  s.Key(Ext(key::kRight));
  s.f->keys.Add(key::kEsc);
  ui::TraceFileSelection(p);
  EXPECT_EQ(p.settings.MarkedCount, 1);
  EXPECT_EQ(p.settings.CurrentTrace.Name, "only.trf");
}

TEST(Selection, ReopeningKeepsMarksAndTheListAndStartsAtTheFirstEntry) {
  Selection s;
  s.File("A.ENF");
  s.File("B.ENF");
  Program& p = s.Start();
  s.Key(Ext(key::kDown));
  s.Key(Chr(key::kSpace));
  s.f->keys.Add(key::kEsc);
  ui::TraceFileSelection(p);
  // Its name sorts ahead of A.ENF, so a second scan would put it on the first row and change both
  // the view and the count.
  s.File("0.ENF");  // after the scan: not seen
  std::string view, marks;
  s.f->keys.AddProbe([&] {
    view = s.View();
    marks = s.Marks(3);
  });
  s.f->keys.Add(key::kEsc);
  ui::TraceFileSelection(p);
  EXPECT_EQ(view, "A.ENF|A.ENF");
  // Three rows are read for two files: A.ENF unmarked, B.ENF marked, and the third row empty. The
  // highlight was on B.ENF at closing but starts again on A.ENF.
  EXPECT_EQ(marks, " \xFB ");
  EXPECT_EQ(p.settings.TraceCount, 2);
  EXPECT_EQ(p.settings.CurrentTrace.Name, "B.ENF");
}

// The command line counts its file as marked before any directory is read. The scan then counts
// again, marking only listed names that equal the argument apart from case. "sub/b.trf" equals no
// listed name, although B.TRF is there, so the count drops from 1 to 0.
TEST(Selection, FirstArgumentMarksItsFileAndTheScanRecounts) {
  struct Case {
    const char* name;
    std::string argument;
    int marked;
    std::string summary;
  } cases[] = {
      {"named in other case", "b.trf", 1, "B.TRF"},
      {"named with a directory", "sub/b.trf", 0, "<none>"},
  };
  for (const Case& c : cases) {
    Selection s;
    s.File("B.TRF");
    s.File("A.ENF");
    mkdir((s.dir.path() + "/sub").c_str(), 0755);
    s.File("sub/b.trf");
    Program& p = s.Start({c.argument});
    ASSERT_EQ(p.settings.MarkedCount, 1) << c.name;  // from the command line
    s.f->keys.Add(key::kEsc);
    ui::TraceFileSelection(p);
    EXPECT_EQ(p.settings.MarkedCount, c.marked) << c.name;
    EXPECT_EQ(p.settings.CurrentTrace.Name, c.summary) << c.name;
    // A.ENF and B.TRF only: the scan does not go down into sub.
    EXPECT_EQ(p.settings.TraceCount, 2) << c.name;
  }
}

TEST(Selection, NoTraceFilesShowsTwoMessagesAtEveryOpening) {
  Selection s;
  s.File("TEST.ENX");
  Program& p = s.Start();
  std::vector<std::string> messages;
  // Two openings with two boxes each, and one key to close each box. No key is queued for a list
  // window, since none opens when there is nothing to list.
  for (int opening = 0; opening < 2; ++opening)
    for (int box = 0; box < 2; ++box) {
      s.f->keys.AddProbe([&] {
        const std::string row = s.f->Row(11);
        messages.push_back(row.substr(4, 73));
      });
      s.f->keys.Add(' ');
    }
  ui::TraceFileSelection(p);
  ui::TraceFileSelection(p);
  ASSERT_EQ(messages.size(), 4u);
  // Even entries are the first box of an opening, odd ones the second, which names the directory
  // searched.
  for (int i = 0; i < 4; i += 2) {
    EXPECT_NE(messages[i].find("No LANdecoder trace files found in current direcory - exit."), std::string::npos)
        << messages[i];
    EXPECT_NE(messages[i + 1].find("Current directory: " + p.settings.CurrentDirectory), std::string::npos)
        << messages[i + 1];
  }
  // All four keys were used, one for each box, and no saved window is left on the stack.
  EXPECT_EQ(s.f->keys.Remaining(), 0u);
  EXPECT_EQ(p.windows.Count(), 0);
}

}  // namespace
}  // namespace kv::test
