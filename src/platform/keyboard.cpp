// Key parsing (ANSI/xterm/linux console sequences to PC codes) and the pipe and script keyboards.
#include "platform/keyboard.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

#include "platform/cp437.h"

namespace kv::platform {
namespace {

struct Sequence {
  const char* text;  // the bytes after ESC
  int code;          // second code of the extended key
};

// Escape sequences of common terminals for the keys the program reads.
constexpr Sequence kSequences[] = {
    {"[A", key::kUp},       {"[B", key::kDown},      {"[C", key::kRight},    {"[D", key::kLeft},
    {"OA", key::kUp},       {"OB", key::kDown},      {"OC", key::kRight},    {"OD", key::kLeft},
    {"[5~", key::kPgUp},    {"[6~", key::kPgDn},     {"[5;5~", key::kCtrlPgUp}, {"[6;5~", key::kCtrlPgDn},
    {"[5^", key::kCtrlPgUp}, {"[6^", key::kCtrlPgDn},
    {"OP", key::kF1},       {"OQ", key::kF2},        {"OR", 61},             {"OS", 62},
    {"[11~", key::kF1},     {"[12~", key::kF2},      {"[13~", 61},           {"[14~", 62},
    {"[[A", key::kF1},      {"[[B", key::kF2},       {"[[C", 61},            {"[[D", 62},  {"[[E", 63},
    {"[15~", 63},           {"[17~", 64},            {"[18~", 65},           {"[19~", 66},
    {"[20~", 67},           {"[21~", 68},
    {"[H", key::kHome},     {"[F", key::kEnd},       {"OH", key::kHome},     {"OF", key::kEnd},
    {"[1~", key::kHome},    {"[4~", key::kEnd},      {"[7~", key::kHome},    {"[8~", key::kEnd},
    {"[2~", key::kInsert},  {"[3~", key::kDelete},
};

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool SequenceComplete(const std::string& s) {
  // CSI sequences end in a byte 0x40-0x7E; SS3 sequences are one byte after 'O'.
  if (s.size() < 2) return false;
  if (s[0] == 'O') return true;
  if (s[0] == '[') {
    if (s.size() == 2 && s[1] == '[') return false;  // linux console F-keys
    if (s.size() == 3 && s[1] == '[') return true;
    const char last = s.back();
    return s.size() >= 2 && last >= 0x40 && last <= 0x7E && !(s.size() == 2 && last == '[');
  }
  return true;
}

}  // namespace

void KeyParser::Feed(std::uint8_t byte, double now) {
  if (!pending_.empty()) {
    const std::string& seq = pending_;
    if (seq == "\x1b") {
      if (byte == '[' || byte == 'O') {
        pending_.push_back(static_cast<char>(byte));
        return;
      }
      // ESC followed by something else: the ESC stands alone.
      keys_.push_back(key::kEsc);
      pending_.clear();
    } else {
      pending_.push_back(static_cast<char>(byte));
      if (SequenceComplete(pending_.substr(1))) Complete(false);
      else if (pending_.size() > 12) pending_.clear();  // not a key we know; drop it
      return;
    }
  }
  if (byte == 0x1b) {
    pending_.assign(1, static_cast<char>(0x1b));
    pendingSince_ = now;
    lastWasCr_ = false;
    return;
  }
  if (byte == '\n') {
    if (!lastWasCr_) keys_.push_back(key::kEnter);
    lastWasCr_ = false;
    return;
  }
  lastWasCr_ = byte == '\r';
  if (byte == '\r') {
    keys_.push_back(key::kEnter);
    return;
  }
  if (byte == 127) {
    keys_.push_back(key::kBackspace);
    return;
  }
  if (byte >= 0x80 || utf8Left_ > 0) {
    FeedUtf8(byte);
    return;
  }
  keys_.push_back(byte);
}

void KeyParser::FeedUtf8(std::uint8_t byte) {
  if (utf8Left_ == 0) {
    if ((byte & 0xE0) == 0xC0) { utf8_ = byte & 0x1F; utf8Left_ = 1; }
    else if ((byte & 0xF0) == 0xE0) { utf8_ = byte & 0x0F; utf8Left_ = 2; }
    else if ((byte & 0xF8) == 0xF0) { utf8_ = byte & 0x07; utf8Left_ = 3; }
    return;  // stray continuation bytes are dropped
  }
  if ((byte & 0xC0) != 0x80) {
    utf8Left_ = 0;
    return;
  }
  utf8_ = (utf8_ << 6) | (byte & 0x3F);
  if (--utf8Left_ == 0) {
    const int ch = UnicodeToCp437(utf8_);
    if (ch >= 0) keys_.push_back(ch);
  }
}

void KeyParser::Complete(bool timedOut) {
  if (pending_.empty()) return;
  if (pending_ == "\x1b" || (timedOut && pending_.size() == 2)) {
    // A lone ESC, or ESC followed by an unfinished '[' or 'O' (Alt+[): both ESC and the byte.
    keys_.push_back(key::kEsc);
    if (pending_.size() == 2) keys_.push_back(static_cast<std::uint8_t>(pending_[1]));
    pending_.clear();
    return;
  }
  const std::string body = pending_.substr(1);
  pending_.clear();
  for (const Sequence& s : kSequences)
    if (body == s.text) {
      EmitExtended(s.code);
      return;
    }
}

void KeyParser::Tick(double now) {
  if (!pending_.empty() && now - pendingSince_ >= escTimeout_) Complete(true);
}

void KeyParser::Finish() { Complete(true); }

int KeyParser::PopKey() {
  const int k = keys_.front();
  keys_.pop_front();
  return k;
}

StreamKeyboard::StreamKeyboard(int fd) : fd_(fd) {}

void StreamKeyboard::Pump() {
  const double now = MonotonicSeconds();
  while (!eof_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    std::uint8_t buf[256];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) break;  // a signal: the wait looks at it and comes back
    if (n <= 0) {
      eof_ = true;
      parser_.Finish();
      break;
    }
    for (ssize_t i = 0; i < n; ++i) parser_.Feed(buf[i], now);
  }
  parser_.Tick(now);
}

