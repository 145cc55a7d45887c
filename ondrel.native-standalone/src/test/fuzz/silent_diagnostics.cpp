// The channel's diagnostics, dropped: on arbitrary input they would bury the
// fuzzer's own output (and a sanitizer's report) under gigabytes of text.
#include "Diagnostics.h"

namespace ondrel {

void reportError(const std::string&) {}

void reportPeerFault(const std::string&) {}

}  // namespace ondrel
