// The line writer of every report file and the banner lines that open each header block.
#pragma once
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/text.h"
#include "platform/text_writer.h"

namespace kv::reports {

// 40 asterisks separated by single blanks.
inline constexpr std::string_view kStarLine =
    "* * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *";
inline constexpr std::string_view kVersionLine = "Korvantel v1.13";
// The banner line that heads every report file (and the end screen).
inline constexpr std::string_view kBanner =
    "Korvantel v1.13 - LAN trace statistics, station and conversation reports";

// One line: every field followed by the separator, the last one too, then CR LF. The line is
// put together in the writer's buffer and written whole.
template <typename Fields>
void WriteFieldLine(platform::TextWriter& out, std::string_view separator, const Fields& fields) {
  std::size_t size = 2;
  for (const auto& field : fields) size += std::string_view(field).size() + separator.size();
  char* at = out.Reserve(size);
  for (const auto& field : fields) {
    const std::string_view text(field);
    CopyText(at, text);
    at += text.size();
    CopyText(at, separator);
    at += separator.size();
  }
  at[0] = '\r';
  at[1] = '\n';
  out.Commit(at + 2);
}

inline void WriteCsvLine(platform::TextWriter& out, std::string_view separator,
                         std::initializer_list<std::string_view> fields) {
  WriteFieldLine(out, separator, fields);
}

inline void WriteCsvLine(platform::TextWriter& out, std::string_view separator, const std::vector<std::string>& fields) {
  WriteFieldLine(out, separator, fields);
}

// A record separator of at most three characters, held in four bytes (the rest zeros) that are
// always moved at once.
struct RecordSeparator {
  explicit RecordSeparator(std::string_view text) : size(std::min<std::size_t>(text.size(), 3)) {
    for (std::size_t i = 0; i < size; ++i) chars[i] = text[i];
  }
  std::array<char, 4> chars{};
  std::size_t size;
};

class LineStart;

// A record line put together field by field in the writer's buffer, each field followed by the
// separator; the room asked for covers the line (RoomFor). The separator and the texts of known
// capacity are copied whole, in moves of known size, and the line goes on after their size: a
// field's room holds its whole capacity, and the room of the fields after it (or of CR LF) the
// fourth byte of a separator of three.
class RecordPen {
 public:
  RecordPen(char* at, const RecordSeparator& separator) : at_(at), separator_(separator) {}
  // A line of a frame: it begins with the frame's LineStart, whose separator it goes on with.
  inline RecordPen(char* at, const LineStart& start);
  // The room of a line whose fields take at most `texts` bytes: a separator of at most three
  // characters after each of its `fields`, and CR LF.
  static constexpr std::size_t RoomFor(std::size_t texts, std::size_t fields) { return texts + 3 * fields + 2; }

  void Field(std::string_view text) {
    CopyText(at_, text);
    at_ += text.size();
    Separator();
  }
  template <std::size_t N>
  void Field(const FixedText<N>& text) {
    Field<N>(text.data(), text.size());
  }
  // A text of `size` characters at the start of `chars`, which holds N readable bytes; the room
  // holds N.
  template <std::size_t N>
  void Field(const char* chars, std::size_t size) {
    std::memcpy(at_, chars, N);
    at_ += size;
    Separator();
  }
  // A number's decimal text, at most 11 characters.
  void Number(std::int32_t n) {
    at_ += PutNumber(at_, n);
    Separator();
  }
  // Where the next field goes.
  char* At() const { return at_; }
  // CR LF; returns the end of the line.
  char* End() {
    at_[0] = '\r';
    at_[1] = '\n';
    return at_ + 2;
  }

 private:
  void Separator() {
    std::memcpy(at_, separator_.chars.data(), separator_.chars.size());
    at_ += separator_.size;
  }
  char* at_;
  RecordSeparator separator_;
};

// The fields every chronological line of a frame begins with, the frame number and length each
// followed by the separator, made once per frame; the lines take the separator from here too.
class LineStart {
 public:
  // Room for the start: both numbers of at most 11 characters with their separators fit in it.
  static constexpr std::size_t kRoom = 32;
  LineStart(std::string_view separator, std::int32_t number, std::int32_t length) : separator_(separator) {
    RecordPen pen(text_.data(), separator_);
    pen.Number(number);
    pen.Number(length);
    size_ = static_cast<std::size_t>(pen.At() - text_.data());
  }

 private:
  friend class RecordPen;
  std::array<char, kRoom> text_{};
  std::size_t size_ = 0;
  RecordSeparator separator_;
};

// The whole room of the start is copied at once; the fields go on after its text.
RecordPen::RecordPen(char* at, const LineStart& start) : at_(at + start.size_), separator_(start.separator_) {
  std::memcpy(at, start.text_.data(), LineStart::kRoom);
}

// Spacer, star line, spacer, banner, version: the first five lines of every header block.
void WriteBannerLines(platform::TextWriter& out, std::string_view spacer);

}  // namespace kv::reports
