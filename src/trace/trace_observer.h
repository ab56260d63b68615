// What the trace input tells its watcher besides the stage texts: the debug header display and
// a file it cannot read.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/probe.h"
#include "core/values.h"

namespace kv::trace {

class TraceObserver : public virtual Probe {
 public:
  // Debug mode: the file header is about to be read, one of its first 31 bytes, and the LAN kind
  // it gave.
  virtual void HeaderStart() = 0;
  virtual void HeaderByte(std::uint8_t byte) = 0;
  virtual void HeaderEnd(LanKind lan) = 0;
  // The trace cannot be read as it is: its name and the reason.
  virtual void Problem(std::string_view text) = 0;

 protected:
  ~TraceObserver() = default;
};

}  // namespace kv::trace