void StreamKeyboard::OnIdle() {
  Pump();
  if (!released_.empty() || !parser_.HasKey()) return;
  // An extended key is handed over whole: its 0 and its second code.
  const int k = parser_.PopKey();
  released_.push_back(k);
  if (k == 0 && parser_.HasKey()) released_.push_back(parser_.PopKey());
}

int StreamKeyboard::TakeKey() {
  const int k = released_.front();
  released_.pop_front();
  return k;
}

void ScriptedKeyboard::AddText(const std::string& text) {
  for (unsigned char c : text) Add(c);
}

void ScriptedKeyboard::AddExtended(int code, std::function<bool()> when) {
  Add(0, std::move(when));
  // The second code follows its 0 at once, as a real keyboard delivers both.
  script_.push_back({code, [] { return true; }, {}});
}

bool ScriptedKeyboard::KeyWaiting() {
  while (!script_.empty() && !script_.front().probe && script_.front().when && script_.front().when()) {
    waiting_.push_back(script_.front().code);
    script_.pop_front();
  }
  return !waiting_.empty();
}

int ScriptedKeyboard::TakeKey() {
  const int k = waiting_.front();
  waiting_.pop_front();
  return k;
}

void ScriptedKeyboard::OnIdle() {
  if (!waiting_.empty() || script_.empty()) return;
  if (script_.front().probe) {
    auto probe = std::move(script_.front().probe);
    script_.pop_front();
    probe();
    return;
  }
  if (!script_.front().when) {
    waiting_.push_back(script_.front().code);
    script_.pop_front();
  }
  KeyWaiting();
}

}  // namespace kv::platform
