// Starts CEF as the extraction directory's settings ask: both ways of
// embedding start it through here. Called on the thread that becomes CEF's
// UI thread, once per process.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_RUNTIMESTART_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_RUNTIMESTART_H_

#include <string>

namespace ondrel {

// Where CEF runs: in a process of its own (the host), or inside one that is
// not (the JVM), whose signal handlers Chromium's start must then leave
// alone: HotSpot takes SIGSEGV for its null checks and safepoints.
enum class Embedding { kOwnProcess, kInsideJvm };

// CEF's result. Throws std::invalid_argument or std::runtime_error, saying
// why and before CEF is reached, when the settings are refused or their
// profile folder is in use.
bool startCefAsAsked(const std::string& extractionDir, Embedding embedding);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_RUNTIMESTART_H_
