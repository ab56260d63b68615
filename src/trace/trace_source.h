// The open trace input: the file being read and the format it is read in.
#pragma once
#include "platform/files.h"

namespace kv {

struct TraceInput {
  platform::ByteReader reader;
};

}  // namespace kv
